// The built decoder on a live port: the simulator plays the panel on a real pseudo-terminal.

#include "LiveProgram.h"
#include "PseudoTerminal.h"
#include "TempDir.h"
#include "TimedCapture.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QString Decoder = QStringLiteral(RXP4417_DECODE);
const QString Simulator = QStringLiteral(RXP4417_SIM);

// Four frames: zone 3 in alarm while an SMS goes to user 2, then the alarm over, zone 6
// bypassed and the mains lost.
constexpr const char* AlarmScenario =
    R"({"clock": "2024-03-15T08:30:00", "clock_step_s": 1, "balance": "123,45р", "gsm_level": 64})"
    "\n"
    R"({"zone_alarm": [3], "sms": {"user": 2}, "repeat": 2})"
    "\n"
    R"({"zone_alarm": [], "sms": null, "zone_bypass": [6], "troubles": [5]})"
    "\n";

std::vector<std::string> Lines(const QByteArray& Text) {
    std::vector<std::string> lines;
    for (const QByteArray& line : Text.split('\n')) {
        lines.push_back(line.toStdString());
    }
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

// What the decoder prints for the frames the scenario defines, from the simulator's stream
// written to a file.
QByteArray ScenarioLines(const TTempDir& Dir, const std::string& Scenario) {
    const QString stream = QString::fromStdString(Dir.File("scenario-stream.bin"));
    const TLiveProgram::TEnd simulated = TLiveProgram::Run(
        Simulator, {"--scenario", QString::fromStdString(Scenario), "--output", stream});
    EXPECT_EQ(simulated.Exit, 0) << simulated.Errors;
    const TLiveProgram::TEnd decoded = TLiveProgram::Run(Decoder, {stream});
    EXPECT_EQ(decoded.Exit, 0) << decoded.Errors;
    return QByteArray::fromStdString(decoded.Output);
}

std::string LostAndCounted(const QString& Port, int Frames) {
    return "rxp4417-decode: " + Port.toStdString() + ": the device went away (unplugged?)\n" +
           "bytes=" + std::to_string(80 * Frames) + " frames=" + std::to_string(Frames) +
           " valid=" + std::to_string(Frames) + " crc_errors=0 resyncs=0 skipped=0\n";
}

TEST(LivePort, TheSimulatorsFramesArriveAsTheScenarioDefinesThem) {
    const TTempDir dir;
    const std::string scenario = dir.Write("alarm.jsonl", AlarmScenario);
    const QByteArray expected = ScenarioLines(dir, scenario);
    const std::vector<std::string> lines = Lines(expected);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find(R"("time":"08:30:01 15/03/2024")"), std::string::npos);
    EXPECT_NE(lines[1].find(R"({"state":"Норма","alarm":"Тревога","bypass":"","voltage":"6.5"},)"
                            R"({"state":"Норма","alarm":"","bypass":"","voltage":"6.5"},)"
                            R"({"state":"Норма","alarm":"","bypass":"","voltage":"6.5"},)"
                            R"({"state":"Норма","alarm":"","bypass":"","voltage":"6.5"}])"),
              std::string::npos)
        << lines[1];
    EXPECT_NE(lines[1].find(R"("activity":"Отправка СМС пользователю [2]")"), std::string::npos);
    EXPECT_NE(lines[3].find(R"("bypass":"Обход","voltage":"6.5"}],"troubles":32,)"),
              std::string::npos)
        << lines[3];
    EXPECT_NE(lines[3].find(R"("gsm_level":"64%")"), std::string::npos);
    EXPECT_NE(lines[3].find(R"("balance":"123,45р")"), std::string::npos);

    TLiveProgram simulator(Simulator, {"--wait-reader", "--interval", "50", "--scenario",
                                       QString::fromStdString(scenario)});
    const QString port = simulator.FirstLine();
    ASSERT_TRUE(port.startsWith(QLatin1String("/dev/pts/"))) << port.toStdString();
    // The decoder reads until the simulator, done, closes its side of the terminal.
    TLiveProgram decoder(Decoder, {"--port", port});
    EXPECT_EQ(decoder.Finish(), 1);
    EXPECT_EQ(decoder.Output(), expected);
    EXPECT_EQ(decoder.Errors().toStdString(), LostAndCounted(port, 4));
    EXPECT_EQ(simulator.Finish(), 0);
}

TEST(LivePort, ARecordingReplaysToTheSameFrames) {
    const TTempDir dir;
    const QString scenario = QString::fromStdString(dir.Write("alarm.jsonl", AlarmScenario));
    const QString capture = QString::fromStdString(dir.File("panel.capture"));

    // Written in random pieces, so that the recording holds frames cut across records; far
    // enough apart that a reader held up by a busy machine still reads each frame on its own.
    TLiveProgram simulator(Simulator, {"--wait-reader", "--interval", "250", "--split", "--seed",
                                       "3", "--scenario", scenario});
    TLiveProgram recording(Decoder, {"--port", simulator.FirstLine(), "--record", capture});
    ASSERT_EQ(recording.Finish(), 1) << recording.Errors().toStdString();
    const QByteArray recorded = recording.Output();
    ASSERT_EQ(Lines(recorded).size(), 4u);
    EXPECT_EQ(simulator.Finish(), 0);

    const std::string bytes = ReadFile(capture.toStdString());
    const TTimedCapture::TContents contents =
        TTimedCapture::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(contents.Timed);
    EXPECT_EQ(contents.Problem, "");
    ASSERT_GE(contents.Records.size(), 4u);
    EXPECT_GE(contents.Records.back().TimeUs - contents.Records.front().TimeUs, 3 * 50'000u)
        << "the frames' spacing is in the recording";

    TLiveProgram replay(Simulator, {"--wait-reader", "--replay", capture});
    const QString port = replay.FirstLine();
    TLiveProgram replayed(Decoder, {"--port", port});
    EXPECT_EQ(replayed.Finish(), 1);
    EXPECT_EQ(replayed.Output(), recorded);
    EXPECT_EQ(replayed.Errors().toStdString(), LostAndCounted(port, 4));
    EXPECT_EQ(replay.Finish(), 0);

    const TLiveProgram::TEnd decoded = TLiveProgram::Run(Decoder, {capture});
    EXPECT_EQ(decoded.Exit, 0);
    EXPECT_EQ(decoded.Output, recorded.toStdString()) << "the decoder reads its own recording";
    EXPECT_EQ(decoded.Errors, "bytes=320 frames=4 valid=4\n");
}

TEST(LivePort, StopSignalsEndTheRunWithTheStatistics) {
    TLiveProgram simulator(Simulator, {"--interval", "45", "--seed", "5"});
    const QString port = simulator.FirstLine();
    ASSERT_FALSE(port.isEmpty());
    const std::pair<const char*, int> cases[] = {
        {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto& [name, signal] : cases) {
        SCOPED_TRACE(name);
        TLiveProgram decoder(Decoder, {"--port", port});
        ASSERT_TRUE(decoder.WaitForLines(3)) << "frames are printed as they arrive";
        decoder.Signal(signal);
        EXPECT_EQ(decoder.Finish(), 0);
        const QByteArray output = decoder.Output();
        EXPECT_TRUE(output.endsWith('\n'));
        const QRegularExpressionMatch statistics =
            QRegularExpression(QStringLiteral("^bytes=(\\d+) frames=(\\d+) valid=(\\d+) "
                                              "crc_errors=0 resyncs=0 skipped=0\\n$"))
                .match(decoder.Errors());
        ASSERT_TRUE(statistics.hasMatch()) << decoder.Errors().toStdString();
        const qsizetype lines = output.count('\n');
        EXPECT_EQ(statistics.captured(3).toLongLong(), lines);
        // A frame may have been cut by the stop.
        EXPECT_GE(statistics.captured(1).toLongLong(), 80 * lines);
        EXPECT_LT(statistics.captured(1).toLongLong(), 80 * (lines + 1));
    }
}

// The timeline's lines without their PC time, which must be well formed.
std::vector<std::string> WithoutPcTime(const QByteArray& Output) {
    static const QRegularExpression pcTime(
        QStringLiteral("^\\{\"pc_time\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}"
                       "[+-]\\d\\d:\\d\\d\","));
    std::vector<std::string> lines;
    for (const std::string& line : Lines(Output)) {
        QString text = QString::fromStdString(line);
        EXPECT_TRUE(pcTime.match(text).hasMatch()) << line;
        lines.push_back(text.replace(pcTime, QStringLiteral("{")).toStdString());
    }
    return lines;
}

TEST(LivePort, SilenceOnTheLineIsAnEventOfTheTimeline) {
    const TTempDir dir;
    const std::string scenario =
        dir.Write("pause.jsonl", R"({"clock": "2024-03-15T08:30:00", "clock_step_s": 1})"
                                 "\n"
                                 R"({"delay_ms": 1500, "zone_alarm": [2]})"
                                 "\n");
    TLiveProgram simulator(Simulator,
                           {"--wait-reader", "--scenario", QString::fromStdString(scenario)});
    const QString port = simulator.FirstLine();
    TLiveProgram decoder(Decoder, {"--port", port, "--changes", "--silence", "0.5"});
    EXPECT_EQ(decoder.Finish(), 1);
    EXPECT_EQ(decoder.Errors().toStdString(), LostAndCounted(port, 2));

    const std::vector<std::string> lines = WithoutPcTime(decoder.Output());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with(R"({"time":"08:30:00 15/03/2024","changes":[)")) << lines[0];
    EXPECT_EQ(lines[1], R"({"event":"no frame","seconds":0.5})");
    const QRegularExpressionMatch resumed =
        QRegularExpression(QStringLiteral("^\\{\"event\":\"frames resumed\",\"after_s\":"
                                          "([0-9.]+)\\}$"))
            .match(QString::fromStdString(lines[2]));
    ASSERT_TRUE(resumed.hasMatch()) << lines[2];
    EXPECT_GE(resumed.captured(1).toDouble(), 1.0) << "the pause, from the frame before";
    EXPECT_EQ(lines[3], R"({"time":"08:30:01 15/03/2024","changes":[)"
                        R"({"item":"zone 2 alarm","old":"","new":"Тревога"}]})");
}

struct TOpenFailureCase {
    const char* Name;
    std::string Port;   // as given
    std::string Device; // as the message names it
    const char* Reason;
};

TEST(LivePort, APortThatCannotBeOpenedIsNamedWithTheReasonAndLeavesNoRecording) {
    const TTempDir dir;
    const std::string notATerminal = dir.Write("notes.txt", "not a port");
    const TOpenFailureCase cases[] = {
        {"missing", dir.File("ttyUSB0"), dir.File("ttyUSB0"), "no such device"},
        {"bare_name_in_dev", "ttyRXP4417-none", "/dev/ttyRXP4417-none", "no such device"},
        {"regular_file", notATerminal, notATerminal, "not a serial port"},
    };
    for (const TOpenFailureCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const QString recording = QString::fromStdString(dir.File("recording.capture"));
        const TLiveProgram::TEnd run =
            TLiveProgram::Run(Decoder, {"--port", QString::fromStdString(row.Port), "--record",
                                        recording, "--changes"});
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Output, "");
        EXPECT_EQ(run.Errors,
                  "rxp4417-decode: cannot open " + row.Device + ": " + row.Reason + "\n");
        EXPECT_NE(access(recording.toLocal8Bit().constData(), F_OK), 0);
    }
}

TEST(LivePort, ABusyPortNamesTheProgramHoldingIt) {
    TLiveProgram simulator(Simulator, {"--interval", "45"});
    const QString port = simulator.FirstLine();
    TLiveProgram holder(Decoder, {"--port", port});
    ASSERT_TRUE(holder.WaitForLines(1)) << "the first decoder has the port";

    const TLiveProgram::TEnd second = TLiveProgram::Run(Decoder, {"--port", port});
    EXPECT_EQ(second.Exit, 2);
    EXPECT_EQ(second.Output, "");
    EXPECT_EQ(second.Errors, "rxp4417-decode: cannot open " + port.toStdString() +
                                 ": the device is busy: held by another program "
                                 "(rxp4417-decode, pid " +
                                 std::to_string(holder.Pid()) + ")\n");

    holder.Signal(SIGINT);
    EXPECT_EQ(holder.Finish(), 0) << "the holder is not disturbed by the attempt";
    EXPECT_TRUE(holder.Errors().startsWith(QLatin1String("bytes=")));
}

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// Runs Program as the unprivileged user nobody.
TLiveProgram::TEnd RunAsNobody(const std::string& Program, const QStringList& Arguments) {
    return TLiveProgram::Run(QString::fromStdString(Program), Arguments, {.ChildSetUp = [] {
                                 if (setgroups(0, nullptr) != 0 || setgid(NoGroup) != 0 ||
                                     setuid(Nobody) != 0) {
                                     _exit(127);
                                 }
                             }});
}

// A copy of the decoder in a folder of its own that every user may enter: the build folder
// may lie where nobody cannot go (a checkout under /root, mode 0700).
std::string StageForAnyUser(const TTempDir& Dir, const QString& Program) {
    const std::string staged = Dir.File("rxp4417-decode");
    std::filesystem::copy_file(Program.toStdString(), staged);
    std::filesystem::permissions(staged, std::filesystem::perms(0755));
    std::filesystem::permissions(Dir.Path(), std::filesystem::perms(0755));
    return staged;
}

TEST(LivePort, APortOfAGroupTheUserIsNotInSaysHowToJoinIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "running the decoder as another user needs root; the texts are "
                        "checked on their own in PortDiagnosis.TheReasonNamesWhatTheUserCanDo";
    }
    const group* dialout = getgrnam("dialout");
    ASSERT_NE(dialout, nullptr) << "Debian's group of serial devices";
    TPseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    const QByteArray path = terminal.Path().toLocal8Bit();
    ASSERT_EQ(chown(path.constData(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(path.constData(), 0660), 0);

    const TTempDir dir;
    const TLiveProgram::TEnd run =
        RunAsNobody(StageForAnyUser(dir, Decoder), {"--port", terminal.Path()});
    if (!run.StartProblem.empty()) {
        GTEST_SKIP() << "the user nobody cannot run the decoder staged in " << dir.Path() << ": "
                     << run.StartProblem << " (is the temporary folder mounted noexec, or out "
                     << "of nobody's reach? TMPDIR chooses it)";
    }
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Errors, "rxp4417-decode: cannot open " + path.toStdString() +
                              ": permission denied: the device belongs to group dialout; join it "
                              "with: sudo usermod -aG dialout $USER, then log in again\n");
}

} // namespace
