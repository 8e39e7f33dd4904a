#include "ComPort.h"

#include "ComPortErrors.h"
#include "FailureHandler.h"
#include "PortLockFile.h"
#include "SysfsPorts.h"
#include "TerminalLine.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <algorithm>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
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

// Where Qt SerialPort looks for Port, by its own rule: a name that starts with /, ./ or ../ is
// used as it is, any other names a device in /dev. Not the rule of DevicePath(), which reads a
// port named on a command line and makes it absolute. Both the device lock and the port are
// given the result, so they open the same file.
QString QtSystemLocation(const QString& Port) {
    if (Port.startsWith(QLatin1Char('/')) || Port.startsWith(QLatin1String("./")) ||
        Port.startsWith(QLatin1String("../"))) {
        return Port;
    }
    return QStringLiteral("/dev/") + Port;
}

// What Qt SerialPort is told before it opens the port: the same as the line already has, so
// that the settings it writes at open change nothing. It has no XON/XOFF in one direction
// only; the line is put right after the open where its choice differs.
QSerialPort::DataBits QtDataBits(TDataBits Bits) {
    switch (Bits) {
    case dbFive:
        return QSerialPort::Data5;
    case dbSix:
        return QSerialPort::Data6;
    case dbSeven:
        return QSerialPort::Data7;
    case dbEight:
        break;
    }
    return QSerialPort::Data8;
}

QSerialPort::Parity QtParity(TParityBits Bits) {
    switch (Bits) {
    case prOdd:
        return QSerialPort::OddParity;
    case prEven:
        return QSerialPort::EvenParity;
    case prMark:
        return QSerialPort::MarkParity;
    case prSpace:
        return QSerialPort::SpaceParity;
    case prNone:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl QtFlowControl(const TComFlowControl& Flow) {
    if (Flow.OutCTSFlow || Flow.ControlRTS == rtsHandshake) {
        return QSerialPort::HardwareControl;
    }
    if (Flow.XonXoffOut || Flow.XonXoffIn) {
        return QSerialPort::SoftwareControl;
    }
    return QSerialPort::NoFlowControl;
}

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
    const QString path = QtSystemLocation(Port);
    // The lock is taken on a descriptor of our own before the port is opened: a port that
    // turns out to be held is then never touched, whereas opening and closing it again
    // would reset its line settings and clear its holder's exclusive mode. Another program's
    // hold shows as its lock file (Qt SerialPort's, a terminal program's); the kernel refuses
    // the open itself to anyone but root while a program has the port in exclusive mode.
    FLockHandle =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FLockHandle < 0 || ::flock(FLockHandle, LOCK_EX | LOCK_NB) != 0) {
        ReleaseDeviceLock();
        throw EComPortExt(UnableToOpen, Port);
    }
    // A lock file stands only while the process it names has the port open; one that does not
    // is taken away, as Qt SerialPort would otherwise believe any live process's number.
    const TPortLockFile::TFacts lockFile = TPortLockFile::Inspect(path);
    TPortLockFile::RemoveStale(lockFile);
    if (lockFile.State != TPortLockFile::TState::None &&
        lockFile.State != TPortLockFile::TState::Stale) {
        ReleaseDeviceLock();
        throw EComPortExt(UnableToOpen, Port);
    }
    // Linux has no 1.5 stop bits, no RTS toggling around transmission, no DTR handshake
    // and no DSR output flow control; a rate of 0 would hang the line up.
    const bool possible = StopBits != sbOne5StopBits && FlowControl.ControlRTS != rtsToggle &&
                          FlowControl.ControlDTR != dtrHandshake && !FlowControl.OutDSRFlow &&
                          BaudRateValue(BaudRate, CustomBaudRate) > 0;
    // Every line setting in one request, before Qt SerialPort opens the port: it would set
    // its own defaults first and then the rate by itself.
    FSavedLine = TTerminalLine::Save(FLockHandle);
    if (!possible || !TTerminalLine::Apply(FLockHandle, *this) ||
        !TTerminalLine::Holds(FLockHandle, *this)) {
        TTerminalLine::Restore(FLockHandle, FSavedLine);
        ReleaseDeviceLock();
        throw EComPortExt(LineSettingsRefused, Port);
    }
    FPort.setPortName(path);
    FPort.setBaudRate(BaudRateValue(BaudRate, CustomBaudRate));
    FPort.setDataBits(QtDataBits(DataBits));
    FPort.setParity(QtParity(Parity.Bits));
    FPort.setStopBits(StopBits == sbTwoStopBits ? QSerialPort::TwoStop : QSerialPort::OneStop);
    FPort.setFlowControl(QtFlowControl(FlowControl));
    if (!FPort.open(QIODevice::ReadWrite)) {
        TTerminalLine::Restore(FLockHandle, FSavedLine);
        ReleaseDeviceLock();
        throw EComPortExt(UnableToOpen, Port);
    }
    const bool lineHolds =
        TTerminalLine::Holds(FLockHandle, *this) ||
        (TTerminalLine::Apply(FLockHandle, *this) && TTerminalLine::Holds(FLockHandle, *this));
    if (!lineHolds || !ApplyModemLines()) {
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
    // Qt SerialPort puts back what it found at its open, which is what the open had already
    // set; the line goes back to what it had before.
    if (FLockHandle >= 0) {
        TTerminalLine::Restore(FLockHandle, FSavedLine);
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
    if (ReportDeviceLost) {
        ReportFailure(EComPortExt(DeviceLost, Port));
    }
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
    return SysfsSerialPorts();
}

void TComPort::WriteSettingsFile(const QString& FileName) const {
    TComPortSettings::WriteSettingsFile(Name, FileName);
}

void TComPort::ReadSettingsFile(const QString& FileName) {
    TComPortSettings::ReadSettingsFile(Name, FileName);
}
