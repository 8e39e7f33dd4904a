#include "SimCommandLine.h"

#include "OptionParser.h"
#include "PanelClock.h"
#include "QuotedText.h"

#include <cmath>
#include <cstdint>
#include <limits>

const char* const TSimCommandLine::Usage = R"(Usage: rxp4417-sim [OPTION]...
Plays an RXP4417 alarm panel on a serial line: sends the panel's 80-byte status
frames, by default on a new pseudo-terminal whose path is printed on standard
output, until interrupted (Ctrl+C).

By default the panel plays a demonstration: modem start-up, then a minute of
events over and over (zone alarm, short and open line, bypass, troubles, SMS,
voice call, GPRS, groups armed and disarmed, a Cyrillic balance), the clock
advancing one second per frame. With --scenario FILE it plays a scenario: one
JSON object a line naming the fields that change, such as
  {"delay_ms": 1000, "zone_alarm": [3], "troubles": [0, 8], "balance": "5р"}
Fields not named keep their values; every field is in tools/sim/README.md. With
--replay FILE it sends a capture: a timed capture keeps its recorded spacing,
any other file is raw bytes sent as fast as the line carries them.

Options:
  --link PATH        also make PATH a symbolic link to the pseudo-terminal;
                     removed at exit
  --wait-reader      start sending once a program opens the pseudo-terminal
                     (until then nothing is sent; without this option frames
                     nobody reads are dropped)
  --port DEVICE      send on this serial device instead (19200 8N1, no flow
                     control)
  --output FILE      write the byte stream to FILE (- for standard output) at
                     once, without waiting
  --timed            with --output: write a timed capture, each piece stamped
                     with the time it would have been sent
  --scenario FILE    play this scenario file
  --replay FILE      send this capture again
  --loop             start the scenario file or the capture over when it ends
  --start TIME       the panel clock at the first frame: YYYY-MM-DDTHH:MM:SS,
                     or now (default 2024-01-01T12:00:00)
  --interval MS      milliseconds between frames (default 1000)
  --count N          stop after N frames
  --corrupt RATE     the share of frames (0..1) sent with one bit flipped, so
                     that their checksum fails
  --garbage RATE     the chance (0..1), before each frame, of a burst of 1..16
                     noise bytes; one noise byte in 8 is the sync byte 0x49, so
                     the receiver also has to recover from false frame starts
  --split            write every frame in 2..4 pieces with pauses of up to 5 ms
  --seed N           the seed of every random choice, so that the faults and
                     the demonstration's readings repeat exactly
  -h, --help         print this help and exit
      --version      print the version and exit

Frames are never sent closer together than the 41.67 ms an 80-byte frame takes
at 19200 bit/s. Exit status: 0 when done or interrupted, 1 when sending fails
or the capture replayed is damaged (sent as far as it can be read), 2 for a bad
command line, a bad file or a device that cannot be opened.
)";

namespace {

enum TOption {
    OptHelp,
    OptVersion,
    OptLink,
    OptWaitReader,
    OptPort,
    OptOutput,
    OptTimed,
    OptScenario,
    OptReplay,
    OptLoop,
    OptStart,
    OptInterval,
    OptCount,
    OptCorrupt,
    OptGarbage,
    OptSplit,
    OptSeed,
};

const TOptionParser Parser({
    {.Id = OptHelp, .Long = "help", .Short = 'h', .StopsReading = true},
    {.Id = OptVersion, .Long = "version", .StopsReading = true},
    {.Id = OptLink, .Long = "link", .TakesValue = true},
    {.Id = OptWaitReader, .Long = "wait-reader"},
    {.Id = OptPort, .Long = "port", .TakesValue = true},
    {.Id = OptOutput, .Long = "output", .TakesValue = true},
    {.Id = OptTimed, .Long = "timed"},
    {.Id = OptScenario, .Long = "scenario", .TakesValue = true},
    {.Id = OptReplay, .Long = "replay", .TakesValue = true},
    {.Id = OptLoop, .Long = "loop"},
    {.Id = OptStart, .Long = "start", .TakesValue = true},
    {.Id = OptInterval, .Long = "interval", .TakesValue = true},
    {.Id = OptCount, .Long = "count", .TakesValue = true},
    {.Id = OptCorrupt, .Long = "corrupt", .TakesValue = true},
    {.Id = OptGarbage, .Long = "garbage", .TakesValue = true},
    {.Id = OptSplit, .Long = "split"},
    {.Id = OptSeed, .Long = "seed", .TakesValue = true},
});

// The value as the system's locale gives it, as every path of the simulator is read.
QString Text(const std::string& Value) {
    return QString::fromLocal8Bit(Value);
}

bool ReadRate(const std::string& Value, double& Rate) {
    bool ok = false;
    Rate = Text(Value).toDouble(&ok);
    return ok && Rate >= 0 && Rate <= 1;
}

} // namespace

TSimCommandLine::TResult TSimCommandLine::Parse(int Argc, const char* const* Argv) {
    const TOptionParser::TResult given = Parser.Parse(Argc, Argv);
    const auto fail = [this](std::string Message) {
        FError = std::move(Message);
        return TResult::Error;
    };
    if (!given.Problem.empty()) {
        return fail(given.Problem);
    }
    if (given.Has(OptHelp)) {
        return TResult::Help;
    }
    if (given.Has(OptVersion)) {
        return TResult::Version;
    }
    if (!given.Operands.empty()) {
        return fail("unexpected argument " + TQuotedText::Of(given.Operands.front()));
    }
    // The value given last, as the command line holds it; empty when not given.
    const auto raw = [&given](int Id) {
        const std::string* last = given.Last(Id);
        return last == nullptr ? std::string() : *last;
    };
    // The same, as the system's locale gives it.
    const auto value = [&raw](int Id) { return Text(raw(Id)); };
    // A value the option cannot take, repeated as every program repeats what the user typed.
    const auto invalid = [&fail, &raw](int Id, const std::string& Give) {
        return fail(std::string("invalid --") + Parser.Find(Id)->Long + " " +
                    TQuotedText::Of(raw(Id)) + ": give " + Give);
    };

    TSimOptions& o = FOptions;
    if (given.Has(OptPort) && given.Has(OptOutput)) {
        return fail("--port and --output exclude each other");
    }
    if (given.Has(OptPort)) {
        o.Output = TSimOptions::TOutput::SerialPort;
        o.Device = value(OptPort);
    } else if (given.Has(OptOutput)) {
        o.Output = TSimOptions::TOutput::File;
        o.OutputPath = value(OptOutput);
    }
    const bool pty = o.Output == TSimOptions::TOutput::PseudoTerminal;
    if (given.Has(OptLink) && !pty) {
        return fail("--link is for the pseudo-terminal, not with --port or --output");
    }
    if (given.Has(OptWaitReader) && !pty) {
        return fail("--wait-reader is for the pseudo-terminal, not with --port or --output");
    }
    if (given.Has(OptTimed) && o.Output != TSimOptions::TOutput::File) {
        return fail("--timed goes with --output");
    }
    o.Link = value(OptLink);
    o.WaitReader = given.Has(OptWaitReader);
    o.Timed = given.Has(OptTimed);

    if (given.Has(OptScenario) && given.Has(OptReplay)) {
        return fail("--scenario and --replay exclude each other");
    }
    o.ScenarioPath = value(OptScenario);
    o.ReplayPath = value(OptReplay);
    if (given.Has(OptReplay)) {
        for (const int frameOption :
             {OptStart, OptInterval, OptCount, OptCorrupt, OptGarbage, OptSplit, OptSeed}) {
            if (given.Has(frameOption)) {
                return fail(std::string("--") + Parser.Find(frameOption)->Long +
                            " does not apply to --replay");
            }
        }
    }
    if (given.Has(OptLoop) && !given.Has(OptScenario) && !given.Has(OptReplay)) {
        return fail("--loop goes with --scenario or --replay (the demonstration runs until "
                    "stopped)");
    }
    o.Loop = given.Has(OptLoop);

    const auto startTime = TPanelClock::Parse(
        given.Has(OptStart) ? value(OptStart) : QStringLiteral("2024-01-01T12:00:00"));
    if (!startTime) {
        return invalid(OptStart, "YYYY-MM-DDTHH:MM:SS in the years " +
                                     std::to_string(TPanelClock::FIRST_YEAR) + ".." +
                                     std::to_string(TPanelClock::LAST_YEAR) + ", or now");
    }
    o.Start = *startTime;

    bool ok = true;
    if (given.Has(OptInterval)) {
        o.IntervalMs = value(OptInterval).toDouble(&ok);
        if (!ok || !std::isfinite(o.IntervalMs) || o.IntervalMs < 0 || o.IntervalMs > 86'400'000) {
            return invalid(OptInterval, "milliseconds 0..86400000");
        }
    }
    if (given.Has(OptCount)) {
        o.Count = value(OptCount).toLongLong(&ok);
        if (!ok || o.Count < 1) {
            return invalid(OptCount, "a number of frames 1.." +
                                         std::to_string(std::numeric_limits<std::int64_t>::max()));
        }
    }
    if (given.Has(OptCorrupt) && !ReadRate(raw(OptCorrupt), o.CorruptRate)) {
        return invalid(OptCorrupt, "a rate 0..1");
    }
    if (given.Has(OptGarbage) && !ReadRate(raw(OptGarbage), o.GarbageRate)) {
        return invalid(OptGarbage, "a rate 0..1");
    }
    o.Split = given.Has(OptSplit);
    if (given.Has(OptSeed)) {
        const std::uint64_t seed = value(OptSeed).toULongLong(&ok);
        if (!ok) {
            return invalid(OptSeed, "a whole number 0..18446744073709551615");
        }
        o.Seed = seed;
    }
    return TResult::Run;
}
