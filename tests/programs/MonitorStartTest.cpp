// The monitor started without a display, and ended by the signals a desktop's logout, kill or
// Ctrl+C send.

#include "ProgramProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>

namespace {

const QString Monitor = QStringLiteral(RXP4417_MONITOR);

TEST(MonitorStart, WithoutADisplayOneLineSaysWhatToDo) {
    const QString expected =
        QStringLiteral("rxp4417-monitor: no display could be opened: set DISPLAY, or start the "
                       "monitor from a desktop session; QT_QPA_PLATFORM=offscreen runs it "
                       "without a screen\n");
    QProcessEnvironment unanswered = TProgramProcess::WithoutDisplay();
    unanswered.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4417"));
    const std::pair<const char*, QProcessEnvironment> cases[] = {
        {"no display named", TProgramProcess::WithoutDisplay()},
        {"a display that does not answer", unanswered},
    };
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4417")))
        << "display :4417 is taken on this machine";
    for (const auto& [name, environment] : cases) {
        SCOPED_TRACE(name);
        TProgramProcess monitor(Monitor, {}, environment);
        EXPECT_EQ(monitor.Finish(), 1) << "ended by itself, not by Qt's abort()";
        EXPECT_EQ(monitor.Errors(), expected);
        EXPECT_EQ(monitor.Output(), QString());
    }
}

// Whether the process's main thread blocks Signal, from its status in /proc.
bool Blocks(qint64 Pid, int Signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigBlk:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (Signal - 1))) != 0;
        }
    }
    return false;
}

TEST(MonitorStart, StopSignalsEndItTheOrdinaryWay) {
    QProcessEnvironment offscreen = TProgramProcess::WithoutDisplay();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const std::pair<const char*, int> cases[] = {
        {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto& [name, signal] : cases) {
        SCOPED_TRACE(name);
        TProgramProcess monitor(Monitor, {}, offscreen);
        // Once the monitor blocks the signal, it takes it on its event loop; sent earlier, it
        // would end the program the ordinary way before that was set up.
        const QDeadlineTimer deadline(10'000);
        while (!Blocks(monitor.Pid(), signal) && !deadline.hasExpired()) {
            QThread::msleep(10);
        }
        ASSERT_TRUE(Blocks(monitor.Pid(), signal)) << "the monitor takes stop signals itself";
        ::kill(static_cast<pid_t>(monitor.Pid()), signal);
        EXPECT_EQ(monitor.Finish(), 0) << monitor.Errors().toStdString();
    }
}

} // namespace
