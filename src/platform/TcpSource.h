#pragma once

#include "ByteSource.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <string>

// The panel's line served raw over TCP: a serial server (ser2net and the like) or a Wi-Fi
// serial adapter beside the panel passes the bytes of the line on as a TCP stream. Like the
// serial component it only listens: the connection is opened for reading and nothing is ever
// written to the peer.
//
// A peer that closes the connection or stops answering (no reply to TCP keep-alive probes
// for about half a minute, as when an adapter loses its power) counts as a lost device.
class TTcpSource : public QObject, public TByteSource {
    Q_OBJECT

public:
    explicit TTcpSource(QObject* Owner = nullptr);
    ~TTcpSource() override;

    QString Host;
    quint16 PortNumber = 0;
    // How long opening waits for the connection (the name's lookup included).
    int ConnectTimeoutMs = 5000;

    // "HOST:PORT", as messages name the source.
    QString Name() const;

    bool Connected() const override;
    // Opening waits for the connection; it throws std::runtime_error
    // "cannot connect to HOST:PORT: <reason>" when none comes. Closing also ends an opening
    // begun by BeginOpen.
    void SetConnected(bool Value) override;

    // Opening without waiting, for a program whose event loop must go on meanwhile: OnOpened
    // once connected, or OnOpenFailed with the same message as SetConnected's when no
    // connection comes within ConnectTimeoutMs; both from the event loop.
    void BeginOpen();
    std::function<void()> OnOpened;
    std::function<void(const std::string& Problem)> OnOpenFailed;
    int ReadBytes(void* Target, int Count) override;

private:
    void Open();
    void Opened();
    void SocketConnected();
    void OpenFailed(const QString& Reason);
    void Close();
    void SocketReadyRead();
    void SocketGone();
    void DeliverLoss();

    QTcpSocket FSocket;
    QTimer FConnectTimer;
    bool FOpen = false;
    bool FOpening = false;
    bool FLossPosted = false;
    bool FInRxChar = false;
    bool FRxDeferred = false;
};
