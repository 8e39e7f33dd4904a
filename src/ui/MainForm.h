#pragma once

#include "FrameAssembler.h"
#include "HeldRepaints.h"
#include "LineEvents.h"
#include "StaleWatch.h"
#include "StatusDecoder.h"
#include "StatusViews.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class TBitmaskEditorFrame;
class TButton;
class TComPort;
class TStaleItem;
class TframeZone;

// The monitor window: the panel's state as received, the traffic counters and
// the connection controls.
class TForm1 : public QWidget {
public:
    using TPortLister = std::function<QStringList()>;

    // PortLister replaces the system's port list (tests, extra ports); empty keeps it.
    // NamedPort, a port named on the command line, is chosen in the list over the stored one.
    explicit TForm1(TPortLister PortLister = {}, QString NamedPort = {}, QWidget* Parent = nullptr);
    ~TForm1() override;

    // Creation handler: caption, zone strip, trouble display, serial set-up.
    void FormCreate(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void btnConnectClick(QObject* Sender);
    // Receive handler of the serial component: Count bytes are waiting.
    void ComPortRxChar(QObject* Sender, int Count);
    void ProcessByte(std::uint8_t Value) { FAssembler.ProcessByte(Value); }
    // Writes every display item from the frame the assembler has just completed.
    void ProcessPacket();

    const TFrameAssembler& Assembler() const { return FAssembler; }

    QGroupBox* gbTroubles;
    TBitmaskEditorFrame* frameTroubleBitmask;
    QGroupBox* gbTemperature;
    QLabel* Label1;
    QLineEdit* edTemperature;
    QGroupBox* GroupBox2;
    QLabel* Label2;
    QLineEdit* edBalance;
    QGroupBox* GroupBox3;
    QLineEdit* edModemState;
    QLabel* Label3;
    QLineEdit* edGsmLevel;
    QGroupBox* GroupBox4;
    QLabel* Label4;
    QLineEdit* edVoltage;
    QLineEdit* edState;
    QLabel* Label5;
    QLineEdit* edTimeToEndOperation;
    QLabel* Label6;
    QLineEdit* edEventsInLog;
    QGroupBox* GroupBox5;
    QLabel* Label7;
    QLineEdit* edTime;
    QGroupBox* GroupBox6;
    TframeZone* frameZone1;
    QGroupBox* GroupBox7;
    QLabel* Label21;
    QComboBox* cbPort;
    QLabel* Label22;
    QComboBox* cbBaudrate;
    TButton* btnConnect;
    QLabel* Label12;
    QLineEdit* edByteCount;
    QLabel* Label10;
    QLineEdit* edPacketCount;
    QLabel* Label8;
    QLineEdit* edGroup1;
    QLabel* Label9;
    QLineEdit* edGroup2;
    QTimer* Timer1;

    std::array<TframeZone*, 6> FZones{};
    TComPort* FComPort = nullptr;

    // What the line does, for the behaviours that follow it, and whether the items it
    // showed are stale.
    TLineEvents FLineEvents;
    TStaleWatch FStaleWatch;

private:
    void CreateControls();
    void ShowDisconnected();
    // Fades what the panel said, or shows it fresh again.
    void ShowStale(bool Stale);

    TPortLister FPortLister;
    QString FNamedPort;
    TFrameAssembler FAssembler;
    TStatusDecoder FDecoder;
    TStatusViews FViews;
    std::vector<std::uint8_t> FReceiveBuffer;
    // The items a frame writes a text to hold their repaints until it is written.
    THeldRepaints FHeldRepaints;
    // Every item that shows what the panel said, faded while that is old.
    std::vector<TStaleItem*> FStaleItems;
};
