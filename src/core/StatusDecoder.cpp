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

    Out.Time.clear();
    AppendPadded(Out.Time, Frame[F::HOURS], 2);
    Out.Time.push_back(':');
    AppendPadded(Out.Time, Frame[F::MINUTES], 2);
    Out.Time.push_back(':');
    AppendPadded(Out.Time, Frame[F::SECONDS], 2);
    Out.Time.push_back(' ');
    AppendPadded(Out.Time, Frame[F::DAY], 2);
    Out.Time.push_back('/');
    AppendPadded(Out.Time, Frame[F::MONTH], 2);
    Out.Time.push_back('/');
    AppendPadded(Out.Time, Frame[F::YEAR] + 2000u, 4);

    const std::uint8_t fault = Frame[F::ZONE_FAULT_MASK];
    const std::uint8_t open = Frame[F::ZONE_BREAK_MASK];
    const std::uint8_t alarm = Frame[F::ZONE_ALARM_MASK];
    const std::uint8_t enabled = Frame[F::ZONE_ENABLED_MASK];
    for (int zone = 0; zone < F::ZONE_COUNT; ++zone) {
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << zone);
        TZoneTexts& z = Out.Zones[zone];
        Assign(z.State, !(fault & mask) ? Normal : (open & mask) ? OpenLine : ShortCircuit);
        Assign(z.Alarm, (alarm & mask) ? Alarm : std::string_view());
        Assign(z.Masked, (enabled & mask) ? std::string_view() : Bypass);
        z.Voltage = FormatVoltage(Frame[F::ZONE_VOLTAGE + zone]);
    }

    const std::uint8_t ext = Frame[F::EXT_FLAGS];
    Out.Troubles =
        static_cast<std::uint16_t>(Frame[F::TROUBLES] | ((ext & F::EXT_TROUBLE8) ? 0x100 : 0) |
                                   ((ext & F::EXT_TROUBLE9) ? 0x200 : 0));

    Out.Temperature.clear();
    if (static_cast<std::int8_t>(Frame[F::TEMPERATURE]) != F::NO_TEMPERATURE) {
        AppendInt(Out.Temperature, static_cast<std::int8_t>(Frame[F::TEMPERATURE]));
    }

    const std::uint8_t modemState = Frame[F::MODEM_STATE];
    if (modemState < MODEM_STATE_COUNT) {
        Assign(Out.ModemState, ModemStateNames[modemState]);
    } else {
        Out.ModemState.clear();
        Out.ModemState.push_back('#');
        AppendInt(Out.ModemState, modemState);
    }

    Out.GsmLevel.clear();
    AppendInt(Out.GsmLevel, Frame[F::GSM_LEVEL]);
    Out.GsmLevel.push_back('%');

    Out.Voltage = FormatVoltage(Frame[F::SUPPLY_VOLTAGE]);

    Out.TimeToEndOperation.clear();
    const std::uint8_t timeToEnd = Frame[F::TIME_TO_END];
    if (timeToEnd != NoOperationA && timeToEnd != NoOperationB) {
        AppendInt(Out.TimeToEndOperation, timeToEnd);
    }

    const long logBegin = Frame[F::LOG_BEGIN] | (Frame[F::LOG_BEGIN + 1] << 8);
    const long logEnd = Frame[F::LOG_END] | (Frame[F::LOG_END + 1] << 8);
    Out.EventsInLog.clear();
    AppendInt(Out.EventsInLog, logEnd - logBegin);

    const std::uint8_t state = Frame[F::STATE_FLAGS];
    const std::uint8_t recipient = Frame[F::SMS_RECIPIENT];
    if (recipient != F::NO_SMS_RECIPIENT) {
        Assign(Out.State, (ext & F::EXT_ACCESS_SMS) ? SendingAccessSms : SendingUserSms);
        AppendInt(Out.State, recipient + 1);
        Out.State.push_back(']');
    } else if (ext & F::EXT_GPRS) {
        Assign(Out.State, SendingGprs);
    } else if (ext & F::EXT_ACCESS_SMS) {
        Assign(Out.State, SendingServiceSms);
    } else if (state & F::STATE_VOICE_CALL) {
        Assign(Out.State, VoiceCall);
    } else {
        Out.State.clear();
    }

    Assign(Out.Group1, (state & F::STATE_GROUP1_DISARMED) ? Disarmed : Armed);
    Assign(Out.Group2, (state & F::STATE_GROUP2_DISARMED) ? Disarmed : Armed);

    Out.Balance.clear();
    const std::size_t balanceLength =
        std::min<std::size_t>(Frame[F::BALANCE_LENGTH], F::BALANCE_CAPACITY);
    FCodePage.AppendUtf8(Frame + F::BALANCE_TEXT, balanceLength, Out.Balance);
}
