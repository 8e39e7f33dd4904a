#include "ComPort.h"

#include "ComPortErrors.h"
#include "FailureHandler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSerialPortInfo>

#include <algorithm>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString UnableToOpen = QStringLiteral("Unable to open com port");
const QString LineSettingsRefused = QStringLiteral("SetCommState function failed");
const QString DeviceLost = QStringLiteral("Device lost");
const QString PortListOperation = QStringLiteral("EnumComPorts");

QEvent::Type RxCharEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type DeviceLostEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The same rule Qt SerialPort applies: a name that is not a path names a device in /dev.
// Both the device lock and the port are given the result, so they open the same file.
QString DevicePath(const QString& Port) {
    if (Port.startsWith(QLatin1Char('/')) || Port.startsWith(QLatin1String("./")) ||
        Port.startsWith(QLatin1String("../"))) {
        return Port;
    }
    return QStringLiteral("/dev/") + Port;
}

tcflag_t DataBitsFlag(TDataBits Bits) {
    switch (Bits) {
    case dbFive:
        return CS5;
    case dbSix:
        return CS6;
    case dbSeven:
        return CS7;
    case dbEight:
        break;
    }
    return CS8;
}

tcflag_t ParityFlags(TParityBits Bits) {
    switch (Bits) {
    case prOdd:
        return PARENB | PARODD;
    case prEven:
        return PARENB;
    case prMark:
        return PARENB | CMSPAR | PARODD;
    case prSpace:
        return PARENB | CMSPAR;
    case prNone:
        break;
    }
    return 0;
}

// The flags this component decides; the rest of the termios is left as the port set it.
constexpr tcflag_t ControlledCFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
constexpr tcflag_t ControlledIFlags = IXON | IXOFF | IXANY | INPCK;
constexpr tcflag_t ControlledLFlags = ICANON | ECHO | ISIG | IEXTEN;

} // namespace

TComPort::TComPort(QObject* Owner) : QObject(Owner), FPortLister(&TComPort::SystemPorts) {
    connect(&FPort, &QSerialPort::readyRead, this,
            [this] { CatchAtQtBoundary([this] { PortReadyRead(); }); });
    connect(&FPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError Error) {
        CatchAtQtBoundary([this, Error] { PortErrorOccurred(Error); });
    });
}

TComPort::~TComPort() {
    Close();
}

bool TComPort::Connected() const {
    return FPort.isOpen();
}

void TComPort::SetConnected(bool Value) {
    if (Value == Connected()) {
        return;
    }
    if (Value) {
        Open();
    } else {
        Close();
    }
}

void TComPort::Open() {
    if (Port.isEmpty()) {
        throw EComPortExt(UnableToOpen, Port);
    }
    const QString path = DevicePath(Port);
    // The lock is taken on a descriptor of our own before the port is opened: a port that
    // turns out to be held is then never touched, whereas opening and closing it again
    // would reset its line settings and clear its holder's exclusive mode.
    FLockHandle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FLockHandle < 0 || ::flock(FLockHandle, LOCK_EX | LOCK_NB) != 0) {
        ReleaseDeviceLock();
        throw EComPortExt(UnableToOpen, Port);
    }
    FPort.setPortName(path);
    if (!FPort.open(QIODevice::ReadWrite)) {
        ReleaseDeviceLock();
        throw EComPortExt(UnableToOpen, Port);
    }
    if (!ApplyLineSettings()) {
        Close();
        throw EComPortExt(LineSettingsRefused, Port);
    }
}

void TComPort::Close() {
    if (FPort.isOpen()) {
        // Drops both Qt's buffer and the driver's input queue, so that nothing received
        // before the close is delivered after the next open.
        FPort.clear(QSerialPort::Input);
        FPort.close();
    }
    ReleaseDeviceLock();
    // After the port itself: clearing a vanished device reports an error, which posts.
    QCoreApplication::removePostedEvents(this, RxCharEventType());
    QCoreApplication::removePostedEvents(this, DeviceLostEventType());
    FRxPosted = false;
    FRxDeferred = false;
    FDeviceLostPosted = false;
}

void TComPort::ReleaseDeviceLock() {
    if (FLockHandle >= 0) {
        ::close(FLockHandle);
        FLockHandle = -1;
    }
}

bool TComPort::ApplyLineSettings() {
    // Linux has no 1.5 stop bits, no RTS toggling around transmission, no DTR handshake
    // and no DSR output flow control.
    if (StopBits == sbOne5StopBits || FlowControl.ControlRTS == rtsToggle ||
        FlowControl.ControlDTR == dtrHandshake || FlowControl.OutDSRFlow) {
        return false;
    }
    const int handle = FPort.handle();
    termios wanted{};
    if (::tcgetattr(handle, &wanted) != 0) {
        return false;
    }
    // Raw: no byte ends or edits the input, NUL bytes stay, parity errors are not tested.
    ::cfmakeraw(&wanted);
    wanted.c_cflag |= CLOCAL | CREAD;
    wanted.c_cflag &= ~ControlledCFlags;
    wanted.c_cflag |= DataBitsFlag(DataBits) | ParityFlags(Parity.Bits);
    if (StopBits == sbTwoStopBits) {
        wanted.c_cflag |= CSTOPB;
    }
    // One flag covers both directions of the RTS/CTS handshake.
    if (FlowControl.OutCTSFlow || FlowControl.ControlRTS == rtsHandshake) {
        wanted.c_cflag |= CRTSCTS;
    }
    wanted.c_iflag &= ~ControlledIFlags;
    if (FlowControl.XonXoffOut) {
        wanted.c_iflag |= IXON;
    }
    if (FlowControl.XonXoffIn) {
        wanted.c_iflag |= IXOFF;
    }
    wanted.c_cc[VSTART] = FlowControl.XonChar;
    wanted.c_cc[VSTOP] = FlowControl.XoffChar;
    // Every read returns at once with what has arrived.
    wanted.c_cc[VMIN] = 0;
    wanted.c_cc[VTIME] = 0;
    if (::tcsetattr(handle, TCSANOW, &wanted) != 0) {
        return false;
    }
    // tcsetattr succeeds when the driver took any part of the request; a driver that
    // cannot do a setting (a pseudo-terminal has no parity, for one) silently keeps its
    // own, which only reading the settings back reveals.
    termios applied{};
    if (::tcgetattr(handle, &applied) != 0 ||
        (applied.c_cflag & ControlledCFlags) != (wanted.c_cflag & ControlledCFlags) ||
        (applied.c_iflag & ControlledIFlags) != (wanted.c_iflag & ControlledIFlags) ||
        (applied.c_lflag & ControlledLFlags) != (wanted.c_lflag & ControlledLFlags) ||
        applied.c_cc[VSTART] != wanted.c_cc[VSTART] || applied.c_cc[VSTOP] != wanted.c_cc[VSTOP]) {
        return false;
    }
    // Qt SerialPort sets rates that have no termios constant (56000, 128000...) as well.
    if (!FPort.setBaudRate(BaudRateValue(BaudRate, CustomBaudRate))) {
        return false;
    }
    return ApplyModemLines();
}

bool TComPort::ApplyModemLines() {
    // A pseudo-terminal has no modem lines and refuses them as unsupported; there is
    // nothing to hold inactive then, so that is no reason to refuse the port.
    const auto accepted = [this](bool Done) {
        const bool ok = Done || FPort.error() == QSerialPort::UnsupportedOperationError;
        FPort.clearError();
        return ok;
    };
    if (!accepted(FPort.setDataTerminalReady(FlowControl.ControlDTR == dtrEnable))) {
        return false;
    }
    // Under the handshake the driver drives RTS itself.
    if (FlowControl.ControlRTS == rtsHandshake) {
        return true;
    }
    return accepted(FPort.setRequestToSend(FlowControl.ControlRTS == rtsEnable));
}

int TComPort::ReadBytes(void* Target, int Count) {
    if (Target == nullptr || Count <= 0 || !FPort.isOpen()) {
        return 0;
    }
    // Takes from what the port has already read; QSerialPort's read never waits.
    const qint64 copied = FPort.read(static_cast<char*>(Target), Count);
    return copied > 0 ? static_cast<int>(copied) : 0;
}

void TComPort::PortReadyRead() {
    PostRxChar();
}

void TComPort::PortErrorOccurred(QSerialPort::SerialPortError Error) {
    // A vanished device keeps the descriptor readable and fails every read, about a
    // million times in three seconds on a pseudo-terminal whose master closed, while the
    // port stays open. The first such error is taken as the loss; the port is closed from
    // the dispatch, after any bytes already announced.
    if ((Error != QSerialPort::ReadError && Error != QSerialPort::ResourceError) ||
        !FPort.isOpen() || FDeviceLostPosted) {
        return;
    }
    FDeviceLostPosted = true;
    QCoreApplication::postEvent(this, new QEvent(DeviceLostEventType()));
}

void TComPort::PostRxChar() {
    if (FRxPosted || !FPort.isOpen()) {
        return;
    }
    FRxPosted = true;
    QCoreApplication::postEvent(this, new QEvent(RxCharEventType()));
}

bool TComPort::event(QEvent* Event) {
    if (Event->type() == RxCharEventType()) {
        CatchAtQtBoundary([this] { DispatchRxChar(); });
        return true;
    }
    if (Event->type() == DeviceLostEventType()) {
        CatchAtQtBoundary([this] { DispatchDeviceLost(); });
        return true;
    }
    return QObject::event(Event);
}

void TComPort::DispatchRxChar() {
    FRxPosted = false;
    if (!FPort.isOpen()) {
        return;
    }
    // A handler that runs an event loop of its own must not be entered again from it;
    // the bytes that arrive meanwhile are announced once it has returned.
    if (FInRxChar) {
        FRxDeferred = true;
        return;
    }
    const qint64 waiting = FPort.bytesAvailable();
    if (waiting <= 0 || !Events.testFlag(evRxChar) || !OnRxChar) {
        return;
    }
    const int count = static_cast<int>(std::min<qint64>(waiting, std::numeric_limits<int>::max()));
    FInRxChar = true;
    // A failing handler is reported here, so the component stays ready: the bytes it left
    // unread are announced again with the next ones.
    CatchAtQtBoundary([this, count] { OnRxChar(this, count); });
    FInRxChar = false;
    if (FRxDeferred) {
        FRxDeferred = false;
        PostRxChar();
    }
}

void TComPort::DispatchDeviceLost() {
    if (!FPort.isOpen()) {
        return;
    }
    Close();
    if (OnDeviceLost) {
        OnDeviceLost(this);
    }
    ReportFailure(EComPortExt(DeviceLost, Port));
}

void TComPort::EnumComPorts(QStringList& List) const {
    QStringList ports;
    try {
        ports = FPortLister();
    } catch (const EComPortExt&) {
        throw;
    } catch (const std::exception& Error) {
        throw EComPortExt(QString::fromUtf8(Error.what()), PortListOperation);
    }
    std::stable_sort(ports.begin(), ports.end(), [](const QString& Left, const QString& Right) {
        return QString::compare(Left, Right, Qt::CaseInsensitive) < 0;
    });
    List = std::move(ports);
}

void TComPort::SetPortLister(TPortLister Lister) {
    FPortLister = Lister ? std::move(Lister) : TPortLister(&TComPort::SystemPorts);
}

QStringList TComPort::SystemPorts() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.append(info.systemLocation());
    }
    return ports;
}

void TComPort::WriteSettingsFile(const QString& FileName) const {
    TComPortSettings::WriteSettingsFile(Name, FileName);
}

void TComPort::ReadSettingsFile(const QString& FileName) {
    TComPortSettings::ReadSettingsFile(Name, FileName);
}
