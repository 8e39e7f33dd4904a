#include "StatusDecoder.h"

#include "PanelTables.h"
#include "StatusFields.h"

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
        TZoneTexts& z = Out.Zones[zone];
        switch (f.ZoneLineState(zone)) {
        case F::TLineState::Normal:
            Assign(z.State, Normal);
            break;
        case F::TLineState::Short:
            Assign(z.State, ShortCircuit);
            break;
        case F::TLineState::Open:
            Assign(z.State, OpenLine);
            break;
        }
        Assign(z.Alarm, f.ZoneInAlarm(zone) ? Alarm : std::string_view());
        Assign(z.Masked, f.ZoneBypassed(zone) ? Bypass : std::string_view());
        z.Voltage = FormatVoltage(f.ZoneVoltage[zone]);
    }

    Out.Troubles = f.TroubleValue();

    Out.Temperature.clear();
    if (f.HasTemperature()) {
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
    if (f.HasOperation()) {
        AppendInt(Out.TimeToEndOperation, f.TimeToEnd);
    }

    Out.EventsInLog.clear();
    AppendInt(Out.EventsInLog, f.EventsInLog());

    switch (f.Activity()) {
    case F::TActivity::UserSms:
    case F::TActivity::AccessSms:
        Assign(Out.State,
               f.Activity() == F::TActivity::AccessSms ? SendingAccessSms : SendingUserSms);
        AppendInt(Out.State, f.ActivityNumber());
        Out.State.push_back(']');
        break;
    case F::TActivity::Gprs:
        Assign(Out.State, SendingGprs);
        break;
    case F::TActivity::ServiceSms:
        Assign(Out.State, SendingServiceSms);
        break;
    case F::TActivity::VoiceCall:
        Assign(Out.State, VoiceCall);
        break;
    case F::TActivity::None:
        Out.State.clear();
        break;
    }

    Assign(Out.Group1, f.Group1Armed() ? Armed : Disarmed);
    Assign(Out.Group2, f.Group2Armed() ? Armed : Disarmed);

    Out.Balance.clear();
    FCodePage.AppendUtf8(f.BalanceText.data(), f.BalanceSize(), Out.Balance);
}
