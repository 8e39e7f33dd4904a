#include "ComPortSettings.h"

#include "ComPortErrors.h"
#include "ProfileFile.h"

#include <QFile>

#include <charconv>
#include <optional>

const std::array<const char*, 16> BaudRateNames = {
    "Custom", "110",   "300",   "600",   "1200",  "2400",   "4800",   "9600",
    "14400",  "19200", "38400", "56000", "57600", "115200", "128000", "256000"};
const std::array<const char*, 3> StopBitsTexts = {"1", "1.5", "2"};
const std::array<const char*, 4> DataBitsTexts = {"5", "6", "7", "8"};
const std::array<const char*, 5> ParityBitsTexts = {"None", "Odd", "Even", "Mark", "Space"};
const std::array<const char*, 4> FlowControlTexts = {"Hardware", "Software", "None", "Custom"};

namespace {

constexpr std::array<std::int32_t, 16> BaudRates = {0,     110,    300,    600,   1200,  2400,
                                                    4800,  9600,   14400,  19200, 38400, 56000,
                                                    57600, 115200, 128000, 256000};

constexpr std::int32_t DefaultCustomBaudRate = 9600;

// The member whose text Text is, without regard to case; Fallback for any other text.
template <typename TEnum, std::size_t Count>
TEnum FromText(const std::array<const char*, Count>& Texts, const QByteArray& Text,
               TEnum Fallback) {
    for (std::size_t ordinal = 0; ordinal < Count; ++ordinal) {
        if (Text.compare(Texts[ordinal], Qt::CaseInsensitive) == 0) {
            return static_cast<TEnum>(ordinal);
        }
    }
    return Fallback;
}

// A decimal integer with an optional sign, or a hexadecimal one behind "0x" or "$"; none for
// anything else, a value beyond 32 bits signed among it.
std::optional<std::int32_t> ParseInteger(QByteArrayView Text) {
    int base = 10;
    bool negative = false;
    if (Text.startsWith('$')) {
        base = 16;
        Text = Text.sliced(1);
    } else if (Text.startsWith("0x") || Text.startsWith("0X")) {
        base = 16;
        Text = Text.sliced(2);
    } else if (Text.startsWith('-') || Text.startsWith('+')) {
        negative = Text.front() == '-';
        Text = Text.sliced(1);
    }
    // from_chars would take a sign of its own.
    if (Text.isEmpty() || Text.front() == '-') {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(Text.begin(), Text.end(), value, base);
    if (error != std::errc() || end != Text.end()) {
        return std::nullopt;
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::int32_t BaudRateValue(TBaudRate Rate, std::int32_t CustomRate) {
    return Rate == brCustom ? CustomRate : BaudRates[Rate];
}

void TComPortSettings::UsePanelLine() {
    BaudRate = br19200;
    Parity.Bits = prNone;
    StopBits = sbOneStopBit;
    DataBits = dbEight;
    FlowControl.OutCTSFlow = false;
    FlowControl.OutDSRFlow = false;
    FlowControl.ControlDTR = dtrDisable;
    FlowControl.ControlRTS = rtsDisable;
    FlowControl.XonXoffOut = false;
    FlowControl.XonXoffIn = false;
}

TFlowControl TComPortSettings::FlowControlSummary() const {
    const TComFlowControl& flow = FlowControl;
    if (flow.ControlRTS == rtsHandshake && flow.OutCTSFlow && !flow.XonXoffIn && !flow.XonXoffOut) {
        return fcHardware;
    }
    if (flow.ControlRTS == rtsDisable && !flow.OutCTSFlow && flow.XonXoffIn && flow.XonXoffOut) {
        return fcSoftware;
    }
    if (flow.ControlRTS == rtsDisable && !flow.OutCTSFlow && !flow.XonXoffIn && !flow.XonXoffOut) {
        return fcNone;
    }
    return fcCustom;
}

void TComPortSettings::ApplyFlowControlSummary(TFlowControl Summary) {
    if (Summary == fcCustom) {
        return;
    }
    FlowControl.ControlRTS = rtsDisable;
    FlowControl.OutCTSFlow = false;
    FlowControl.XonXoffIn = false;
    FlowControl.XonXoffOut = false;
    if (Summary == fcHardware) {
        FlowControl.ControlRTS = rtsHandshake;
        FlowControl.OutCTSFlow = true;
    } else if (Summary == fcSoftware) {
        FlowControl.XonXoffIn = true;
        FlowControl.XonXoffOut = true;
    }
}

// Port names are device paths: they are kept in the file as the file system spells them, so
// that the name read back opens the same device.
void TComPortSettings::WriteSettingsFile(const QString& Section, const QString& FileName) const {
    const QByteArray section = Section.toUtf8();
    TProfileFile file(FileName);
    bool stored = file.Load() && file.WriteString(section, "Port", QFile::encodeName(Port)) &&
                  file.WriteString(section, "BaudRate", BaudRateNames[BaudRate]);
    if (stored && BaudRate == brCustom) {
        stored = file.WriteString(section, "CustomBaudRate", QByteArray::number(CustomBaudRate));
    }
    stored = stored && file.WriteString(section, "StopBits", StopBitsTexts[StopBits]) &&
             file.WriteString(section, "DataBits", DataBitsTexts[DataBits]) &&
             file.WriteString(section, "Parity", ParityBitsTexts[Parity.Bits]) &&
             file.WriteString(section, "FlowControl", FlowControlTexts[FlowControlSummary()]) &&
             file.Save();
    if (!stored) {
        throw EComPort(Port, QStringLiteral("Failed to store settings"));
    }
}

// A key that is missing reads as the text of the current value, which leaves that setting as it
// was; CustomBaudRate alone has a fixed default.
void TComPortSettings::ReadSettingsFile(const QString& Section, const QString& FileName) {
    TProfileFile file(FileName);
    if (!file.Load()) {
        throw EComPort(Port, QStringLiteral("Failed to load settings"));
    }
    const QByteArray section = Section.toUtf8();
    Port = QFile::decodeName(file.ReadString(section, "Port", QFile::encodeName(Port)));
    BaudRate = FromText(BaudRateNames,
                        file.ReadString(section, "BaudRate", BaudRateNames[BaudRate]), br9600);
    if (BaudRate == brCustom) {
        CustomBaudRate = ParseInteger(file.ReadString(section, "CustomBaudRate", {}))
                             .value_or(DefaultCustomBaudRate);
    }
    StopBits = FromText(
        StopBitsTexts, file.ReadString(section, "StopBits", StopBitsTexts[StopBits]), sbOneStopBit);
    DataBits = FromText(DataBitsTexts,
                        file.ReadString(section, "DataBits", DataBitsTexts[DataBits]), dbEight);
    Parity.Bits = FromText(
        ParityBitsTexts, file.ReadString(section, "Parity", ParityBitsTexts[Parity.Bits]), prNone);
    ApplyFlowControlSummary(FromText(
        FlowControlTexts,
        file.ReadString(section, "FlowControl", FlowControlTexts[FlowControlSummary()]), fcCustom));
}
