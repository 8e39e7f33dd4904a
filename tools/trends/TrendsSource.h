#pragma once

#include "BackOff.h"
#include "ComPort.h"
#include "LiveClock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class TTrendLoader;

// The live input of the trends window, fed to its loader as the bytes come: a serial port
// through the serial component, with the monitor's line settings (nothing is sent), or a
// pipe or terminal read as a capture (standard input).
//
// A port whose device goes away (an adapter unplugged, a USB reset) is opened again as soon
// as it is back, as the bridge does: first after a quarter of a second, then after twice as
// long each time, up to two seconds between tries; a /dev/serial/by-id/... name comes back
// with its adapter. The frames after its return follow a gap in the recording.
class TTrendsSource : public QObject {
public:
    explicit TTrendsSource(TTrendLoader& Loader, QObject* Parent = nullptr);
    ~TTrendsSource() override;

    // False when the device cannot be opened; Problem then says why, in the words of
    // TPortDiagnosis: "cannot open /dev/ttyUSB0: no such device".
    bool OpenPort(const QString& DevicePath, std::string& Problem);
    // Reads Fd as it becomes readable, up to its end.
    void Watch(int Fd);

    // The port's device went away and is waited for.
    bool Lost() const { return FLost; }

    // Bytes were fed to the loader.
    std::function<void()> OnBytes;
    // The input ended: Why is empty at the end of a pipe; otherwise what happened.
    std::function<void(const QString& Why)> OnEnded;
    // The port's device went away; and it is open again.
    std::function<void()> OnLost;
    std::function<void()> OnBack;

private:
    void ReceiveBytes(int Count);
    void ReadDescriptor();
    void End(const QString& Why);
    void DeviceLost();
    void Reopen();

    TTrendLoader& FLoader;
    TComPort FPort;
    TLiveClock FClock;
    QString FDevice;
    bool FLost = false;
    TBackOff FReopenDelays{SerialReopenPolicy};
    QTimer FReopenTimer;
    int FFd = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::vector<std::uint8_t> FBuffer;
};
