#include "ComPort.h"
#include "ComPortErrors.h"
#include "LineSpeed.h"
#include "LiveProgram.h"
#include "PseudoTerminal.h"
#include "SerialTestApplication.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int WaitMs = 5000;

QByteArray EveryByteValue() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

std::string UnableToOpen(const QString& Port) {
    return "COM Port Error: Unable to open com port on " + Port.toStdString();
}

double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The line settings the monitor window gives the component.
void ApplyWindowSettings(TComPort& Port) {
    Port.UsePanelLine();
    Port.Events = evRxChar;
}

// A component on a fresh pseudo-terminal whose handler reads every announced byte, as
// the window's receive handler does, and checks that Count was all there was.
class ComPortTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Pty.IsOpen());
        TSerialTestApplication::TakeReportedFailures();
        TSerialTestApplication::TakeExceptionsThroughQt();
        ApplyWindowSettings(Com);
        Com.Port = Pty.Path();
        Com.OnRxChar = [this](QObject* Sender, int Count) {
            EXPECT_EQ(Sender, &Com);
            Counts.push_back(Count);
            if (BeforeRead) {
                BeforeRead(Count);
            }
            // Room for more than announced: Count must be every byte waiting.
            QByteArray bytes(Count + 64, '\0');
            const int copied = Com.ReadBytes(bytes.data(), static_cast<int>(bytes.size()));
            EXPECT_EQ(copied, Count);
            Received.append(bytes.left(copied));
            if (AfterRead) {
                AfterRead();
            }
        };
    }

    void TearDown() override {
        EXPECT_EQ(TSerialTestApplication::TakeReportedFailures(), ExpectedFailures);
        // Every failure stops at the component's boundary, before Qt's frames.
        EXPECT_EQ(TSerialTestApplication::TakeExceptionsThroughQt(), QStringList());
    }

    void Connect() { ASSERT_NO_THROW(Com.SetConnected(true)); }

    bool WaitReceived(qsizetype Size) {
        return QTest::qWaitFor([&] { return Received.size() >= Size; }, WaitMs);
    }

    // Writes Bytes and waits until the handler has them all.
    void SendAndReceive(const QByteArray& Bytes) {
        const qsizetype expected = Received.size() + Bytes.size();
        ASSERT_TRUE(Pty.Write(Bytes));
        ASSERT_TRUE(WaitReceived(expected));
        EXPECT_EQ(Received.size(), expected);
        EXPECT_EQ(Received.right(Bytes.size()), Bytes);
    }

    // Writes Bytes and runs the event loop until the port has taken them from the
    // slave's queue into its own buffer; their dispatch is then posted or delivered.
    void SendToPort(const QByteArray& Bytes) {
        ASSERT_TRUE(Pty.Write(Bytes));
        ASSERT_TRUE(Pty.WaitQueued(static_cast<int>(Bytes.size())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Pty.Queued() == 0; }, WaitMs));
        QCoreApplication::sendPostedEvents();
    }

    termios SlaveSettings() const {
        termios settings{};
        EXPECT_EQ(::tcgetattr(Pty.Slave(), &settings), 0);
        return settings;
    }

    TPseudoTerminal Pty;
    TComPort Com;
    QByteArray Received;
    std::vector<int> Counts;
    std::function<void(int Count)> BeforeRead;
    std::function<void()> AfterRead;
    QStringList ExpectedFailures;
};

TEST_F(ComPortTest, DeliversEveryByteInOrderWhateverTheSplit) {
    Connect();
    ASSERT_TRUE(Com.Connected());
    // Every value, NUL and the XON/XOFF, CR, interrupt and end-of-file characters among
    // them, passes untouched.
    const QByteArray block = EveryByteValue();
    SendAndReceive(block);

    QByteArray expected = block;
    for (int round = 0; round < 20; ++round) {
        const QByteArray chunk = block.mid(round * 7 % 256, 1 + round % 5);
        ASSERT_TRUE(Pty.Write(chunk));
        expected.append(chunk);
        QTest::qWait(0);
    }
    ASSERT_TRUE(WaitReceived(expected.size()));
    EXPECT_EQ(Received, expected);
    qsizetype announced = 0;
    for (const int count : Counts) {
        EXPECT_GE(count, 1);
        announced += count;
    }
    EXPECT_EQ(announced, expected.size());
}

TEST_F(ComPortTest, BytesArrivingDuringACallLeadToAFurtherCall) {
    const QByteArray late("late bytes");
    AfterRead = [&] {
        if (Counts.size() == 1) {
            ASSERT_TRUE(Pty.Write(late));
            ASSERT_TRUE(Pty.WaitQueued(static_cast<int>(late.size())));
        }
    };
    Connect();
    ASSERT_TRUE(Pty.Write("first"));
    ASSERT_TRUE(WaitReceived(5 + late.size()));
    EXPECT_EQ(Received, QByteArray("first") + late);
    EXPECT_GE(Counts.size(), 2u);
}

TEST_F(ComPortTest, AHandlerRunningAnEventLoopIsNotEnteredAgain) {
    int depth = 0;
    int deepest = 0;
    const QByteArray late("arrived meanwhile");
    BeforeRead = [&](int) {
        ++depth;
        deepest = std::max(deepest, depth);
    };
    AfterRead = [&] {
        // The port takes the bytes inside this loop, and their dispatch comes up while
        // this call is still running.
        if (Counts.size() == 1) {
            SendToPort(late);
        }
        --depth;
    };
    Connect();
    ASSERT_TRUE(Pty.Write("first"));
    ASSERT_TRUE(WaitReceived(5 + late.size()));
    EXPECT_EQ(Received, QByteArray("first") + late);
    EXPECT_EQ(deepest, 1);
}

TEST_F(ComPortTest, NotificationsGoOnAfterAHandlerThrew) {
    BeforeRead = [&](int) {
        if (Counts.size() == 1) {
            throw std::runtime_error("handler failed");
        }
    };
    ExpectedFailures = {QStringLiteral("handler failed")};
    Connect();
    ASSERT_TRUE(Pty.Write("unread "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Counts.empty(); }, WaitMs));
    EXPECT_TRUE(Received.isEmpty());
    // The unread bytes are announced again with the next ones.
    ASSERT_TRUE(Pty.Write("later"));
    ASSERT_TRUE(WaitReceived(12));
    EXPECT_EQ(Received, QByteArray("unread later"));
    SendAndReceive("and on");
}

TEST_F(ComPortTest, NothingIsAnnouncedWithoutTheReceiveEvent) {
    Com.Events = {};
    Connect();
    SendToPort("quiet");
    EXPECT_TRUE(Counts.empty());
    char bytes[16] = {};
    EXPECT_EQ(Com.ReadBytes(bytes, sizeof bytes), 5);
    EXPECT_EQ(QByteArray(bytes, 5), QByteArray("quiet"));
}

TEST_F(ComPortTest, ClosingDiscardsBytesNotYetRead) {
    Connect();
    SendAndReceive("before");
    // Written while open but never taken by the event loop: still in the driver's queue.
    ASSERT_TRUE(Pty.Write("stale bytes"));
    ASSERT_TRUE(Pty.WaitQueued(11));
    ASSERT_NO_THROW(Com.SetConnected(false));
    EXPECT_FALSE(Com.Connected());
    char bytes[16] = {};
    EXPECT_EQ(Com.ReadBytes(bytes, sizeof bytes), 0);

    Connect();
    SendAndReceive("after");
    EXPECT_EQ(Received, QByteArray("beforeafter"));
}

TEST_F(ComPortTest, NoNotificationFollowsAClose) {
    // Closed from the handler while more bytes sit in the port's own buffer with their
    // dispatch already on its way.
    AfterRead = [&] {
        if (Counts.size() == 1) {
            SendToPort("dropped");
            Com.SetConnected(false);
        }
    };
    Connect();
    ASSERT_TRUE(Pty.Write("first"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Com.Connected(); }, WaitMs));
    // Anything still pending would come before the bytes sent after the reopen.
    Connect();
    SendAndReceive("second");
    EXPECT_EQ(Received, QByteArray("firstsecond"));
}

TEST_F(ComPortTest, SettingTheValueItHasDoesNothing) {
    ASSERT_NO_THROW(Com.SetConnected(false));
    EXPECT_FALSE(Com.Connected());
    Connect();
    // Opening again would fail on the component's own lock.
    ASSERT_NO_THROW(Com.SetConnected(true));
    EXPECT_TRUE(Com.Connected());
    SendAndReceive("still open");
}

TEST_F(ComPortTest, DestroyingTheComponentClosesThePort) {
    {
        TComPort first;
        first.Port = Pty.Path();
        ASSERT_NO_THROW(first.SetConnected(true));
    }
    Connect();
    SendAndReceive("free again");
}

TEST_F(ComPortTest, AHeldPortCannotBeOpenedAgainInTheSameProcess) {
    Connect();
    const QString link = QDir::temp().filePath(
        QStringLiteral("rxp4417-serial-alias-%1").arg(QCoreApplication::applicationPid()));
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(Pty.Path(), link));
    const QString relative = Pty.Path().mid(QStringLiteral("/dev/").size());
    const struct {
        const char* Row;
        QString Name;
    } rows[] = {
        {"same path", Pty.Path()},
        {"name below /dev", relative},
        // Root passes the port's exclusive mode, and the lock file is named after the path.
        {"another path to the device", link},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Row);
        TComPort second;
        second.Port = row.Name;
        try {
            second.SetConnected(true);
            ADD_FAILURE() << "second open succeeded";
        } catch (const EComPortExt& Error) {
            EXPECT_EQ(Error.what(), UnableToOpen(row.Name));
        }
        EXPECT_FALSE(second.Connected());
    }
    QFile::remove(link);

    // The holder keeps its line settings, its exclusive mode and its bytes.
    const termios settings = SlaveSettings();
    EXPECT_EQ(LineSpeed(Pty.Slave()), 19200);
    EXPECT_EQ(settings.c_lflag & ICANON, 0u);
    int exclusive = 0;
    ASSERT_EQ(::ioctl(Pty.Slave(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    SendAndReceive("holder unaffected");
}

// The line requests written while the probe opened the port, as strace shows them: the
// flags of each, and the rate where the request carries it.
struct TLineRequest {
    QString IFlags, OFlags, CFlags, LFlags, Rate;
};

std::vector<TLineRequest> LineRequestsOfOpen(const QString& Trace) {
    static const QRegularExpression request(QStringLiteral(
        "ioctl\\(\\d+, [^,]*TCSETS\\w*, \\{c_iflag=([^,]*), c_oflag=([^,]*), c_cflag=([^,]*), "
        "c_lflag=([^,]*),.*?(?:c_ospeed=(\\d+))?\\}\\) = 0"));
    std::vector<TLineRequest> requests;
    for (const QString& line : Trace.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("write(1, \"opened"))) {
            break;
        }
        const QRegularExpressionMatch match = request.match(line);
        if (match.hasMatch()) {
            requests.push_back({match.captured(1), match.captured(2), match.captured(3),
                                match.captured(4), match.captured(5)});
        }
    }
    return requests;
}

// Every line setting reaches the driver in the open's first request, so the line never runs
// at a rate or with a framing that was not asked for. Qt SerialPort's own open writes its
// settings again, the same ones; only an XON/XOFF choice it cannot express is put right
// after it.
TEST_F(ComPortTest, TheOpenSetsTheWholeLineInItsFirstRequest) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        GTEST_SKIP() << "strace shows the requests; scripts/install-deps.sh installs it";
    }
    const struct {
        const char* Name;
        const char* Settings; // nullptr: the panel's line as the window sets it
        const char* RateFlag; // the rate's constant in the flags
        const char* Rate;     // the rate a request carries as a number
        const char* Framing;
        bool SameFlagsThroughout;
    } rows[] = {
        {"the panel's line", nullptr, "B19200", "19200", "CS8|CREAD|CLOCAL", true},
        {"a rate without a constant, two stop bits, XON/XOFF",
         "[ComPort]\nBaudRate=56000\nStopBits=2\nFlowControl=Software\n", "BOTHER", "56000",
         "CS8|CSTOPB|CREAD|CLOCAL", false},
    };
    QTemporaryDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString trace = dir.filePath(QStringLiteral("trace"));
        QStringList arguments = {QStringLiteral("-f"),
                                 QStringLiteral("-qq"),
                                 QStringLiteral("-v"),
                                 QStringLiteral("-e"),
                                 QStringLiteral("trace=ioctl,write"),
                                 QStringLiteral("-o"),
                                 trace,
                                 QStringLiteral(SERIAL_OPEN_PROBE),
                                 QStringLiteral("try"),
                                 Pty.Path()};
        if (row.Settings) {
            const QString file = dir.filePath(QStringLiteral("settings.ini"));
            QFile settings(file);
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write(row.Settings);
            settings.close();
            arguments << file;
        }
        const TLiveProgram::TEnd probe = TLiveProgram::Run(strace, arguments);
        QFile traced(trace);
        if (probe.Exit != 0 && !traced.exists()) {
            GTEST_SKIP() << "strace cannot trace here: " << probe.Errors;
        }
        EXPECT_EQ(probe.Output, "opened\n");
        ASSERT_TRUE(traced.open(QIODevice::ReadOnly));
        const std::vector<TLineRequest> requests =
            LineRequestsOfOpen(QString::fromLocal8Bit(traced.readAll()));
        ASSERT_FALSE(requests.empty());
        const TLineRequest& first = requests.front();
        EXPECT_TRUE(first.CFlags.contains(QLatin1String(row.Framing)))
            << first.CFlags.toStdString();
        EXPECT_TRUE(first.CFlags.startsWith(QLatin1String(row.RateFlag)))
            << first.CFlags.toStdString();
        EXPECT_FALSE(first.LFlags.contains(QLatin1String("ICANON"))) << "raw from the first";
        for (const TLineRequest& later : requests) {
            EXPECT_EQ(later.CFlags.toStdString(), first.CFlags.toStdString())
                << "rate and framing never change";
            if (!later.Rate.isEmpty()) {
                EXPECT_EQ(later.Rate.toStdString(), row.Rate);
            }
            if (row.SameFlagsThroughout) {
                EXPECT_EQ(later.IFlags.toStdString(), first.IFlags.toStdString());
                EXPECT_EQ(later.OFlags.toStdString(), first.OFlags.toStdString());
                EXPECT_EQ(later.LFlags.toStdString(), first.LFlags.toStdString());
            }
        }
    }
}

// A lock file stands while the process it names has the port open (a terminal program, Qt
// SerialPort in another process): the port is then refused before anything of its line is
// touched. Anyone may write in /run/lock: a lock file that names a process gone, or a live one
// that does not have the port open, is taken away and the port opened, even one in Qt's own
// form that Qt SerialPort would believe; one that is no lock file at all is refused.
TEST_F(ComPortTest, ALockFileStandsOnlyWhileTheProcessItNamesHasThePortOpen) {
    const QString lockFile = QStringLiteral("/var/lock/LCK..") +
                             Pty.Path().mid(QStringLiteral("/dev/").size()).replace('/', '_');
    const auto uucp = [](qint64 Pid) { return QByteArray::number(Pid).rightJustified(10) + '\n'; };
    // Started with no descriptor of the test's but their standard ones.
    const auto closeOthers = [] { ::close_range(3, ~0u, 0); };
    // Has the port open, as a terminal program would, without locking it.
    TLiveProgram holder(QStringLiteral("sleep"), {"60"},
                        {.StandardInput = Pty.Path(), .ChildSetUp = closeOthers});
    // Alive, and has nothing to do with the port.
    TLiveProgram bystander(QStringLiteral("sleep"), {"60"}, {.ChildSetUp = closeOthers});
    ASSERT_TRUE(holder.Running() && bystander.Running());
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const struct {
        const char* Name;
        QByteArray Contents;
        bool Opens;
    } rows[] = {
        {.Name = "the process it names has the port open",
         .Contents = uucp(holder.Pid()),
         .Opens = false},
        {.Name = "in Qt's form, naming a live process that does not have the port open",
         .Contents = QByteArray::number(bystander.Pid()) + "\nsleep\n" +
                     QSysInfo::machineHostName().toUtf8() + '\n',
         .Opens = true},
        {.Name = "naming a process that is gone", .Contents = uucp(gone), .Opens = true},
        {.Name = "naming this process",
         .Contents = uucp(QCoreApplication::applicationPid()),
         .Opens = true},
        {.Name = "no lock file: no process number",
         .Contents = "serial port in use\n",
         .Opens = false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QFile lock(lockFile);
        if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            GTEST_SKIP() << "cannot write " << lockFile.toStdString();
        }
        lock.write(row.Contents);
        lock.close();
        const int speedBefore = LineSpeed(Pty.Slave());
        const tcflag_t localModesBefore = SlaveSettings().c_lflag;
        if (row.Opens) {
            Connect();
            SendAndReceive("past a lock file that does not stand");
            Com.SetConnected(false);
            EXPECT_FALSE(QFile::exists(lockFile)) << "Qt's own lock went with the port";
        } else {
            try {
                Com.SetConnected(true);
                ADD_FAILURE() << "open succeeded while the lock file stood";
            } catch (const EComPortExt& Error) {
                EXPECT_EQ(Error.what(), UnableToOpen(Pty.Path()));
            }
            EXPECT_EQ(LineSpeed(Pty.Slave()), speedBefore);
            EXPECT_EQ(SlaveSettings().c_lflag, localModesBefore);
            EXPECT_TRUE(QFile::exists(lockFile)) << "a lock file that stands is left alone";
        }
        QFile::remove(lockFile);
    }
}

// A lock file that names another user's process, whose descriptors may not be looked at, is
// believed, as it always was: pid 1 is root's.
TEST_F(ComPortTest, ALockFileOfAnotherUsersProcessIsBelieved) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may look at every process's descriptors";
    }
    const QString lockFile = QStringLiteral("/var/lock/LCK..") +
                             Pty.Path().mid(QStringLiteral("/dev/").size()).replace('/', '_');
    QFile lock(lockFile);
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        GTEST_SKIP() << "cannot write " << lockFile.toStdString();
    }
    lock.write("         1\n");
    lock.close();
    EXPECT_THROW(Com.SetConnected(true), EComPortExt);
    EXPECT_TRUE(QFile::exists(lockFile));
    QFile::remove(lockFile);
}

TEST_F(ComPortTest, AHeldPortCannotBeOpenedFromAnotherProcess) {
    Connect();
    const TLiveProgram::TEnd probe =
        TLiveProgram::Run(QStringLiteral(SERIAL_OPEN_PROBE), {"try", Pty.Path()});
    EXPECT_EQ(probe.Exit, 1);
    EXPECT_EQ(probe.Output, UnableToOpen(Pty.Path()) + "\n");
    ASSERT_NO_THROW(Com.SetConnected(false));

    // Holds the port until its input ends.
    TLiveProgram holder(QStringLiteral(SERIAL_OPEN_PROBE), {"hold", Pty.Path()},
                        {.StandardInput = {}});
    ASSERT_EQ(holder.FirstLine(), QStringLiteral("opened")) << holder.Errors().toStdString();
    try {
        Com.SetConnected(true);
        ADD_FAILURE() << "open succeeded while another process held the port";
    } catch (const EComPortExt& Error) {
        EXPECT_EQ(Error.what(), UnableToOpen(Pty.Path()));
    }
    EXPECT_FALSE(Com.Connected());
    holder.CloseInput();
    ASSERT_EQ(holder.Finish(), 0);
    Connect();
    SendAndReceive("after the other process");
}

TEST_F(ComPortTest, ALostDeviceIsReportedOnceAndThePortCloses) {
    int lost = 0;
    bool connectedWhenLost = true;
    Com.OnDeviceLost = [&](QObject* Sender) {
        EXPECT_EQ(Sender, &Com);
        ++lost;
        connectedWhenLost = Com.Connected();
    };
    Connect();
    SendAndReceive("before the loss");
    Pty.CloseMaster();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost > 0; }, WaitMs));
    EXPECT_FALSE(connectedWhenLost);
    EXPECT_FALSE(Com.Connected());
    EXPECT_EQ(TSerialTestApplication::TakeReportedFailures(),
              QStringList{QStringLiteral("COM Port Error: Device lost on ") + Pty.Path()});

    // A second of event loop: no further report and no busy loop on the dead descriptor
    // (left open, it keeps the process at full load).
    const double cpuBefore = ProcessCpuSeconds();
    QTest::qWait(1000);
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.3);
    EXPECT_EQ(lost, 1);

    TPseudoTerminal replacement;
    ASSERT_TRUE(replacement.IsOpen());
    Com.Port = replacement.Path();
    Connect();
    ASSERT_TRUE(replacement.Write("device back"));
    ASSERT_TRUE(WaitReceived(15 + 11));
    EXPECT_EQ(Received, QByteArray("before the lossdevice back"));
}

// A read that the terminal refuses (EIO, which Qt SerialPort reports as a resource error;
// here the port is read from the background of the session it controls) is the loss of the
// device too: the port is closed and the loss reported, in that process.
TEST_F(ComPortTest, AReadTheTerminalRefusesIsTheLossOfTheDevice) {
    TLiveProgram reader(QStringLiteral(SERIAL_OPEN_PROBE), {"background", Pty.Path()});
    ASSERT_EQ(reader.FirstLine(), QStringLiteral("opened")) << reader.Errors().toStdString();
    ASSERT_TRUE(Pty.Write("refused"));
    EXPECT_EQ(reader.Finish(), 0);
    EXPECT_EQ(reader.Output(), QByteArray("opened\ndevice lost\n"));
    EXPECT_EQ(reader.Errors().toStdString(),
              "COM Port Error: Device lost on " + Pty.Path().toStdString() + "\n");
}

struct TLineRow {
    const char* Name;
    std::function<void(TComPort&)> Change;
    int Speed;
    tcflag_t CFlags; // of CSTOPB, CRTSCTS
    tcflag_t IFlags; // of IXON, IXOFF
};

void PrintTo(const TLineRow& Row, std::ostream* Out) {
    *Out << Row.Name;
}

class ComPortLineTest : public ComPortTest, public testing::WithParamInterface<TLineRow> {};

TEST_P(ComPortLineTest, TheLineGetsTheHeldSettings) {
    GetParam().Change(Com);
    Connect();
    const termios settings = SlaveSettings();
    EXPECT_EQ(LineSpeed(Pty.Slave()), GetParam().Speed);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CMSPAR), 0u);
    EXPECT_EQ(settings.c_cflag & (CSTOPB | CRTSCTS), GetParam().CFlags);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | IXANY), GetParam().IFlags);
    // Raw: nothing edits, ends, echoes or checks the input.
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK | IGNBRK), 0u);
    EXPECT_EQ(settings.c_cc[VSTART], 0x11);
    EXPECT_EQ(settings.c_cc[VSTOP], 0x13);
    EXPECT_EQ(settings.c_cc[VMIN], 0);
    EXPECT_EQ(settings.c_cc[VTIME], 0);
    // Under XON/XOFF output flow the line takes those two characters for itself.
    SendAndReceive((GetParam().IFlags & IXON) != 0 ? QByteArray("plain text") : EveryByteValue());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ComPortLineTest,
    testing::Values(
        TLineRow{"WindowSettings", [](TComPort&) {}, 19200, 0, 0},
        TLineRow{"TwoStopBits", [](TComPort& Com) { Com.StopBits = sbTwoStopBits; }, 19200, CSTOPB,
                 0},
        TLineRow{"CtsOutputFlow", [](TComPort& Com) { Com.FlowControl.OutCTSFlow = true; }, 19200,
                 CRTSCTS, 0},
        TLineRow{"RtsHandshake", [](TComPort& Com) { Com.FlowControl.ControlRTS = rtsHandshake; },
                 19200, CRTSCTS, 0},
        TLineRow{"RtsAndDtrEnabled",
                 [](TComPort& Com) {
                     Com.FlowControl.ControlRTS = rtsEnable;
                     Com.FlowControl.ControlDTR = dtrEnable;
                 },
                 19200, 0, 0},
        TLineRow{"XonXoffOut", [](TComPort& Com) { Com.FlowControl.XonXoffOut = true; }, 19200, 0,
                 IXON},
        TLineRow{"XonXoffIn", [](TComPort& Com) { Com.FlowControl.XonXoffIn = true; }, 19200, 0,
                 IXOFF},
        TLineRow{"Rate115200", [](TComPort& Com) { Com.BaudRate = br115200; }, 115200, 0, 0},
        TLineRow{"RateWithoutTermiosConstant", [](TComPort& Com) { Com.BaudRate = br56000; }, 56000,
                 0, 0},
        TLineRow{"CustomRate",
                 [](TComPort& Com) {
                     Com.BaudRate = brCustom;
                     Com.CustomBaudRate = 31250;
                 },
                 31250, 0, 0}),
    [](const testing::TestParamInfo<TLineRow>& Info) { return std::string(Info.param.Name); });

TEST_F(ComPortTest, ALineSettingTheDriverRefusesFailsTheOpen) {
    const struct {
        const char* Row;
        std::function<void(TComPort&)> Change;
    } rows[] = {
        {"1.5 stop bits", [](TComPort& Port) { Port.StopBits = sbOne5StopBits; }},
        {"RTS toggling", [](TComPort& Port) { Port.FlowControl.ControlRTS = rtsToggle; }},
        {"DTR handshake", [](TComPort& Port) { Port.FlowControl.ControlDTR = dtrHandshake; }},
        {"DSR output flow", [](TComPort& Port) { Port.FlowControl.OutDSRFlow = true; }},
        // A pseudo-terminal has no parity and always 8 data bits.
        {"even parity", [](TComPort& Port) { Port.Parity.Bits = prEven; }},
        {"7 data bits", [](TComPort& Port) { Port.DataBits = dbSeven; }},
        {"no rate", [](TComPort& Port) {
             Port.BaudRate = brCustom;
             Port.CustomBaudRate = 0;
         }}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Row);
        TComPort refused;
        ApplyWindowSettings(refused);
        refused.Port = Pty.Path();
        row.Change(refused);
        try {
            refused.SetConnected(true);
            ADD_FAILURE() << "open succeeded";
        } catch (const EComPortExt& Error) {
            EXPECT_EQ(Error.what(), "COM Port Error: SetCommState function failed on " +
                                        Pty.Path().toStdString());
        }
        EXPECT_FALSE(refused.Connected());
    }
    // Nothing of the failed opens holds the port.
    Connect();
    SendAndReceive("opens after the failures");
}

TEST_F(ComPortTest, AnAbsentDeviceCannotBeOpened) {
    for (const QString& name : {QStringLiteral("/dev/rxp4417-no-such-port"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        Com.Port = name;
        try {
            Com.SetConnected(true);
            ADD_FAILURE() << "open succeeded";
        } catch (const EComPortExt& Error) {
            EXPECT_EQ(Error.what(), UnableToOpen(name));
        }
        EXPECT_FALSE(Com.Connected());
    }
}

TEST(ComPortListTest, PortsAreSortedWithoutRegardToCaseAndDuplicatesStay) {
    TComPort com;
    com.SetPortLister([] {
        return QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS1",
                           "/dev/ttyusb1", "/dev/ttyUSB2",  "/dev/ttyACM0"};
    });
    QStringList list{"stale entry"};
    ASSERT_NO_THROW(com.EnumComPorts(list));
    EXPECT_EQ(list, (QStringList{"/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyusb1", "/dev/ttyUSB10",
                                 "/dev/ttyUSB2", "/dev/ttyUSB2"}));
}

TEST(ComPortListTest, AFailedListingLeavesTheListAlone) {
    TComPort com;
    com.SetPortLister([]() -> QStringList { throw std::runtime_error("Registry error"); });
    QStringList list{"/dev/ttyUSB0"};
    try {
        com.EnumComPorts(list);
        ADD_FAILURE() << "listing succeeded";
    } catch (const EComPortExt& Error) {
        EXPECT_STREQ(Error.what(), "COM Port Error: Registry error on EnumComPorts");
    }
    EXPECT_EQ(list, QStringList{"/dev/ttyUSB0"});
}

TEST(ComPortSettingsFileTest, TheComponentsNameIsTheSection) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("monitor.ini"));
    TComPort written;
    written.Name = QStringLiteral("Link");
    written.Port = QStringLiteral("/dev/ttyUSB3");
    written.BaudRate = br19200;
    written.WriteSettingsFile(file);

    TComPort other;
    other.Name = QStringLiteral("Other");
    other.ReadSettingsFile(file);
    EXPECT_EQ(other.Port, QStringLiteral("COM1"));
    TComPort read;
    read.Name = QStringLiteral("link");
    read.ReadSettingsFile(file);
    EXPECT_EQ(read.Port, QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(read.BaudRate, br19200);
}

} // namespace
