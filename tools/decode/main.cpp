// rxp4417-decode: the panel's status frames from a capture or a live port, as JSON lines.

#include "CaptureDecoder.h"
#include "CaptureRecorder.h"
#include "CommandLineConventions.h"
#include "ConsoleApplication.h"
#include "DecimalSeparator.h"
#include "DevicePath.h"
#include "OptionParser.h"
#include "OutOfMemory.h"
#include "PortSession.h"
#include "QuotedText.h"
#include "StopSignals.h"

#include <QString>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* ProgramName = "rxp4417-decode";

constexpr int ExitOk = 0;
constexpr int ExitEndedEarly = 1;
constexpr int ExitFailure = 2;

constexpr double DefaultSilenceSeconds = 3;
constexpr double MaxSilenceSeconds = 86400;

constexpr const char* Usage =
    "Usage: rxp4417-decode [OPTION]... [FILE]\n"
    "  or:  rxp4417-decode --port DEVICE [OPTION]...\n"
    "Decodes the status frames of an RXP4417 panel from a capture of its serial line:\n"
    "FILE, or standard input when FILE is absent or \"-\", or with --port the line\n"
    "itself. Prints one JSON object per line (UTF-8) for every frame whose checksum\n"
    "matches, and at the end \"bytes=N frames=M valid=K\" on standard error: the bytes\n"
    "read, the frames collected, the frames whose checksum matched. Voltages use the\n"
    "locale's decimal separator. A timed capture (made by --record or by rxp4417-sim\n"
    "--timed) is decoded from the bytes of its records; any other file is a raw\n"
    "capture.\n"
    "\n"
    "Options:\n"
    "  --port DEVICE      read the serial port DEVICE live, as the monitor does\n"
    "                     (19200 bit/s, 8N1, nothing sent), printing frames as\n"
    "                     they arrive, until interrupted (Ctrl+C, SIGTERM,\n"
    "                     SIGHUP); a DEVICE without a \"/\" is taken from /dev\n"
    "  --record FILE      save every byte received to FILE as a timed capture,\n"
    "                     which rxp4417-sim --replay plays back: bytes from a\n"
    "                     regular file at time 0 (a file holds no timing), from\n"
    "                     a timed capture with their own times, from a pipe with\n"
    "                     the time they came\n"
    "  --changes          print the panel's event timeline instead of every frame:\n"
    "                     one line per frame that changed an item, the first frame\n"
    "                     giving the whole state, each line with the PC's time;\n"
    "                     and the link's health as events\n"
    "  --csv              print comma-separated values for spreadsheets instead:\n"
    "                     a header row, then a row per frame with the PC's time,\n"
    "                     the seconds into a timed capture, the panel's time and\n"
    "                     every item as a number (with a point) or a short code\n"
    "  --silence SECONDS  with --port and --changes: a \"no frame\" event after\n"
    "                     SECONDS without a valid frame (default 3), once until\n"
    "                     frames resume\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "\n"
    "With --port, --record, --changes or --csv the statistics line goes on with\n"
    "\"crc_errors=A resyncs=B skipped=C\": the frames whose checksum failed, the times\n"
    "collection resumed from a later sync byte, the bytes skipped while hunting.\n"
    "\n"
    "Exit status: 0 once the input is decoded to its end or the port is read until\n"
    "interrupted; 1 when the port's device went away, or when a timed capture is\n"
    "damaged (decoded as far as it can be read); 2 for a bad option, an input, output\n"
    "or recording that fails, or a port that cannot be opened.\n";

enum TOption { OptHelp, OptVersion, OptPort, OptRecord, OptChanges, OptCsv, OptSilence };

const TOptionParser Parser({
    {.Id = OptHelp, .Long = "help", .Short = 'h', .StopsReading = true},
    {.Id = OptVersion, .Long = "version", .StopsReading = true},
    {.Id = OptPort, .Long = "port", .TakesValue = true},
    {.Id = OptRecord, .Long = "record", .TakesValue = true},
    {.Id = OptChanges, .Long = "changes"},
    {.Id = OptCsv, .Long = "csv"},
    {.Id = OptSilence, .Long = "silence", .TakesValue = true},
});

struct TCommandLine {
    std::string Input; // empty: standard input
    std::string Port;
    std::string Record;
    bool Changes = false;
    bool Csv = false;
    std::optional<double> Silence;

    // The statistics line names the link's health only where the old output is not kept.
    bool NewStyle() const { return !Port.empty() || !Record.empty() || Changes || Csv; }
};

int BadUsage(const std::string& Problem) {
    return TCommandLineConventions::UsageError(ProgramName, Problem);
}

int Say(const std::string& Message, int Status) {
    std::fprintf(stderr, "%s: %s\n", ProgramName, Message.c_str());
    return Status;
}

int Fail(const std::string& What, int Error) {
    return Say(What + ": " + std::strerror(Error), ExitFailure);
}

std::optional<double> ParseSeconds(const char* Text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(Text, &end);
    if (end == Text || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0 ||
        value > MaxSilenceSeconds) {
        return std::nullopt;
    }
    return value;
}

void PrintStatistics(const TCaptureDecoder& Decoder, bool WithLinkHealth) {
    const TFrameAssembler& assembler = Decoder.Assembler();
    std::fprintf(stderr, "bytes=%lld frames=%lld valid=%lld",
                 static_cast<long long>(assembler.ByteCount()),
                 static_cast<long long>(assembler.PacketCount()),
                 static_cast<long long>(assembler.ValidCount()));
    if (WithLinkHealth) {
        std::fprintf(stderr, " crc_errors=%lld resyncs=%lld skipped=%lld",
                     static_cast<long long>(assembler.CrcErrorCount()),
                     static_cast<long long>(assembler.ResyncCount()),
                     static_cast<long long>(assembler.SkippedCount()));
    }
    std::fputc('\n', stderr);
}

TCaptureDecoder::TOutput OutputKind(const TCommandLine& Command) {
    if (Command.Changes) {
        return TCaptureDecoder::TOutput::Changes;
    }
    return Command.Csv ? TCaptureDecoder::TOutput::Csv : TCaptureDecoder::TOutput::Frames;
}

int DecodeInput(const TCommandLine& Command) {
    const bool fromStdin = Command.Input.empty();
    const std::string inputName = fromStdin ? "standard input" : Command.Input;
    int input = STDIN_FILENO;
    if (!fromStdin) {
        input = open(Command.Input.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) {
            return Fail("cannot open " + inputName, errno);
        }
    }
    const auto closeInput = [&] {
        if (input != STDIN_FILENO) {
            close(input);
        }
    };

    TCaptureRecorder recorder;
    if (!Command.Record.empty()) {
        struct stat recordInfo = {};
        struct stat inputInfo = {};
        if (stat(Command.Record.c_str(), &recordInfo) == 0 && fstat(input, &inputInfo) == 0 &&
            recordInfo.st_dev == inputInfo.st_dev && recordInfo.st_ino == inputInfo.st_ino) {
            closeInput();
            return Say("the recording " + Command.Record + " would overwrite the input",
                       ExitFailure);
        }
        if (const int error = recorder.Create(Command.Record)) {
            closeInput();
            return Fail("cannot create " + Command.Record, error);
        }
    }

    TCaptureDecoder decoder(stdout, LocaleDecimalSeparator(), OutputKind(Command));
    const int readError = decoder.FeedFrom(input, Command.Record.empty() ? nullptr : &recorder);
    const int writeError = decoder.Finish();
    const int recordError = recorder.Close();
    closeInput();
    if (readError != 0) {
        return Fail("cannot read " + inputName, readError);
    }
    if (writeError != 0) {
        return Fail("cannot write the output", writeError);
    }
    if (recordError != 0) {
        return Fail("cannot write " + Command.Record, recordError);
    }
    int status = ExitOk;
    if (!decoder.InputProblem().empty()) {
        status = Say(inputName + ": " + decoder.InputProblem(), ExitEndedEarly);
    }
    PrintStatistics(decoder, Command.NewStyle());
    return status;
}

int ReadPort(const TCommandLine& Command, char* Argv0) {
    TStopSignals::Block();
    // Qt sees no option of ours.
    int qtArgc = 1;
    char* qtArgv[] = {Argv0, nullptr};
    TConsoleApplication application(qtArgc, qtArgv);

    const QString device = DevicePath(Command.Port);
    TCaptureDecoder decoder(stdout, LocaleDecimalSeparator(), OutputKind(Command));
    TCaptureRecorder recorder;
    TPortSession session(application, decoder, Command.Record.empty() ? nullptr : &recorder,
                         Command.Changes ? Command.Silence.value_or(DefaultSilenceSeconds) : 0);
    std::string problem;
    if (!session.Open(device, problem)) {
        return Say(problem, ExitFailure);
    }
    // Only once the port is open, so that a port that cannot be read leaves no file.
    if (!Command.Record.empty()) {
        if (const int error = recorder.Create(Command.Record)) {
            return Fail("cannot create " + Command.Record, error);
        }
    }
    const TPortSession::TEnd end = session.Run(problem);
    const int writeError = decoder.Finish();
    const int recordError = recorder.Close();
    if (end == TPortSession::TEnd::Failed) {
        return Say(problem, ExitFailure);
    }
    if (writeError != 0) {
        return Fail("cannot write the output", writeError);
    }
    if (recordError != 0) {
        return Fail("cannot write " + Command.Record, recordError);
    }
    int status = ExitOk;
    if (end == TPortSession::TEnd::DeviceLost) {
        status = Say(device.toStdString() + ": the device went away (unplugged?)", ExitEndedEarly);
    }
    PrintStatistics(decoder, true);
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    TOutOfMemory::Install(ProgramName);
    const TOptionParser::TResult given = Parser.Parse(argc, argv);
    if (!given.Problem.empty()) {
        return BadUsage(given.Problem);
    }
    TCommandLine command;
    for (const TOptionParser::TGiven& option : given.Options) {
        switch (option.Id) {
        case OptHelp:
            std::fputs(Usage, stdout);
            return ExitOk;
        case OptVersion:
            TCommandLineConventions::PrintVersion(ProgramName);
            return ExitOk;
        case OptPort:
            if (option.Value.empty()) {
                return BadUsage("--port needs a device");
            }
            command.Port = option.Value;
            break;
        case OptRecord:
            if (option.Value.empty() || option.Value == "-") {
                return BadUsage("--record needs a file (standard output carries the frames)");
            }
            command.Record = option.Value;
            break;
        case OptChanges:
            command.Changes = true;
            break;
        case OptCsv:
            command.Csv = true;
            break;
        case OptSilence:
            command.Silence = ParseSeconds(option.Value.c_str());
            if (!command.Silence) {
                return BadUsage("invalid --silence " + TQuotedText::Of(option.Value) +
                                ": give seconds above 0, at most 86400");
            }
            break;
        }
    }
    const std::vector<std::string>& operands = given.Operands;
    if (operands.size() > 1) {
        return BadUsage("more than one input file");
    }
    if (!command.Port.empty() && operands.size() == 1) {
        return BadUsage("--port reads the port; it takes no input file");
    }
    if (command.Changes && command.Csv) {
        return BadUsage("--changes and --csv are two different outputs; give one");
    }
    if (command.Silence && (command.Port.empty() || !command.Changes)) {
        return BadUsage("--silence needs --port and --changes");
    }
    if (operands.size() == 1 && operands.front().empty()) {
        return BadUsage("empty input file name");
    }
    if (operands.size() == 1 && operands.front() != "-") {
        command.Input = operands.front();
    }
    if (!command.Port.empty()) {
        return ReadPort(command, argv[0]);
    }
    return DecodeInput(command);
}
