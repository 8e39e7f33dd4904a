#include "TcpSource.h"

#include "FailureHandler.h"

#include <QMetaObject>

#include <algorithm>
#include <limits>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>

namespace {

// Keep-alive probes after 10 s without traffic, 5 s apart, 4 unanswered: a dead peer is
// noticed within about 30 s instead of the system's two hours.
constexpr int KeepAliveIdleS = 10;
constexpr int KeepAliveIntervalS = 5;
constexpr int KeepAliveProbes = 4;

void SetKeepAlive(qintptr Socket) {
    const int on = 1;
    const int idle = KeepAliveIdleS;
    const int interval = KeepAliveIntervalS;
    const int probes = KeepAliveProbes;
    const auto handle = static_cast<int>(Socket);
    ::setsockopt(handle, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

} // namespace

TTcpSource::TTcpSource(QObject* Owner) : QObject(Owner) {
    connect(&FSocket, &QTcpSocket::readyRead, this,
            [this] { CatchAtQtBoundary([this] { SocketReadyRead(); }); });
    connect(&FSocket, &QTcpSocket::disconnected, this,
            [this] { CatchAtQtBoundary([this] { SocketGone(); }); });
    connect(&FSocket, &QTcpSocket::errorOccurred, this, [this] {
        CatchAtQtBoundary([this] {
            if (FOpening) {
                OpenFailed(FSocket.errorString());
            } else {
                SocketGone();
            }
        });
    });
    connect(&FSocket, &QTcpSocket::connected, this,
            [this] { CatchAtQtBoundary([this] { SocketConnected(); }); });
    FConnectTimer.setSingleShot(true);
    // The text QAbstractSocket gives when waiting for the connection times out.
    connect(&FConnectTimer, &QTimer::timeout, this, [this] {
        CatchAtQtBoundary([this] { OpenFailed(QStringLiteral("Socket operation timed out")); });
    });
}

TTcpSource::~TTcpSource() {
    Close();
}

QString TTcpSource::Name() const {
    return Host + QLatin1Char(':') + QString::number(PortNumber);
}

bool TTcpSource::Connected() const {
    return FOpen;
}

void TTcpSource::SetConnected(bool Value) {
    if (Value) {
        if (!FOpen && !FOpening) {
            Open();
        }
    } else if (FOpen || FOpening) {
        Close();
    }
}

void TTcpSource::Open() {
    FSocket.connectToHost(Host, PortNumber, QIODevice::ReadOnly);
    if (!FSocket.waitForConnected(ConnectTimeoutMs)) {
        const QString reason = FSocket.errorString();
        FSocket.abort();
        throw std::runtime_error(("cannot connect to " + Name() + ": " + reason).toStdString());
    }
    Opened();
}

void TTcpSource::BeginOpen() {
    if (FOpen || FOpening) {
        return;
    }
    FOpening = true;
    FConnectTimer.start(ConnectTimeoutMs);
    FSocket.connectToHost(Host, PortNumber, QIODevice::ReadOnly);
}

void TTcpSource::SocketConnected() {
    if (!FOpening) {
        return; // the synchronous open goes on by itself
    }
    FOpening = false;
    FConnectTimer.stop();
    Opened();
    if (OnOpened) {
        OnOpened();
    }
}

void TTcpSource::OpenFailed(const QString& Reason) {
    if (!FOpening) {
        return;
    }
    FOpening = false;
    FConnectTimer.stop();
    FSocket.abort();
    if (OnOpenFailed) {
        OnOpenFailed(("cannot connect to " + Name() + ": " + Reason).toStdString());
    }
}

void TTcpSource::Opened() {
    SetKeepAlive(FSocket.socketDescriptor());
    FOpen = true;
    FLossPosted = false;
    // Bytes that came with the connection are announced like any others.
    if (FSocket.bytesAvailable() > 0) {
        QMetaObject::invokeMethod(
            this, [this] { CatchAtQtBoundary([this] { SocketReadyRead(); }); },
            Qt::QueuedConnection);
    }
}

void TTcpSource::Close() {
    FOpen = false;
    FOpening = false;
    FConnectTimer.stop();
    FSocket.abort();
}

int TTcpSource::ReadBytes(void* Target, int Count) {
    if (Target == nullptr || Count <= 0 || !FOpen) {
        return 0;
    }
    const qint64 copied = FSocket.read(static_cast<char*>(Target), Count);
    return copied > 0 ? static_cast<int>(copied) : 0;
}

void TTcpSource::SocketReadyRead() {
    if (!FOpen || !OnRxChar) {
        return;
    }
    // A handler that runs an event loop of its own must not be entered again from it; the
    // bytes that arrive meanwhile are announced once it has returned.
    if (FInRxChar) {
        FRxDeferred = true;
        return;
    }
    const qint64 waiting = FSocket.bytesAvailable();
    if (waiting <= 0) {
        return;
    }
    const auto finish = [this] {
        FInRxChar = false;
        if (FRxDeferred) {
            FRxDeferred = false;
            QMetaObject::invokeMethod(
                this, [this] { CatchAtQtBoundary([this] { SocketReadyRead(); }); },
                Qt::QueuedConnection);
        }
    };
    FInRxChar = true;
    try {
        OnRxChar(this,
                 static_cast<int>(std::min<qint64>(waiting, std::numeric_limits<int>::max())));
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TTcpSource::SocketGone() {
    // Both the error and the disconnection come for one loss; the loss is told from the
    // event loop, after the bytes that arrived before it.
    if (!FOpen || FLossPosted) {
        return;
    }
    FLossPosted = true;
    QMetaObject::invokeMethod(
        this, [this] { CatchAtQtBoundary([this] { DeliverLoss(); }); }, Qt::QueuedConnection);
}

void TTcpSource::DeliverLoss() {
    if (!FOpen) {
        return;
    }
    SocketReadyRead();
    Close();
    if (OnDeviceLost) {
        OnDeviceLost(this);
    }
}
