// The built simulator, run as a user runs it, on real pseudo-terminals.

#include "DemoFrames.h"
#include "DemoScenario.h"
#include "FrameAssembler.h"
#include "LiveProgram.h"
#include "PanelClock.h"
#include "StatusDecoder.h"
#include "TerminalReader.h"
#include "TimedCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

using TBytes = std::vector<std::uint8_t>;

const QString Simulator = QStringLiteral(RXP4417_SIM);

// Runs the simulator to its end; for runs that neither read a terminal nor wait.
TLiveProgram::TEnd RunToEnd(const QStringList& Arguments,
                            const std::function<void()>& ChildSetUp = {}) {
    return TLiveProgram::Run(Simulator, Arguments, {.ChildSetUp = ChildSetUp});
}

std::size_t Count(const std::string& Text, const std::string& Part) {
    std::size_t count = 0;
    for (std::size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
        ++count;
    }
    return count;
}

std::vector<TFrame> ValidFrames(const TBytes& Bytes, TFrameAssembler* Counters = nullptr) {
    std::vector<TFrame> frames;
    TFrameAssembler assembler([&frames](const std::uint8_t* Frame) {
        TFrame frame;
        std::copy(Frame, Frame + 80, frame.begin());
        frames.push_back(frame);
    });
    assembler.ProcessBytes(Bytes.data(), Bytes.size());
    if (Counters) {
        *Counters = assembler;
    }
    return frames;
}

TBytes Join(const std::vector<TFrame>& Frames) {
    TBytes bytes;
    for (const auto& frame : Frames) {
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

bool WriteFile(const QString& Path, const QByteArray& Contents) {
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Contents) == Contents.size();
}

// Memory for the child: ten times what the simulator needs, far less than a file read whole.
// AddressSanitizer reserves terabytes of address space at start, so its builds go without.
void LimitMemory() {
#ifndef __SANITIZE_ADDRESS__
    const rlimit limit = {1ul << 30, 1ul << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

QString LinkTarget(const QString& Path) {
    return QFileInfo(Path).symLinkTarget();
}

} // namespace

TEST(SimProgramTest, APseudoTerminalCarriesTheDemonstration) {
    TLiveProgram simulator(Simulator,
                           {"--count", "12", "--interval", "50", "--seed", "4", "--wait-reader"});
    const QString path = simulator.FirstLine();
    ASSERT_TRUE(path.startsWith(QLatin1String("/dev/pts/"))) << path.toStdString();

    TTerminalReader reader(path);
    ASSERT_TRUE(reader.IsOpen());
    const TBytes& bytes = reader.ReadToEnd(10s);
    EXPECT_TRUE(reader.Ended());
    EXPECT_EQ(simulator.Finish(), 0);
    EXPECT_EQ(simulator.Output(), (path + QLatin1Char('\n')).toLocal8Bit())
        << "nothing but the path on standard output";

    TFrameAssembler counters;
    const auto frames = ValidFrames(bytes, &counters);
    EXPECT_EQ(counters.CrcErrorCount(), 0);
    EXPECT_EQ(frames, DemoFrames(4, 12));
    EXPECT_EQ(TStatusDecoder().Decode(frames[11].data()).Time, "12:00:11 01/01/2024");
}

TEST(SimProgramTest, FramesNobodyReadsAreDroppedAndTheRestArriveWhole) {
    TLiveProgram simulator(Simulator,
                           {"--count", "30", "--interval", "45", "--split", "--seed", "6"});
    const QString path = simulator.FirstLine();
    TTerminalReader reader(path);
    ASSERT_TRUE(reader.IsOpen()) << path.toStdString();
    const TBytes& bytes = reader.ReadToEnd(10s);
    EXPECT_EQ(simulator.Finish(), 0);

    TFrameAssembler counters;
    const auto frames = ValidFrames(bytes, &counters);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), DemoFrames(6, 30).back()) << "the last frame waits to be read";
    EXPECT_LE(counters.CrcErrorCount(), 1) << "at most a frame cut by opening the port late";
}

// The demonstration's clock starts at 12:00:00 and advances a second a frame, so the time
// of a frame tells which frame of the run it is.
int FrameNumber(const TFrame& Frame) {
    const std::string time = TStatusDecoder().Decode(Frame.data()).Time;
    return std::stoi(time.substr(3, 2)) * 60 + std::stoi(time.substr(6, 2));
}

TEST(SimProgramTest, WhatAReaderLeftUnreadIsNotTheNextReadersBacklog) {
    TLiveProgram simulator(Simulator, {"--interval", "50", "--seed", "7"});
    const QString path = simulator.FirstLine();
    int firstReaderFrame = 0;
    {
        TTerminalReader reader(path);
        ASSERT_TRUE(reader.IsOpen());
        const auto frames = ValidFrames(reader.ReadAtLeast(160, 10s));
        ASSERT_FALSE(frames.empty());
        firstReaderFrame = FrameNumber(frames.front());
        // Twenty frames go by unread; then the port is closed.
        std::this_thread::sleep_for(1s);
    }
    TTerminalReader next(path);
    ASSERT_TRUE(next.IsOpen());
    const auto frames = ValidFrames(next.ReadAtLeast(160, 10s));
    ASSERT_FALSE(frames.empty());
    EXPECT_GE(FrameNumber(frames.front()), firstReaderFrame + 10)
        << "the next reader starts with fresh frames, at most a quarter of a second old";
    simulator.Signal(SIGTERM);
    EXPECT_EQ(simulator.Finish(), 0);
}

TEST(SimProgramTest, TheLinkFollowsTheTerminalAndGoesAtTheEnd) {
    QTemporaryDir directory;
    const QString link = directory.filePath(QStringLiteral("panel"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null/stale"), link));

    TLiveProgram simulator(Simulator, {"--link", link, "--interval", "50"});
    const QString path = simulator.FirstLine();
    EXPECT_EQ(LinkTarget(link), path) << "an earlier link is replaced";

    TTerminalReader reader(link);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_FALSE(ValidFrames(reader.ReadAtLeast(160, 10s)).empty());

    simulator.Signal(SIGTERM);
    EXPECT_EQ(simulator.Finish(), 0) << "SIGTERM is a clean end";
    EXPECT_FALSE(QFileInfo::exists(link) || QFileInfo(link).isSymLink());
}

TEST(SimProgramTest, TheLinkNeverReplacesAFile) {
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteFile(path, "keep me"));

    const TLiveProgram::TEnd run = RunToEnd({"--link", path, "--count", "1"});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(run.Errors, "rxp4417-sim: " + path.toStdString() +
                              " exists and is not a symbolic link; not replacing it\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

TEST(SimProgramTest, ATimedCaptureIsReplayedByteForByteWithItsSpacing) {
    // Frames, a split frame and noise, as the decoder would record them.
    const auto frames = DemoFrames(8, 4);
    std::string capture(TTimedCapture::MAGIC);
    const TBytes noise = {0x00, 0x49, 0xFF, 0x0D, 0x0A, 0x03, 0x11, 0x13};
    TBytes expected;
    const auto record = [&](std::uint64_t TimeUs, const std::uint8_t* Data, std::size_t Count) {
        TTimedCapture::AppendRecord(capture, TimeUs, Data, Count);
        expected.insert(expected.end(), Data, Data + Count);
    };
    record(2'000'000, frames[0].data(), 80);
    record(2'050'000, noise.data(), noise.size());
    record(2'100'000, frames[1].data(), 30);
    record(2'103'000, frames[1].data() + 30, 50);
    record(2'300'000, frames[2].data(), 80);
    record(2'300'000, frames[3].data(), 80);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("capture.bin"));
    ASSERT_TRUE(WriteFile(path, QByteArray::fromStdString(capture)));

    TLiveProgram simulator(Simulator, {"--replay", path, "--wait-reader"});
    TTerminalReader reader(simulator.FirstLine());
    ASSERT_TRUE(reader.IsOpen());
    const auto started = std::chrono::steady_clock::now();
    reader.ReadAtLeast(1, 10s);
    const auto firstByte = std::chrono::steady_clock::now();
    const TBytes& bytes = reader.ReadToEnd(10s);
    const auto lastByte = std::chrono::steady_clock::now();
    EXPECT_EQ(simulator.Finish(), 0);
    EXPECT_EQ(bytes, expected);
    // The recording spans 300 ms from its first record; the initial two seconds are not waited.
    EXPECT_GE(lastByte - firstByte, 200ms);
    EXPECT_LT(firstByte - started, 1500ms);
    EXPECT_TRUE(simulator.Errors().contains(QLatin1String("328 bytes sent")));
}

TEST(SimProgramTest, ARawCaptureIsReplayedAsItIs) {
    TBytes raw = {0x01, 0x49, 0x02};
    for (const auto& frame : DemoFrames(9, 5)) {
        raw.insert(raw.end(), frame.begin(), frame.end());
    }
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("raw.bin"));
    ASSERT_TRUE(WriteFile(path, QByteArray(reinterpret_cast<const char*>(raw.data()), raw.size())));

    TLiveProgram simulator(Simulator, {"--replay", path, "--wait-reader"});
    TTerminalReader reader(simulator.FirstLine());
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.ReadToEnd(10s), raw);
    EXPECT_EQ(simulator.Finish(), 0);

    const QString empty = directory.filePath(QStringLiteral("empty.bin"));
    ASSERT_TRUE(WriteFile(empty, QByteArray::fromStdString(std::string(TTimedCapture::MAGIC))));
    const TLiveProgram::TEnd run = RunToEnd({"--replay", empty});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Output, "") << "no terminal made for nothing to send";
    EXPECT_EQ(run.Errors, "rxp4417-sim: " + empty.toStdString() + " holds no bytes to send\n");
}

TEST(SimProgramTest, ASerialDeviceGetsTheFrames) {
    // A pseudo-terminal stands in for the device; its slave is what the simulator opens.
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios settings = {};
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave, TCSANOW, &settings);

    TLiveProgram simulator(Simulator, {"--port", QString::fromLocal8Bit(name), "--count", "5",
                                       "--interval", "50", "--seed", "2"});
    TBytes bytes;
    bool settingsChecked = false;
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (bytes.size() < 400 && std::chrono::steady_clock::now() < giveUp) {
        if (!bytes.empty() && !settingsChecked) {
            // While the simulator has the device open: it puts the settings back when it closes.
            settingsChecked = true;
            tcgetattr(slave, &settings);
            EXPECT_EQ(cfgetospeed(&settings), speed_t(B19200));
            EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8));
        }
        pollfd fd = {master, POLLIN, 0};
        if (poll(&fd, 1, 100) > 0) {
            std::uint8_t buffer[512];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                bytes.insert(bytes.end(), buffer, buffer + got);
            }
        }
    }
    EXPECT_EQ(simulator.Finish(), 0) << simulator.Errors().toStdString();
    EXPECT_EQ(bytes, Join(DemoFrames(2, 5)));
    EXPECT_TRUE(settingsChecked);
    close(slave);
    close(master);
}

TEST(SimProgramTest, ADeviceThatCannotBeOpenedIsNamedWithTheReason) {
    QTemporaryDir directory;
    const QString device = directory.filePath(QStringLiteral("ttyUSB9"));
    const TLiveProgram::TEnd run = RunToEnd({"--port", device});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Errors,
              "rxp4417-sim: cannot open " + device.toStdString() + ": No such file or directory\n");
}

TEST(SimProgramTest, TimedOutputIsACaptureOfTheScheduleWrittenAtOnce) {
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("sim.capture"));
    const TLiveProgram::TEnd run = RunToEnd({"--output", path, "--timed", "--count", "5",
                                             "--interval", "60000", "--split", "--seed", "9"});
    ASSERT_EQ(run.Exit, 0) << run.Errors;
    EXPECT_NE(run.Errors.find("5 frames sent"), std::string::npos);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const auto capture = TTimedCapture::Parse(reinterpret_cast<const std::uint8_t*>(data.data()),
                                              static_cast<std::size_t>(data.size()));
    EXPECT_TRUE(capture.Timed);
    EXPECT_EQ(capture.Problem, "");
    TBytes stream;
    std::vector<std::uint64_t> frameStarts;
    for (const auto& record : capture.Records) {
        if (stream.size() % 80 == 0) {
            frameStarts.push_back(record.TimeUs);
        }
        stream.insert(stream.end(), record.Bytes.begin(), record.Bytes.end());
    }
    EXPECT_EQ(stream, Join(DemoFrames(9, 5)));
    EXPECT_EQ(frameStarts,
              (std::vector<std::uint64_t>{0, 60'000'000, 120'000'000, 180'000'000, 240'000'000}))
        << "a minute apart in the capture, though written at once";
}

TEST(SimProgramTest, AScenarioFileGoesToStandardOutput) {
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("alarm.jsonl"));
    ASSERT_TRUE(WriteFile(path, R"({"zone_alarm": [3], "balance": "123,45р"}
{"zone_alarm": [], "delay_ms": 10}
)"));
    const TLiveProgram::TEnd run =
        RunToEnd({"--scenario", path, "--output", "-", "--interval", "10"});
    ASSERT_EQ(run.Exit, 0) << run.Errors;
    const auto frames = ValidFrames(TBytes(run.Output.begin(), run.Output.end()));
    ASSERT_EQ(frames.size(), 2u);
    const TStatusDecoder decoder;
    EXPECT_EQ(decoder.Decode(frames[0].data()).Zones[2].Alarm, "Тревога");
    EXPECT_EQ(decoder.Decode(frames[0].data()).Balance, "123,45р");
    EXPECT_EQ(decoder.Decode(frames[1].data()).Zones[2].Alarm, "");
    EXPECT_EQ(Count(run.Errors, "41.67 ms"), 1U) << "the raised cadence is said once";
}

TEST(SimProgramTest, ABadScenarioLineStopsTheRunBeforeAnythingIsSent) {
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("bad.jsonl"));
    ASSERT_TRUE(WriteFile(path, "{\"hours\": 1}\n{\"zone_alarm\": [9]}\n"));
    const TLiveProgram::TEnd run = RunToEnd({"--scenario", path, "--output", "-"});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(run.Errors,
              "rxp4417-sim: " + path.toStdString() + ": line 2: zone_alarm: zone 9 is not 1..6\n");

    const TLiveProgram::TEnd missing =
        RunToEnd({"--scenario", directory.filePath(QStringLiteral("none.jsonl"))});
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_TRUE(missing.Errors.starts_with("rxp4417-sim: cannot read ")) << missing.Errors;
}

// A file of any size, or one without end, is read as it is sent.
TEST(SimProgramTest, EndlessInputIsStreamedInLittleMemory) {
    {
        SCOPED_TRACE("a raw capture without end");
        TLiveProgram simulator(Simulator, {"--replay", "/dev/zero", "--output", "-"},
                               {.ChildSetUp = LimitMemory});
        qint64 received = 0;
        while (received < (64 << 20)) {
            const QByteArray some = simulator.ReadSome();
            if (some.isEmpty()) {
                break;
            }
            ASSERT_EQ(some.count('\0'), some.size());
            received += some.size();
        }
        EXPECT_GE(received, 64 << 20) << simulator.Errors().toStdString();
    }
    {
        SCOPED_TRACE("a scenario line without end");
        const TLiveProgram::TEnd run =
            RunToEnd({"--scenario", "/dev/zero", "--output", "-"}, LimitMemory);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Output, "");
        EXPECT_TRUE(
            run.Errors.starts_with("rxp4417-sim: /dev/zero: line 1: longer than 65536 bytes\n"))
            << run.Errors;
    }
}

TEST(SimProgramTest, ALoopNeedsAFileThatCanBeReadAgain) {
    QTemporaryDir directory;
    const QString fifo = directory.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The simulator's open waits for a writer.
    const int writer = open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    for (const char* source : {"--scenario", "--replay"}) {
        SCOPED_TRACE(source);
        const TLiveProgram::TEnd run = RunToEnd({source, fifo, "--loop", "--output", "-"});
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Errors, "rxp4417-sim: " + fifo.toStdString() +
                                  ": --loop reads the file again from its start, "
                                  "which a pipe cannot do\n");
    }
    close(writer);
}

TEST(SimProgramTest, AFailedWriteIsNotCountedAsSent) {
    const TLiveProgram::TEnd run =
        RunToEnd({"--count", "100", "--output", "/dev/full", "--seed", "1"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Errors, "rxp4417-sim: cannot write /dev/full: No space left on device\n");
}

TEST(SimProgramTest, TheCommandLineIsCheckedBeforeAnythingStarts) {
    const TLiveProgram::TEnd help = RunToEnd({"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_TRUE(help.Output.starts_with("Usage: rxp4417-sim"));
    EXPECT_NE(help.Output.find("--scenario"), std::string::npos);
    EXPECT_EQ(help.Errors, "");

    struct TCase {
        const char* Name;
        QStringList Arguments;
        const char* Message;
    };
    const TCase cases[] = {
        {"unknown option", {"--bogus"}, "unknown option '--bogus'"},
        {"missing value", {"--interval"}, "option '--interval' needs a value"},
        {"value for a flag", {"--loop=yes"}, "option '--loop' takes no value"},
        {"interval not a number",
         {"--interval", "soon"},
         "invalid --interval 'soon': give milliseconds 0..86400000"},
        {"rate above 1", {"--corrupt", "1.5"}, "invalid --corrupt '1.5': give a rate 0..1"},
        {"negative rate", {"--garbage", "-0.1"}, "invalid --garbage '-0.1': give a rate 0..1"},
        {"no frames",
         {"--count", "0"},
         "invalid --count '0': give a number of frames 1..9223372036854775807"},
        {"frames past 64 bits",
         {"--count", "99999999999999999999"},
         "invalid --count '99999999999999999999': give a number of frames 1..9223372036854775807"},
        {"bad seed", {"--seed", "-3"}, "invalid --seed '-3': give a whole number"},
        {"bad start",
         {"--start", "1999-12-31T00:00:00"},
         "invalid --start '1999-12-31T00:00:00': give YYYY-MM-DDTHH:MM:SS"},
        {"two outputs", {"--port", "/dev/null", "--output", "-"}, "--port and --output exclude"},
        {"link with a file", {"--output", "-", "--link", "x"}, "--link is for the pseudo-terminal"},
        {"timed alone", {"--timed"}, "--timed goes with --output"},
        {"faults on a replay",
         {"--replay", "x", "--corrupt", "0.1"},
         "--corrupt does not apply to --replay"},
        {"loop on the demonstration", {"--loop"}, "--loop goes with --scenario or --replay"},
        {"two sources", {"--replay", "x", "--scenario", "y"}, "--scenario and --replay exclude"},
        {"stray argument", {"/dev/ttyUSB0"}, "unexpected argument '/dev/ttyUSB0'"},
        {"a value with a control character",
         {"--interval", "a\x1b[2Jb"},
         "invalid --interval 'a\\x1b[2Jb': give milliseconds"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        const TLiveProgram::TEnd run = RunToEnd(row.Arguments);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Output, "");
        EXPECT_TRUE(run.Errors.starts_with(std::string("rxp4417-sim: ") + row.Message))
            << run.Errors.substr(0, 200);
        EXPECT_EQ(Count(run.Errors, "\n"), 2U) << "one line for the problem";
        EXPECT_TRUE(run.Errors.ends_with("\nTry 'rxp4417-sim --help'.\n"));
    }
}
