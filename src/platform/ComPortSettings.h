#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The serial settings the component holds, their enumeration types, and the
// texts that stand for them in the settings file.

enum TBaudRate {
    brCustom,
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000
};
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TFlowControl { fcHardware, fcSoftware, fcNone, fcCustom };
enum TRTSFlowControl { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };
enum TDTRFlowControl { dtrDisable, dtrEnable, dtrHandshake };

struct TComParity {
    TParityBits Bits = prNone;
    bool Check = false;
    bool Replace = false;
};

struct TComFlowControl {
    bool OutCTSFlow = false;
    bool OutDSRFlow = false;
    TRTSFlowControl ControlRTS = rtsDisable;
    TDTRFlowControl ControlDTR = dtrDisable;
    bool XonXoffOut = false;
    bool XonXoffIn = false;
    std::uint8_t XonChar = 0x11;
    std::uint8_t XoffChar = 0x13;
};

struct TComBuffer {
    std::int32_t InputSize = 1024;
    std::int32_t OutputSize = 1024;
};

// Settings that are only recorded while the port is closed and reach the line at the next open.
struct TComPortSettings {
    QString Port = QStringLiteral("COM1");
    TBaudRate BaudRate = br9600;
    std::int32_t CustomBaudRate = 9600;
    TStopBits StopBits = sbOneStopBit;
    TDataBits DataBits = dbEight;
    TComParity Parity;
    TComFlowControl FlowControl;
    TComBuffer Buffer;

    // The line the panel speaks: 19200 bit/s, 8 data bits, no parity, one stop bit,
    // no flow control of any kind, DTR and RTS held inactive. The port is left alone.
    void UsePanelLine();

    // The flow-control summary of ControlRTS, OutCTSFlow, XonXoffIn and XonXoffOut.
    TFlowControl FlowControlSummary() const;
    // Applies a summary read back from a file; fcCustom leaves the flags alone.
    void ApplyFlowControlSummary(TFlowControl Summary);

    // The settings file: one section named Section (the component's Name) with the keys
    // Port, BaudRate, [CustomBaudRate], StopBits, DataBits, Parity, FlowControl.
    // Throw EComPort "<Port> Error: Failed to store settings" / "... Failed to load settings".
    void WriteSettingsFile(const QString& Section, const QString& FileName) const;
    void ReadSettingsFile(const QString& Section, const QString& FileName);
};

// Texts of each enumeration, indexed by ordinal; the window's baud-rate list shows
// BaudRateNames too.
extern const std::array<const char*, 16> BaudRateNames;
extern const std::array<const char*, 3> StopBitsTexts;
extern const std::array<const char*, 4> DataBitsTexts;
extern const std::array<const char*, 5> ParityBitsTexts;
extern const std::array<const char*, 4> FlowControlTexts;

// Bits per second of a rate member (CustomRate for brCustom).
std::int32_t BaudRateValue(TBaudRate Rate, std::int32_t CustomRate);
