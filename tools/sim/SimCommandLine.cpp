#include "SimCommandLine.h"

#include "CommandLineConventions.h"
#include "PanelClock.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const char* const Description =
    "Plays an RXP4417 alarm panel on a serial line: sends the panel's 80-byte status\n"
    "frames, by default on a new pseudo-terminal whose path is printed on standard\n"
    "output, until interrupted (Ctrl+C).";

const char* const Details = R"(
What is sent:
  By default, a demonstration: modem start-up, then a minute of events over and
  over (zone alarm, short and open line, bypass, troubles, SMS, voice call,
  GPRS, groups armed and disarmed, a Cyrillic balance), the clock advancing one
  second per frame.
  With --scenario FILE, a scenario: one JSON object a line naming the fields
  that change, such as
    {"delay_ms": 1000, "zone_alarm": [3], "troubles": [0, 8], "balance": "5р"}
  Fields not named keep their values; every field is in tools/sim/README.md.
  With --replay FILE, a capture: a timed capture keeps its recorded spacing, any
  other file is raw bytes sent as fast as the line carries them.

Faults (--seed N makes them, and the demonstration's readings, repeat exactly):
  --corrupt RATE  share of frames (0..1) sent with one bit flipped, so their
                  checksum fails
  --garbage RATE  chance (0..1), before each frame, of a burst of 1..16 noise
                  bytes; one noise byte in 8 is the sync byte 0x49, so the
                  receiver also has to recover from false frame starts
  --split         every frame written in 2..4 pieces with pauses of up to 5 ms

Frames are never sent closer together than the 41.67 ms an 80-byte frame takes
at 19200 bit/s. Exit status: 0 when done or interrupted, 1 when sending fails
or the capture replayed is damaged (sent as far as it can be read), 2 for a bad
command line, a bad file or a device that cannot be opened.
)";

bool ReadRate(const QString& Text, double& Rate) {
    bool ok = false;
    Rate = Text.toDouble(&ok);
    return ok && Rate >= 0 && Rate <= 1;
}

} // namespace

TSimCommandLine::TResult TSimCommandLine::Parse(const QStringList& Arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Also make PATH a symbolic link to the "
                                                 "pseudo-terminal; removed at exit."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption waitReader(
        QStringLiteral("wait-reader"),
        QStringLiteral("Start sending once a program opens the pseudo-terminal (until then "
                       "nothing is sent; without this option frames nobody reads are dropped)."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Send on this serial device instead (19200 8N1, no flow control)."),
        QStringLiteral("DEVICE"));
    const QCommandLineOption output(
        QStringLiteral("output"),
        QStringLiteral("Write the byte stream to FILE (- for standard output) at once, without "
                       "waiting."),
        QStringLiteral("FILE"));
    const QCommandLineOption timed(
        QStringLiteral("timed"),
        QStringLiteral("With --output: write a timed capture, each piece stamped with the time "
                       "it would have been sent."));
    const QCommandLineOption scenario(QStringLiteral("scenario"),
                                      QStringLiteral("Play this scenario file."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption replay(QStringLiteral("replay"),
                                    QStringLiteral("Send this capture again."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption loop(
        QStringLiteral("loop"),
        QStringLiteral("Start the scenario file or the capture over when it ends."));
    const QCommandLineOption start(
        QStringLiteral("start"),
        QStringLiteral("Panel clock at the first frame: YYYY-MM-DDTHH:MM:SS, or now "
                       "(default 2024-01-01T12:00:00)."),
        QStringLiteral("TIME"));
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      QStringLiteral("Milliseconds between frames (default 1000)."),
                                      QStringLiteral("MS"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Stop after N frames."),
                                   QStringLiteral("N"));
    const QCommandLineOption corrupt(QStringLiteral("corrupt"),
                                     QStringLiteral("Share of frames with a wrong checksum."),
                                     QStringLiteral("RATE"));
    const QCommandLineOption garbage(QStringLiteral("garbage"),
                                     QStringLiteral("Chance of noise before each frame."),
                                     QStringLiteral("RATE"));
    const QCommandLineOption split(QStringLiteral("split"),
                                   QStringLiteral("Write frames in random pieces."));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed for every random choice."),
                                  QStringLiteral("N"));
    parser.addOptions({help, version, link, waitReader, port, output, timed, scenario, replay, loop,
                       start, interval, count, corrupt, garbage, split, seed});
    FUsage = TCommandLineConventions::HelpText(parser, ProgramName) + QString::fromUtf8(Details);

    const auto fail = [this](const QString& Message) {
        FError = Message;
        return TResult::Error;
    };
    if (!parser.parse(Arguments)) {
        return fail(parser.errorText());
    }
    if (parser.isSet(help)) {
        return TResult::Help;
    }
    if (parser.isSet(version)) {
        return TResult::Version;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return fail(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
    }

    TSimOptions& o = FOptions;
    if (parser.isSet(port) && parser.isSet(output)) {
        return fail(QStringLiteral("--port and --output exclude each other"));
    }
    if (parser.isSet(port)) {
        o.Output = TSimOptions::TOutput::SerialPort;
        o.Device = parser.value(port);
    } else if (parser.isSet(output)) {
        o.Output = TSimOptions::TOutput::File;
        o.OutputPath = parser.value(output);
    }
    const bool pty = o.Output == TSimOptions::TOutput::PseudoTerminal;
    if (parser.isSet(link) && !pty) {
        return fail(
            QStringLiteral("--link is for the pseudo-terminal, not with --port or --output"));
    }
    if (parser.isSet(waitReader) && !pty) {
        return fail(QStringLiteral(
            "--wait-reader is for the pseudo-terminal, not with --port or --output"));
    }
    if (parser.isSet(timed) && o.Output != TSimOptions::TOutput::File) {
        return fail(QStringLiteral("--timed goes with --output"));
    }
    o.Link = parser.value(link);
    o.WaitReader = parser.isSet(waitReader);
    o.Timed = parser.isSet(timed);

    if (parser.isSet(scenario) && parser.isSet(replay)) {
        return fail(QStringLiteral("--scenario and --replay exclude each other"));
    }
    o.ScenarioPath = parser.value(scenario);
    o.ReplayPath = parser.value(replay);
    if (parser.isSet(replay)) {
        for (const QCommandLineOption* frameOption :
             {&start, &interval, &count, &corrupt, &garbage, &split, &seed}) {
            if (parser.isSet(*frameOption)) {
                return fail(QStringLiteral("--") + frameOption->names().constFirst() +
                            QStringLiteral(" does not apply to --replay"));
            }
        }
    }
    if (parser.isSet(loop) && !parser.isSet(scenario) && !parser.isSet(replay)) {
        return fail(QStringLiteral(
            "--loop goes with --scenario or --replay (the demonstration runs until stopped)"));
    }
    o.Loop = parser.isSet(loop);

    const auto startTime = TPanelClock::Parse(
        parser.isSet(start) ? parser.value(start) : QStringLiteral("2024-01-01T12:00:00"));
    if (!startTime) {
        return fail(QStringLiteral("--start: expected YYYY-MM-DDTHH:MM:SS in the years %1..%2, "
                                   "or now, not \"%3\"")
                        .arg(TPanelClock::FIRST_YEAR)
                        .arg(TPanelClock::LAST_YEAR)
                        .arg(parser.value(start)));
    }
    o.Start = *startTime;

    bool ok = true;
    if (parser.isSet(interval)) {
        o.IntervalMs = parser.value(interval).toDouble(&ok);
        if (!ok || !std::isfinite(o.IntervalMs) || o.IntervalMs < 0 || o.IntervalMs > 86'400'000) {
            return fail(QStringLiteral("--interval: expected milliseconds 0..86400000, not \"%1\"")
                            .arg(parser.value(interval)));
        }
    }
    if (parser.isSet(count)) {
        o.Count = parser.value(count).toLongLong(&ok);
        if (!ok || o.Count < 1) {
            return fail(QStringLiteral("--count: expected a number of frames 1..%1, not \"%2\"")
                            .arg(std::numeric_limits<std::int64_t>::max())
                            .arg(parser.value(count)));
        }
    }
    if (parser.isSet(corrupt) && !ReadRate(parser.value(corrupt), o.CorruptRate)) {
        return fail(QStringLiteral("--corrupt: expected a rate 0..1, not \"%1\"")
                        .arg(parser.value(corrupt)));
    }
    if (parser.isSet(garbage) && !ReadRate(parser.value(garbage), o.GarbageRate)) {
        return fail(QStringLiteral("--garbage: expected a rate 0..1, not \"%1\"")
                        .arg(parser.value(garbage)));
    }
    o.Split = parser.isSet(split);
    if (parser.isSet(seed)) {
        const std::uint64_t value = parser.value(seed).toULongLong(&ok);
        if (!ok) {
            return fail(QStringLiteral("--seed: expected a whole number 0..18446744073709551615, "
                                       "not \"%1\"")
                            .arg(parser.value(seed)));
        }
        o.Seed = value;
    }
    return TResult::Run;
}
