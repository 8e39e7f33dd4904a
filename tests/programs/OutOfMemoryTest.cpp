// Each program whose memory runs out while it works ends with one line and exit status 1,
// never with an abort: a library preloaded into it makes every allocation fail from the moment
// it receives SIGUSR2, which the test sends once the program is at its work.

#include "LiveProgram.h"
#include "PseudoTerminal.h"
#include "TypicalPanel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int WaitMs = 10'000;

// A writer of the FIFO at Path, once the program has opened it to read; -1 if it did not.
int OpenWhenRead(const QString& Path) {
    const QDeadlineTimer deadline(WaitMs);
    while (!deadline.hasExpired()) {
        const int fd =
            ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, 0);
            return fd;
        }
        QThread::msleep(5);
    }
    return -1;
}

bool WriteFrameAndClose(int Fd) {
    const auto frame = TypicalPanel().ToFrame();
    const bool written =
        ::write(Fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    return ::close(Fd) == 0 && written;
}

// Whether the program has come as far as its stop signals, which every program with an event
// loop takes on a descriptor of its own once the application object is made.
bool HasSignalDescriptor(qint64 Pid) {
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(Pid));
    for (const QString& name : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray link = QFile::encodeName(descriptors.filePath(name));
        if (::readlink(link.constData(), target, sizeof target - 1) > 0 &&
            QByteArray(target) == "anon_inode:[signalfd]") {
            return true;
        }
    }
    return false;
}

// The processor time the process has had so far, in clock ticks; -1 once it is gone.
long long ProcessorTicks(qint64 Pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // After the command name in parentheses: state, then utime and stime as fields 12 and 13.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Waits until the window has been drawn and the program waits for its timer: the processor
// time it has had stays the same for a fifth of a second.
bool WindowIdle(qint64 Pid) {
    const QDeadlineTimer deadline(WaitMs);
    while (!HasSignalDescriptor(Pid)) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(5);
    }
    long long ticks = ProcessorTicks(Pid);
    for (int same = 0; same < 4 && !deadline.hasExpired();) {
        QThread::msleep(50);
        const long long now = ProcessorTicks(Pid);
        same = now == ticks ? same + 1 : 0;
        ticks = now;
    }
    return !deadline.hasExpired() && ticks >= 0;
}

struct TRun {
    const char* Name;
    QString Program;
    // The arguments, given a working folder of the test's own.
    std::function<QStringList(const QTemporaryDir& Folder)> Arguments;
    // Waits until the program is at its work; SIGUSR2 follows.
    std::function<bool(TLiveProgram& Program, const QTemporaryDir& Folder)> AtWork;
    // What makes it need memory after that, when its own work does not.
    std::function<bool(const QTemporaryDir& Folder)> NeedMemory;
};

} // namespace

TEST(OutOfMemory, EveryProgramEndsWithOneLineAndStatusOne) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator reports running out of memory itself, and no "
                    "allocator can be preloaded before it";
#endif
    // The opened FIFO is what the decoder and the trends window read; a pseudo-terminal is
    // the bridge's line.
    TPseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    const auto fifo = [](const QTemporaryDir& Folder) {
        return Folder.filePath(QStringLiteral("capture"));
    };
    // The reading programs: at work once they have opened the FIFO, needing memory for the
    // frame written into it.
    int writer = -1;
    const auto readsTheFifo = [&](TLiveProgram&, const QTemporaryDir& Folder) {
        return (writer = OpenWhenRead(fifo(Folder))) >= 0;
    };
    const auto frameInTheFifo = [&](const QTemporaryDir&) { return WriteFrameAndClose(writer); };
    const auto nothingMore = [](const QTemporaryDir&) { return true; };
    const TRun runs[] = {
        {.Name = "the monitor, its window's timer",
         .Program = QStringLiteral(RXP4417_MONITOR),
         .Arguments = [](const QTemporaryDir&) { return QStringList(); },
         .AtWork = [](TLiveProgram& Program,
                      const QTemporaryDir&) { return WindowIdle(Program.Pid()); },
         .NeedMemory = nothingMore},
        {.Name = "the decoder, a frame's timeline",
         .Program = QStringLiteral(RXP4417_DECODE),
         .Arguments =
             [&](const QTemporaryDir& Folder) {
                 return QStringList{"--changes", fifo(Folder)};
             },
         .AtWork = readsTheFifo,
         .NeedMemory = frameInTheFifo},
        {.Name = "the simulator, its next frame",
         .Program = QStringLiteral(RXP4417_SIM),
         .Arguments =
             [](const QTemporaryDir&) {
                 return QStringList{"--interval", "50"};
             },
         .AtWork = [](TLiveProgram& Program,
                      const QTemporaryDir&) { return !Program.FirstLine().isEmpty(); },
         .NeedMemory = nothingMore},
        {.Name = "the trends window, a capture drawn",
         .Program = QStringLiteral(RXP4417_TRENDS),
         .Arguments =
             [&](const QTemporaryDir& Folder) {
                 return QStringList{"--png", Folder.filePath(QStringLiteral("trends.png")),
                                    fifo(Folder)};
             },
         .AtWork = readsTheFifo,
         .NeedMemory = frameInTheFifo},
        {.Name = "the bridge, its next attempt to reach the broker",
         .Program = QStringLiteral(RXP4417_BRIDGE),
         .Arguments =
             [&](const QTemporaryDir&) {
                 return QStringList{"--port", line.Path(), "--mqtt", "mqtt://127.0.0.1:1",
                                    "--verbose"};
             },
         .AtWork =
             [](TLiveProgram& Program, const QTemporaryDir&) {
                 return Program.WaitForErrors(QStringLiteral("bridging "));
             },
         .NeedMemory = nothingMore},
    };
    for (const TRun& run : runs) {
        SCOPED_TRACE(run.Name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo(folder)).constData(), 0600), 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RXP4417_MEMORY_RUNS_OUT));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // GLib ends a program itself when an allocation of its own fails, which no program can
        // catch: Qt's own event dispatcher takes its place here, so that the failure is met in
        // the program's code or in Qt's.
        environment.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
        const QString program = run.Program;
        const QString name = QFileInfo(program).fileName();
        TLiveProgram live(program, run.Arguments(folder),
                          {.Environment = environment, .WorkingDirectory = folder.path()});
        ASSERT_TRUE(run.AtWork(live, folder)) << live.Errors().toStdString();
        live.Signal(SIGUSR2);
        ASSERT_TRUE(run.NeedMemory(folder));
        EXPECT_EQ(live.Finish(), 1) << live.Errors().toStdString();
        const QString errors = live.Errors();
        EXPECT_TRUE(errors.endsWith(name + QStringLiteral(": out of memory\n")))
            << errors.toStdString();
        EXPECT_EQ(errors.count(QStringLiteral("out of memory")), 1) << errors.toStdString();
    }
}
