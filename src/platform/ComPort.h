#pragma once

#include "ByteSource.h"
#include "ComPortSettings.h"

#include <QFlags>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <functional>

class QEvent;

// The line events the component can watch; only received characters are used.
enum TComEvent { evRxChar = 0x0001 };
Q_DECLARE_FLAGS(TComEvents, TComEvent)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComEvents)

// Device paths of the serial ports present, in any order. Throws a std::exception
// whose text says why when the ports cannot be listed.
using TPortLister = std::function<QStringList()>;

// The serial component: holds the line settings, opens the named port exclusively,
// announces received bytes on the thread that owns it and hands them over. It only
// listens; nothing is ever written to the port.
//
// Settings changed while the port is open reach the line at the next open.
// Notifications are dispatched from the component's own events rather than inside the
// port's signals. A failure escaping OnRxChar is reported (ReportFailure) and leaves the
// port working: later bytes are still announced.
class TComPort : public QObject, public TComPortSettings, public TByteSource {
    Q_OBJECT

public:
    explicit TComPort(QObject* Owner = nullptr);
    ~TComPort() override;

    // Section name in the settings file.
    QString Name = QStringLiteral("ComPort");
    TComEvents Events = evRxChar;
    // Right after OnDeviceLost returns, the component reports the failure EComPortExt
    // "Device lost" (ReportFailure): the monitor shows it. An owner that tells and mends the
    // loss itself (opening the port again) turns the report off.
    bool ReportDeviceLost = true;

    bool Connected() const override;
    // Opening throws EComPortExt "Unable to open com port" or "SetCommState function failed".
    void SetConnected(bool Value) override;
    int ReadBytes(void* Target, int Count) override;

    // Replaces List with the ports' device paths, sorted without regard to case,
    // duplicates kept. On failure throws EComPortExt "... on EnumComPorts" and List
    // stays as it was.
    void EnumComPorts(QStringList& List) const;
    // An empty lister restores the system's.
    void SetPortLister(TPortLister Lister);
    // The system's serial ports (SysfsSerialPorts).
    static QStringList SystemPorts();

    // The settings under the section Name; EComPort on failure.
    void WriteSettingsFile(const QString& FileName) const;
    void ReadSettingsFile(const QString& FileName);

protected:
    bool event(QEvent* Event) override;

private:
    void Open();
    void Close();
    void ReleaseDeviceLock();
    bool ApplyModemLines();
    void PortReadyRead();
    void PortErrorOccurred(QSerialPort::SerialPortError Error);
    void PostRxChar();
    void DispatchRxChar();
    void DispatchDeviceLost();

    QSerialPort FPort;
    TPortLister FPortLister;
    // A second descriptor of the device holding flock(LOCK_EX): unlike the port's
    // exclusive mode it also holds against root and against the same device opened
    // under another name.
    int FLockHandle = -1;
    // The line's settings before the open, put back at the close.
    QByteArray FSavedLine;
    bool FRxPosted = false;
    bool FInRxChar = false;
    bool FRxDeferred = false;
    bool FDeviceLostPosted = false;
};
