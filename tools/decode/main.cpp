// rxp4417-decode: the panel's status frames from a raw capture, as JSON lines.

#include "CaptureDecoder.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* ProgramName = "rxp4417-decode";

constexpr int ExitOk = 0;
constexpr int ExitFailure = 2;

constexpr const char* Usage =
    "Usage: rxp4417-decode [FILE]\n"
    "Decodes the status frames of an RXP4417 panel from a raw capture of its serial\n"
    "line: FILE, or standard input when FILE is absent or \"-\". Prints one JSON\n"
    "object per line (UTF-8) for every frame whose checksum matches, and at the end\n"
    "\"bytes=N frames=M valid=K\" on standard error: the bytes read, the frames\n"
    "collected, the frames printed. Voltages use the locale's decimal separator.\n"
    "\n"
    "  -h, --help  print this help and exit\n"
    "\n"
    "Exit status: 0 once the input is decoded to its end; 2 for a bad option or an\n"
    "input or output that fails.\n";

int BadUsage(const std::string& Problem) {
    std::fprintf(stderr, "%s: %s\n%s", ProgramName, Problem.c_str(), Usage);
    return ExitFailure;
}

int Fail(const std::string& What, int Error) {
    std::fprintf(stderr, "%s: %s: %s\n", ProgramName, What.c_str(), std::strerror(Error));
    return ExitFailure;
}

// The user's decimal separator, as the window shows voltages.
std::string LocaleDecimalSeparator() {
    std::setlocale(LC_NUMERIC, "");
    const char* point = std::localeconv()->decimal_point;
    return point != nullptr && *point != '\0' ? point : ".";
}

} // namespace

int main(int argc, char* argv[]) {
    const option longOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long names the program after argv[0] in its messages.
    argv[0] = const_cast<char*>(ProgramName);
    int choice;
    while ((choice = getopt_long(argc, argv, "h", longOptions, nullptr)) != -1) {
        switch (choice) {
        case 'h':
            std::fputs(Usage, stdout);
            return ExitOk;
        default: // getopt_long has said what is wrong
            std::fputs(Usage, stderr);
            return ExitFailure;
        }
    }
    if (argc - optind > 1) {
        return BadUsage("more than one input file");
    }

    const bool fromStdin = optind == argc || std::strcmp(argv[optind], "-") == 0;
    const std::string inputName = fromStdin ? "standard input" : argv[optind];
    int input = STDIN_FILENO;
    if (!fromStdin) {
        input = open(argv[optind], O_RDONLY | O_CLOEXEC);
        if (input < 0) {
            return Fail("cannot open " + inputName, errno);
        }
    }

    TCaptureDecoder decoder(stdout, LocaleDecimalSeparator());
    const int readError = decoder.FeedFrom(input);
    const int writeError = decoder.Flush();
    if (input != STDIN_FILENO) {
        close(input);
    }
    if (readError != 0) {
        return Fail("cannot read " + inputName, readError);
    }
    if (writeError != 0) {
        return Fail("cannot write the output", writeError);
    }
    const TFrameAssembler& assembler = decoder.Assembler();
    std::fprintf(stderr, "bytes=%lld frames=%lld valid=%lld\n",
                 static_cast<long long>(assembler.ByteCount()),
                 static_cast<long long>(assembler.PacketCount()),
                 static_cast<long long>(decoder.LineCount()));
    return ExitOk;
}
