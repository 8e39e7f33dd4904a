#include "WindowFixture.h"

#include "Button.h"
#include "ComPort.h"
#include "LineSpeed.h"
#include "ProgramStop.h"
#include "PseudoTerminal.h"
#include "SettingsPath.h"
#include "StopSignals.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <utility>

#include <csignal>
#include <pthread.h>
#include <termios.h>
#include <time.h>

namespace {

constexpr int WaitMs = 5000;

double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class SerialLink : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(Pty.IsOpen());
        Ports = {Pty.Path()};
    }

    void Click() { QTest::mouseClick(Form->btnConnect, Qt::LeftButton); }

    TPseudoTerminal Pty;
};

} // namespace

TEST_F(SerialLink, ConnectShowsTheLiveFramesWithTheWindowsLineSettings) {
    CreateWindow();
    Form->show();
    EXPECT_EQ(Form->cbPort->currentText(), Pty.Path());
    Click();
    ASSERT_TRUE(Boxes.empty()) << Boxes[0].Text.toStdString();
    EXPECT_EQ(Form->btnConnect->text(), QStringLiteral("Отключиться"));
    EXPECT_EQ(Form->btnConnect->Tag, 1);

    // The first connect writes the settings file from scratch.
    EXPECT_EQ(FileBytes(ConfigFileName),
              "[ComPort]\nPort=" + Pty.Path().toUtf8() +
                  "\nBaudRate=19200\nStopBits=1\nDataBits=8\nParity=None\nFlowControl=None\n");

    termios line{};
    ASSERT_EQ(::tcgetattr(Pty.Slave(), &line), 0);
    EXPECT_EQ(LineSpeed(Pty.Slave()), 19200);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(line.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(line.c_iflag & (IXON | IXOFF));
    EXPECT_FALSE(line.c_lflag & (ICANON | ECHO));

    ASSERT_TRUE(Pty.Write(FrameAt(10, 20, 30)));
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(10, 20, 30)));

    // A frame in many small writes is joined the same.
    const QByteArray frame = FrameAt(11, 22, 33);
    for (qsizetype at = 0; at < frame.size(); at += 7) {
        ASSERT_TRUE(Pty.Write(frame.mid(at, 7)));
        QTest::qWait(1);
    }
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(11, 22, 33)));
    Form->Timer1Timer(Form->Timer1);
    EXPECT_EQ(Form->edByteCount->text(), QStringLiteral("160"));
    EXPECT_EQ(Form->edPacketCount->text(), QStringLiteral("2"));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SerialLink, DisconnectDropsUnreadBytesAndAReconnectCompletesThePartialFrame) {
    CreateWindow();
    Form->show();
    Click();
    ASSERT_EQ(Form->btnConnect->Tag, 1);
    const QByteArray frame = FrameAt(1, 2, 3);
    ASSERT_TRUE(Pty.Write(frame.left(30)));
    ASSERT_TRUE(Becomes([&] { return Form->Assembler().BufPos(); }, 30));

    // Bytes that arrive but are not read before the disconnect are lost; had
    // they reached the assembler, they would spoil the partial frame.
    ASSERT_TRUE(Pty.Write(QByteArray(10, '\x55')));
    ASSERT_TRUE(Pty.WaitQueued(10));
    Form->btnConnectClick(Form->btnConnect);
    EXPECT_EQ(Form->btnConnect->text(), QStringLiteral("Подключиться"));
    EXPECT_EQ(Form->btnConnect->Tag, 0);
    QTest::qWait(50);
    EXPECT_EQ(Form->Assembler().ByteCount(), 30);

    // The reconnect rewrites the settings file and picks up where the frame stopped.
    ASSERT_TRUE(QFile::remove(ConfigFileName));
    Click();
    ASSERT_EQ(Form->btnConnect->Tag, 1);
    EXPECT_TRUE(QFile::exists(ConfigFileName));
    ASSERT_TRUE(Pty.Write(frame.mid(30)));
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(1, 2, 3)));
    EXPECT_EQ(Form->Assembler().ByteCount(), 80);
    EXPECT_EQ(Form->Assembler().PacketCount(), 1);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SerialLink, APortHeldElsewhereFailsAndTheFileAlreadyNamesIt) {
    TComPort holder;
    holder.Port = Pty.Path();
    holder.SetConnected(true);
    CreateWindow();
    Form->show();
    Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "COM Port Error: Unable to open com port on " + Pty.Path() + ".");
    EXPECT_EQ(Form->btnConnect->text(), QStringLiteral("Подключиться"));
    EXPECT_EQ(Form->btnConnect->Tag, 0);
    EXPECT_TRUE(FileBytes(ConfigFileName).contains("Port=" + Pty.Path().toUtf8() + "\n"));

    holder.SetConnected(false);
    Click();
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Form->btnConnect->Tag, 1);
}

TEST_F(SerialLink, ALineSettingTheDriverRefusesLeavesThePortClosed) {
    ASSERT_TRUE(PutSettingsFile(
        ("[ComPort]\nPort=" + Pty.Path().toUtf8() + "\nStopBits=1.5\n").constData()));
    CreateWindow();
    Form->show();
    Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "COM Port Error: SetCommState function failed on " + Pty.Path() + ".");
    EXPECT_EQ(Form->btnConnect->Tag, 0);
    EXPECT_FALSE(Form->FComPort->Connected());
    EXPECT_TRUE(FileBytes(ConfigFileName).contains("StopBits=1.5\n"));
    // Nothing holds the port afterwards.
    TComPort next;
    next.Port = Pty.Path();
    EXPECT_NO_THROW(next.SetConnected(true));
}

TEST_F(SerialLink, AVanishedDeviceShowsOneBoxAndLeavesTheLinkReadyToReconnect) {
    CreateWindow();
    Form->show();
    Click();
    ASSERT_EQ(Form->btnConnect->Tag, 1);
    ASSERT_TRUE(Pty.Write(FrameAt(5, 6, 7)));
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(5, 6, 7)));

    Pty.CloseMaster();
    ASSERT_TRUE(Becomes([&] { return Boxes.size(); }, 1u));
    EXPECT_TRUE(Boxes[0].Text.contains(Pty.Path())) << Boxes[0].Text.toStdString();
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(Form->btnConnect->text(), QStringLiteral("Подключиться"));
    EXPECT_EQ(Form->btnConnect->Tag, 0);
    // The last frame's texts stay.
    EXPECT_EQ(Form->edTime->text(), TimeText(5, 6, 7));

    // Quiet afterwards: no further box, and the process is idle, not spinning on the error.
    const double cpuBefore = ProcessCpuSeconds();
    QTest::qWait(1000);
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.3);
    EXPECT_EQ(Boxes.size(), 1u);

    // The device is back (as a new pseudo-terminal): connecting works again.
    TPseudoTerminal back;
    ASSERT_TRUE(back.IsOpen());
    if (Form->cbPort->findText(back.Path()) < 0) {
        Form->cbPort->addItem(back.Path());
    }
    Form->cbPort->setCurrentIndex(Form->cbPort->findText(back.Path()));
    Click();
    ASSERT_EQ(Boxes.size(), 1u) << Boxes.back().Text.toStdString();
    EXPECT_EQ(Form->btnConnect->Tag, 1);
    ASSERT_TRUE(back.Write(FrameAt(8, 9, 10)));
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(8, 9, 10)));
}

TEST_F(SerialLink, AFailureOnTheReceivePathIsShownAndLaterFramesStillArrive) {
    CreateWindow();
    Form->show();
    Click();
    ASSERT_EQ(Form->btnConnect->Tag, 1);
    const TRxCharEvent receive = Form->FComPort->OnRxChar;
    bool failed = false;
    Form->FComPort->OnRxChar = [&](QObject* Sender, int Count) {
        receive(Sender, Count);
        if (!failed) {
            failed = true;
            throw std::runtime_error("receive failed");
        }
    };
    ASSERT_TRUE(Pty.Write(FrameAt(3, 4, 5)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Boxes.empty(); }, WaitMs));
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("receive failed."));
    EXPECT_EQ(Form->edTime->text(), TimeText(3, 4, 5));

    ASSERT_TRUE(Pty.Write(FrameAt(4, 5, 6)));
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(4, 5, 6)));
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Form->btnConnect->Tag, 1);
}

// The keyboard starts at the port list, Tab goes on to the button, and Enter or Space on the
// focused button press it.
TEST_F(SerialLink, TheKeyboardStartsAtThePortListAndPressesTheButton) {
    CreateWindow();
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    EXPECT_EQ(QApplication::focusWidget(), Form->cbPort);

    QTest::keyClick(Form->cbPort, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Form->btnConnect) << "one Tab from the port list";
    QTest::keyClick(Form->btnConnect, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Form->cbPort) << "and back";
    QTest::keyClick(Form->cbPort, Qt::Key_Tab);

    const std::pair<const char*, Qt::Key> presses[] = {{"Return", Qt::Key_Return},
                                                       {"Space", Qt::Key_Space},
                                                       {"keypad Enter", Qt::Key_Enter},
                                                       {"Space again", Qt::Key_Space}};
    int expectedTag = 0;
    for (const auto& [name, key] : presses) {
        SCOPED_TRACE(name);
        QTest::keyClick(Form->btnConnect, key);
        expectedTag = 1 - expectedTag;
        EXPECT_EQ(Form->btnConnect->Tag, expectedTag) << "the press connects or disconnects";
        EXPECT_EQ(Form->FComPort->Connected(), expectedTag == 1);
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SerialLink, ClosingTheWindowWhileConnectedClosesThePortWithoutWritingTheFile) {
    CreateWindow();
    Form->show();
    Click();
    ASSERT_EQ(Form->btnConnect->Tag, 1);
    ASSERT_TRUE(QFile::remove(ConfigFileName));
    Form.reset();
    EXPECT_FALSE(QFile::exists(ConfigFileName));
    TComPort next;
    next.Port = Pty.Path();
    EXPECT_NO_THROW(next.SetConnected(true));
}

// Port lists and stored settings; the names are never opened unless a row says so.
namespace {

// The lock file Qt SerialPort keeps while it has Port open, in the first of its lock folders
// that it may write: /var/lock/LCK..pts_3 for /dev/pts/3. Empty when there is none.
QString QtLockFile(const QString& Port) {
    const QString name = QStringLiteral("LCK..") + QString(Port).remove(0, 5).replace('/', '_');
    for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                               "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
        const QString path = QLatin1String(folder) + QLatin1Char('/') + name;
        if (QFile::exists(path)) {
            return path;
        }
    }
    return {};
}

} // namespace

TEST_F(SerialLink, AStopSignalWhileConnectedQuitsAndClosesThePortWithItsLockFile) {
    // As at start-up, the stop signals are blocked before they come; they are sent to this
    // thread, so no other thread of the test program is touched.
    sigset_t stopSet;
    sigemptyset(&stopSet);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&stopSet, signal);
    }
    sigset_t previousMask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &stopSet, &previousMask), 0);
    for (const auto& [name, signal] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGHUP", SIGHUP},
                                       std::pair{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(name);
        CreateWindow();
        Form->show();
        Click();
        ASSERT_EQ(Form->btnConnect->Tag, 1);
        const QString lockFile = QtLockFile(Pty.Path());
        ASSERT_FALSE(lockFile.isEmpty()) << "Qt SerialPort holds a lock file for the open port";

        // What start-up sets up, then the event loop until the signal has quit it.
        TProgramStop stop;
        const TStopSignals stopSignals([&stop] { stop.Request(); });
        QTimer::singleShot(WaitMs, [] { QCoreApplication::exit(1); });
        ASSERT_EQ(pthread_kill(pthread_self(), signal), 0);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "quit by the signal, not by the time limit";
        // The window goes as start-up ends.
        Form.reset();
        EXPECT_FALSE(QFile::exists(lockFile));
        TComPort next;
        next.Port = Pty.Path();
        EXPECT_NO_THROW(next.SetConnected(true)) << "the port was closed";
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

TEST_F(WindowFixture, PortChoiceFollowsTheSettingsFile) {
    const struct {
        const char* Name;
        const char* File; // nullptr: no settings file
        QStringList Listed;
        const char* Selected;
        const char* Held; // the component's port: the stored spelling until the next connect
    } rows[] = {
        {"no file: the first port",
         nullptr,
         {"/dev/ttyUSB1", "/dev/ttyS4"},
         "/dev/ttyS4",
         "/dev/ttyS4"},
        {"stored name matched without case",
         "[ComPort]\nPort=/DEV/TTYUSB1\n",
         {"/dev/ttyUSB1", "/dev/ttyS4"},
         "/dev/ttyUSB1",
         "/DEV/TTYUSB1"},
        {"stored port absent",
         "[ComPort]\nPort=/dev/ttyUSB7\n",
         {"/dev/ttyUSB1"},
         "/dev/ttyUSB1",
         "/dev/ttyUSB1"},
        {"no section",
         "[Other]\nPort=/dev/ttyUSB1\n",
         {"/dev/ttyS4", "/dev/ttyUSB1"},
         "/dev/ttyS4",
         "/dev/ttyS4"},
        {"sorted without case",
         nullptr,
         {"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0"},
         "/dev/ttyACM0",
         "/dev/ttyACM0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(PutSettingsFile(row.File));
        const QByteArray before = FileBytes(ConfigFileName);
        Ports = row.Listed;
        CreateWindow();
        EXPECT_EQ(Form->cbPort->currentText(), QString::fromUtf8(row.Selected));
        EXPECT_EQ(Form->FComPort->Port, QString::fromUtf8(row.Held));
        EXPECT_EQ(FileBytes(ConfigFileName), before) << "start-up writes nothing";
        EXPECT_EQ(Form->cbBaudrate->count(), 10);
        EXPECT_EQ(Form->cbBaudrate->currentText(), QStringLiteral("19200"));
        EXPECT_TRUE(Boxes.empty());
    }
    Ports = {QStringLiteral("/dev/ttyUSB2"), QStringLiteral("/dev/ttyUSB10"),
             QStringLiteral("/dev/ttyACM0")};
    CreateWindow();
    QStringList shown;
    for (int i = 0; i < Form->cbPort->count(); ++i) {
        shown << Form->cbPort->itemText(i);
    }
    EXPECT_EQ(shown, QStringList({QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyUSB10"),
                                  QStringLiteral("/dev/ttyUSB2")}));
}

TEST_F(WindowFixture, StoredSettingsReachTheFileAtTheNextConnect) {
    ASSERT_TRUE(PutSettingsFile("; kept\n[comport]\nPort=/dev/ttyRXP-none-9\nBaudRate=9600\n"
                                "Parity=Even\nFlowControl=Custom\n"));
    Ports = {QStringLiteral("/dev/ttyRXP-none-9")};
    CreateWindow();
    Form->show();
    EXPECT_EQ(Form->cbBaudrate->currentText(), QStringLiteral("9600"));

    // The device does not exist: the open fails after the file was written.
    QTest::mouseClick(Form->btnConnect, Qt::LeftButton);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text,
              QStringLiteral("COM Port Error: Unable to open com port on /dev/ttyRXP-none-9."));
    EXPECT_EQ(Form->btnConnect->Tag, 0);
    EXPECT_EQ(FileBytes(ConfigFileName),
              "; kept\n[comport]\nPort=/dev/ttyRXP-none-9\nBaudRate=19200\nParity=Even\n"
              "FlowControl=None\nStopBits=1\nDataBits=8\n");
}

TEST_F(WindowFixture, AnUnreadablePortListIsReportedAndStartUpGoesOn) {
    CreateWindowWith([]() -> QStringList { throw std::runtime_error("no serial port map"); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Title, QStringLiteral("Конфигуратор RXP4417"));
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(Boxes[0].Text.startsWith(
        QStringLiteral("Ошибка чтения списка портов: \r\nCOM Port Error: ")))
        << Boxes[0].Text.toStdString();
    EXPECT_TRUE(Boxes[0].Text.endsWith(QStringLiteral(" on EnumComPorts")));
    EXPECT_EQ(Form->cbPort->count(), 0);
    EXPECT_EQ(Form->cbBaudrate->count(), 10);
    EXPECT_EQ(Form->FComPort->Port, QStringLiteral("COM1"));
}
