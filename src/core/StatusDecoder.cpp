#include "StatusDecoder.h"

#include "PanelTables.h"
#include "StatusFields.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

constexpr std::string_view Normal = "Норма";
constexpr std::string_view ShortCircuit = "КЗ";
constexpr std::string_view OpenLine = "Обрыв";
constexpr std::string_view Alarm = "Тревога";
constexpr std::string_view Bypass = "Обход";
constexpr std::string_view Disarmed = "Снята с охраны";
constexpr std::string_view Armed = "Поставлена под охрану";
constexpr std::string_view SendingGprs = "Отправка по GPRS";
constexpr std::string_view SendingServiceSms = "Отправка служебного СМС";
constexpr std::string_view VoiceCall = "Голосовой звонок";
constexpr std::string_view SendingUserSms = "Отправка СМС пользователю [";
constexpr std::string_view SendingAccessSms = "Отправка СМС доступа, тел [";

constexpr std::uint8_t NoOperationA = 0;
constexpr std::uint8_t NoOperationB = 255;

void AppendInt(std::string& Out, long Value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, Value);
    Out.append(digits, result.ptr);
}

// "%.2d"-style: at least Width digits, zero-padded.
void AppendPadded(std::string& Out, unsigned Value, int Width) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, Value);
    for (int pad = Width - static_cast<int>(result.ptr - digits); pad > 0; --pad) {
        Out.push_back('0');
    }
    Out.append(digits, result.ptr);
}

void Assign(std::string& Out, std::string_view Text) {
    Out.assign(Text.data(), Text.size());
}

} // namespace

TStatusDecoder::TStatusDecoder(std::string DecimalSeparator) {
    for (int raw = 0; raw < 256; ++raw) {
        char text[16];
        // to_chars ignores the process's locale (snprintf would already put the
        // locale's separator in, once a program has called setlocale), so the
        // point is always there to be replaced by the user's separator.
        const auto result =
            std::to_chars(text, text + sizeof text, raw / 18.0, std::chars_format::fixed, 1);
        std::string voltage(text, result.ptr);
        const auto point = voltage.find('.');
        voltage.replace(point, 1, DecimalSeparator);
        FVoltageTexts[raw] = std::move(voltage);
    }
}

TStatusTexts TStatusDecoder::Decode(const std::uint8_t* Frame) const {
    TStatusTexts texts;
    Decode(Frame, texts);
    return texts;
}

void TStatusDecoder::Decode(const std::uint8_t* Frame, TStatusTexts& Out) const {
    using F = TStatusFields;
    const F f = F::Parse(Frame);

    Out.Time.clear();
    AppendPadded(Out.Time, f.Hours, 2);
    Out.Time.push_back(':');
    AppendPadded(Out.Time, f.Minutes, 2);
    Out.Time.push_back(':');
    AppendPadded(Out.Time, f.Seconds, 2);
    Out.Time.push_back(' ');
    AppendPadded(Out.Time, f.Day, 2);
    Out.Time.push_back('/');
    AppendPadded(Out.Time, f.Month, 2);
    Out.Time.push_back('/');
    AppendPadded(Out.Time, f.Year + 2000u, 4);

    for (int zone = 0; zone < F::ZONE_COUNT; ++zone) {
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << zone);
        TZoneTexts& z = Out.Zones[zone];
        Assign(z.State, !(f.ZoneFaultMask & mask)  ? Normal
                        : (f.ZoneBreakMask & mask) ? OpenLine
                                                   : ShortCircuit);
        Assign(z.Alarm, (f.ZoneAlarmMask & mask) ? Alarm : std::string_view());
        Assign(z.Masked, (f.ZoneEnabledMask & mask) ? std::string_view() : Bypass);
        z.Voltage = FormatVoltage(f.ZoneVoltage[zone]);
    }

    Out.Troubles =
        static_cast<std::uint16_t>(f.Troubles | ((f.ExtFlags & F::EXT_TROUBLE8) ? 0x100 : 0) |
                                   ((f.ExtFlags & F::EXT_TROUBLE9) ? 0x200 : 0));

    Out.Temperature.clear();
    if (f.Temperature != F::NO_TEMPERATURE) {
        AppendInt(Out.Temperature, f.Temperature);
    }

    if (f.ModemState < MODEM_STATE_COUNT) {
        Assign(Out.ModemState, ModemStateNames[f.ModemState]);
    } else {
        Out.ModemState.clear();
        Out.ModemState.push_back('#');
        AppendInt(Out.ModemState, f.ModemState);
    }

    Out.GsmLevel.clear();
    AppendInt(Out.GsmLevel, f.GsmLevel);
    Out.GsmLevel.push_back('%');

    Out.Voltage = FormatVoltage(f.SupplyVoltage);

    Out.TimeToEndOperation.clear();
    if (f.TimeToEnd != NoOperationA && f.TimeToEnd != NoOperationB) {
        AppendInt(Out.TimeToEndOperation, f.TimeToEnd);
    }

    // Both unsigned 16-bit, subtracted as signed: negative when the end is below the start.
    Out.EventsInLog.clear();
    AppendInt(Out.EventsInLog, static_cast<long>(f.LogEnd) - static_cast<long>(f.LogBegin));

    if (f.SmsRecipient != F::NO_SMS_RECIPIENT) {
        Assign(Out.State, (f.ExtFlags & F::EXT_ACCESS_SMS) ? SendingAccessSms : SendingUserSms);
        AppendInt(Out.State, f.SmsRecipient + 1);
        Out.State.push_back(']');
    } else if (f.ExtFlags & F::EXT_GPRS) {
        Assign(Out.State, SendingGprs);
    } else if (f.ExtFlags & F::EXT_ACCESS_SMS) {
        Assign(Out.State, SendingServiceSms);
    } else if (f.StateFlags & F::STATE_VOICE_CALL) {
        Assign(Out.State, VoiceCall);
    } else {
        Out.State.clear();
    }

    Assign(Out.Group1, (f.StateFlags & F::STATE_GROUP1_DISARMED) ? Disarmed : Armed);
    Assign(Out.Group2, (f.StateFlags & F::STATE_GROUP2_DISARMED) ? Disarmed : Armed);

    Out.Balance.clear();
    const std::size_t balanceLength = std::min<std::size_t>(f.BalanceLength, F::BALANCE_CAPACITY);
    FCodePage.AppendUtf8(f.BalanceText.data(), balanceLength, Out.Balance);
}
