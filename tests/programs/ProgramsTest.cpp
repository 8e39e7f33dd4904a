// The built programs as a user meets them: what each does with its command line, as Linux
// programs do; the monitor started without a display, and ended by the signals a desktop's
// logout, kill or Ctrl+C send.

#include "LiveProgram.h"
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

// The test's environment without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM.
QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go as well: a test run that sets it to offscreen would pass it on,
    // and the monitor would start where the test expects it to find no display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(name));
    }
    return environment;
}

// Standard output is decoded here before it is compared as text; the result of Errors is compared
// as it comes.
QString Text(const QByteArray& Bytes) {
    return QString::fromUtf8(Bytes);
}

struct TProgram {
    const char* Name;
    const char* Path;
    const char* ValueOption; // an option of the program's that takes a value
};

const TProgram Programs[] = {
    {.Name = "rxp4417-monitor", .Path = RXP4417_MONITOR, .ValueOption = "--record"},
    {.Name = "rxp4417-decode", .Path = RXP4417_DECODE, .ValueOption = "--port"},
    {.Name = "rxp4417-sim", .Path = RXP4417_SIM, .ValueOption = "--port"},
    {.Name = "rxp4417-trends", .Path = RXP4417_TRENDS, .ValueOption = "--port"},
    {.Name = "rxp4417-bridge", .Path = RXP4417_BRIDGE, .ValueOption = "--port"},
};

constexpr qsizetype TerminalWidth = 80;

// Every line of Text fits a terminal.
::testing::AssertionResult FitsATerminal(const QString& Text) {
    for (const QString& line : Text.split(QLatin1Char('\n'))) {
        if (line.size() > TerminalWidth) {
            return ::testing::AssertionFailure()
                   << line.size() << " columns: " << line.toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ProgramConventions, VersionHelpAndUsageErrorsAreTheOnesOfALinuxProgram) {
    for (const TProgram& program : Programs) {
        SCOPED_TRACE(program.Name);
        const QString name = QLatin1String(program.Name);
        const QString path = QLatin1String(program.Path);

        TLiveProgram version(path, {"--version"}, {.Environment = WithoutDisplay()});
        EXPECT_EQ(version.Finish(), 0);
        EXPECT_EQ(Text(version.Output()), name + QStringLiteral(" " RXP4417_VERSION "\n"));
        EXPECT_EQ(version.Errors(), QString());

        // Without a display: the monitor and the trends window answer before they reach the
        // window system.
        TLiveProgram help(path, {"--help"}, {.Environment = WithoutDisplay()});
        EXPECT_EQ(help.Finish(), 0);
        EXPECT_TRUE(
            Text(help.Output()).startsWith(QStringLiteral("Usage: ") + name + QLatin1Char(' ')))
            << "the program as it is typed, not the path it was started from: "
            << Text(help.Output()).section(QLatin1Char('\n'), 0, 0).toStdString();
        EXPECT_TRUE(FitsATerminal(Text(help.Output())));
        EXPECT_EQ(help.Errors(), QString());

        // One wording for every program, and one line saying where the help is.
        const QString valueOption = QLatin1String(program.ValueOption);
        const struct {
            const char* Name;
            QStringList Arguments;
            QString Problem;
        } wrongs[] = {
            {.Name = "an unknown option",
             .Arguments = {"--no-such-option", "x"},
             .Problem = "unknown option '--no-such-option'"},
            {.Name = "an unknown short option",
             .Arguments = {"-j"},
             .Problem = "unknown option '-j'"},
            {.Name = "an option without its value",
             .Arguments = {valueOption},
             .Problem = "option '" + valueOption + "' needs a value"},
            {.Name = "a value for an option that takes none",
             .Arguments = {"--version=1"},
             .Problem = "option '--version' takes no value"},
        };
        for (const auto& wrong : wrongs) {
            SCOPED_TRACE(wrong.Name);
            TLiveProgram run(path, wrong.Arguments, {.Environment = WithoutDisplay()});
            EXPECT_EQ(run.Finish(), 2);
            EXPECT_EQ(Text(run.Output()), QString()) << "no help where none was asked for";
            EXPECT_EQ(
                run.Errors().toStdString(),
                (name + ": " + wrong.Problem + "\nTry '" + name + " --help'.\n").toStdString());
        }
    }
}

const QString Monitor = QStringLiteral(RXP4417_MONITOR);

TEST(MonitorStart, WithoutADisplayOneLineSaysWhatToDo) {
    const QString expected =
        QStringLiteral("rxp4417-monitor: no display could be opened: set DISPLAY, or start the "
                       "monitor from a desktop session; QT_QPA_PLATFORM=offscreen runs it "
                       "without a screen\n");
    QProcessEnvironment unanswered = WithoutDisplay();
    unanswered.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4417"));
    const std::pair<const char*, QProcessEnvironment> cases[] = {
        {"no display named", WithoutDisplay()},
        {"a display that does not answer", unanswered},
    };
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4417")))
        << "display :4417 is taken on this machine";
    for (const auto& [name, environment] : cases) {
        SCOPED_TRACE(name);
        TLiveProgram monitor(Monitor, {}, {.Environment = environment});
        EXPECT_EQ(monitor.Finish(), 1) << "ended by itself, not by Qt's abort()";
        EXPECT_EQ(monitor.Errors(), expected);
        EXPECT_EQ(Text(monitor.Output()), QString());
    }
}

// --help-all, which --help offers, answers as --help does, without a display, and goes on
// with Qt's own options.
TEST(MonitorStart, HelpAllAddsQtsOptionsToTheHelp) {
    TLiveProgram help(Monitor, {"--help"}, {.Environment = WithoutDisplay()});
    ASSERT_EQ(help.Finish(), 0);
    ASSERT_TRUE(help.Output().contains("--help-all"));
    TLiveProgram all(Monitor, {"--help-all"}, {.Environment = WithoutDisplay()});
    EXPECT_EQ(all.Finish(), 0) << all.Errors().toStdString();
    EXPECT_EQ(all.Errors(), QString());
    const QString text = Text(all.Output());
    EXPECT_TRUE(text.startsWith(Text(help.Output())));
    const QString qt = text.mid(Text(help.Output()).size());
    for (const char* option : {"-style STYLE", "-style=STYLE", "-platform NAME", "-reverse",
                               "-stylesheet FILE", "-display DISPLAY", "-qwindowgeometry"}) {
        EXPECT_TRUE(qt.contains(QLatin1String(option))) << option;
    }
    EXPECT_TRUE(FitsATerminal(text));
}

// Qt's own options are Qt's, in every form QApplication takes: the monitor reads past them
// before Qt starts (so that --version still answers without a display)...
TEST(MonitorStart, QtsOwnOptionsAreNotTheMonitorsToRefuse) {
    const QStringList given[] = {
        {"-style", "Fusion"},
        {"-style=Fusion"},
        {"--style", "Fusion"},
        {"--style=Fusion"},
        {"-platform", "offscreen"},
        {"--platform", "xcb"},
        {"-reverse"},
        {"--reverse"},
        {"-stylesheet", "/dev/null"},
        {"-stylesheet=/dev/null"},
        {"-widgetcount"},
        {"-qwindowgeometry", "640x480+0+0"},
        {"-qwindowtitle", "Panel"},
        {"-qwindowicon", "panel.png"},
        {"-session", "1234_5"},
        {"-platformtheme", "gtk3"},
        {"-platformpluginpath", "/usr/lib"},
        {"-plugin", "tuiotouch"},
        {"-qmljsdebugger=port:3768"},
        {"-display", ":1"},
        {"-geometry", "640x480"},
        {"-title", "Panel"},
        {"-name", "panel"},
        {"-nograb"},
        {"-dograb"},
        {"-platform", "offscreen", "-style", "Fusion", "-reverse", "/tmp/panel"},
    };
    for (const QStringList& options : given) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        TLiveProgram monitor(Monitor, options + QStringList{"--version"},
                             {.Environment = WithoutDisplay()});
        EXPECT_EQ(monitor.Finish(), 0);
        EXPECT_EQ(Text(monitor.Output()), QStringLiteral("rxp4417-monitor " RXP4417_VERSION "\n"));
        EXPECT_EQ(monitor.Errors(), QString());
    }
}

// Whether the process's main thread blocks Signal, from its status in /proc.
bool Blocks(qint64 Pid, int Signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid));
    // A status that cannot be read counts as not blocked, so the caller goes on waiting until its
    // deadline.
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The file is read in one go because files in /proc report a size of 0, which tells nothing
    // about where they end.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigBlk:")) {
            bool ok = false;
            // The mask is hexadecimal, with signal n at bit n - 1. SIGTERM is 15 on Linux, so bit
            // 14, 0x4000, stands for it; a mask of 4003 blocks SIGHUP (1), SIGINT (2) and SIGTERM
            // together. mid(7) skips the label, and trimmed drops the tab after it.
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (Signal - 1))) != 0;
        }
    }
    return false;
}

QProcessEnvironment Offscreen() {
    QProcessEnvironment offscreen = WithoutDisplay();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return offscreen;
}

// Once the monitor blocks the signal, it takes it on its event loop; sent earlier, it would
// end the program the ordinary way before that was set up.
::testing::AssertionResult TakesStopSignals(TLiveProgram& Program, int Signal) {
    const QDeadlineTimer deadline(10'000);
    while (!Blocks(Program.Pid(), Signal) && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
    if (Blocks(Program.Pid(), Signal)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the monitor does not take stop signals itself";
}

const std::pair<const char*, int> StopSignals[] = {
    {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};

TEST(MonitorStart, StopSignalsEndItTheOrdinaryWay) {
    for (const auto& [name, signal] : StopSignals) {
        SCOPED_TRACE(name);
        TLiveProgram monitor(Monitor, {}, {.Environment = Offscreen()});
        ASSERT_TRUE(TakesStopSignals(monitor, signal));
        ::kill(static_cast<pid_t>(monitor.Pid()), signal);
        EXPECT_EQ(monitor.Finish(), 0) << monitor.Errors().toStdString();
    }
}

// ... and Qt takes them: -widgetcount has Qt count the widgets left at the end.
TEST(MonitorStart, QtsOwnOptionsReachQt) {
    TLiveProgram monitor(
        Monitor,
        {"-platform", "offscreen", "-style=Fusion", "-reverse", "-widgetcount", "--no-notify"},
        {.Environment = WithoutDisplay()});
    ASSERT_TRUE(TakesStopSignals(monitor, SIGTERM)) << monitor.Errors().toStdString();
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Finish(), 0) << monitor.Errors().toStdString();
    EXPECT_TRUE(monitor.Errors().contains(QLatin1String("Widgets left: ")))
        << monitor.Errors().toStdString();
}

// A box shown at start-up (here: the recording cannot be made) runs an event loop of its
// own, before the window's; the signal ends the program all the same, box and all. On an X
// server of the test's own, so that the box is seen to be up, and the window not yet.
TEST(MonitorStart, AStopSignalEndsItWhileAStartUpBoxIsUp) {
    const TVirtualDisplay screen;
    ASSERT_EQ(screen.Problem(), QString());
    for (const auto& [name, signal] : StopSignals) {
        SCOPED_TRACE(name);
        TLiveProgram monitor(Monitor, {"--no-notify", "--record", "/dev/null/panel.capture"},
                             {.Environment = screen.Environment()});
        ASSERT_TRUE(TakesStopSignals(monitor, signal));
        const QDeadlineTimer deadline(10'000);
        while (screen.ShownWindows().isEmpty() && !deadline.hasExpired()) {
            QThread::msleep(50);
        }
        const QStringList shown = screen.ShownWindows();
        ASSERT_EQ(shown.size(), 1) << "the box alone: " << shown.join(", ").toStdString();
        EXPECT_FALSE(shown.front().startsWith(QStringLiteral("Монитор RXP4417")))
            << shown.front().toStdString();
        ::kill(static_cast<pid_t>(monitor.Pid()), signal);
        EXPECT_EQ(monitor.Finish(), 0) << monitor.Errors().toStdString();
    }
}

// The recording is made at start-up, before any port is opened, so that a name that cannot
// be written is said at once.
TEST(MonitorStart, TheRecordingIsMadeAtStartUp) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString capture = folder.filePath(QStringLiteral("panel.capture"));
    TLiveProgram monitor(Monitor, {"--no-notify", "--record", capture},
                         {.Environment = Offscreen()});
    ASSERT_TRUE(TakesStopSignals(monitor, SIGTERM));
    const QDeadlineTimer deadline(10'000);
    while (QFileInfo(capture).size() == 0 && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
    QFile file(capture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("RXP4417 timed capture 1\n"));
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Finish(), 0) << monitor.Errors().toStdString();
}

// A recording never overwrites what the monitor reads: the settings file of the working
// directory, a port it is given, a serial port of the machine. Run in a folder of the test's
// own, which holds the settings file.
TEST(MonitorStart, ARecordingOverWhatTheMonitorReadsIsRefused) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray settings = "[ComPort]\nPort=/dev/ttyRXP-none\n";
    QFile settingsFile(folder.filePath(QStringLiteral("rxp4417-monitor.ini")));
    ASSERT_TRUE(settingsFile.open(QIODevice::WriteOnly));
    settingsFile.write(settings);
    settingsFile.close();
    const QString settingsLink = folder.filePath(QStringLiteral("settings-link"));
    ASSERT_TRUE(QFile::link(settingsFile.fileName(), settingsLink));
    const QString port = folder.filePath(QStringLiteral("panel"));
    const QString portLink = folder.filePath(QStringLiteral("panel-link"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), port));
    ASSERT_TRUE(QFile::link(port, portLink));
    const struct {
        const char* Name;
        QStringList Arguments;
        QString Problem;
    } rows[] = {
        {.Name = "the settings file",
         .Arguments = {"--record", "rxp4417-monitor.ini"},
         .Problem = "the recording rxp4417-monitor.ini would overwrite the settings file"},
        {.Name = "the settings file by a link to it",
         .Arguments = {"--record", settingsLink},
         .Problem = "the recording " + settingsLink + " would overwrite the settings file"},
        {.Name = "a port named, by a link to it",
         .Arguments = {"--record", portLink, port},
         .Problem = "the recording " + portLink + " would overwrite the port " + port},
        {.Name = "a port named that is not there",
         .Arguments = {"--record", "/dev/ttyRXP-none", "/dev/ttyRXP-none"},
         .Problem = "the recording /dev/ttyRXP-none would overwrite the port /dev/ttyRXP-none"},
        {.Name = "no file", .Arguments = {"--record="}, .Problem = "--record needs a file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TLiveProgram monitor(Monitor, row.Arguments,
                             {.Environment = WithoutDisplay(), .WorkingDirectory = folder.path()});
        EXPECT_EQ(monitor.Finish(), 2);
        EXPECT_EQ(monitor.Errors(),
                  "rxp4417-monitor: " + row.Problem + "\nTry 'rxp4417-monitor --help'.\n");
    }
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(settingsFile.readAll(), settings) << "the settings file is as it was";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System).size(), 4)
        << "nothing else was made";
}

} // namespace
