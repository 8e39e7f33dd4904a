#include "StatusDecoder.h"

#include "PanelTables.h"
#include "PlainText.h"
#include "StatusFields.h"

#include <charconv>
#include <utility>

namespace {

// The fixed texts, each known to be plain or not before the program runs.
constexpr TStatusView Fixed(std::string_view Text) {
    return {Text, IsPlainText(Text)};
}

constexpr std::string_view LineState(TStatusFields::TLineState State) {
    return LineStateNames[static_cast<std::size_t>(State)];
}

constexpr TStatusView Normal = Fixed(LineState(TStatusFields::TLineState::Normal));
constexpr TStatusView ShortCircuit = Fixed(LineState(TStatusFields::TLineState::Short));
constexpr TStatusView OpenLine = Fixed(LineState(TStatusFields::TLineState::Open));
constexpr TStatusView Alarm = Fixed(ZoneAlarmText);
constexpr TStatusView Bypass = Fixed(ZoneBypassText);
constexpr TStatusView Disarmed = Fixed(GroupDisarmedText);
constexpr TStatusView Armed = Fixed(GroupArmedText);
constexpr TStatusView SendingGprs = Fixed("Отправка по GPRS");
constexpr TStatusView SendingServiceSms = Fixed("Отправка служебного СМС");
constexpr TStatusView VoiceCall = Fixed("Голосовой звонок");
constexpr TStatusView NoText = Fixed({});
constexpr std::string_view SendingUserSms = "Отправка СМС пользователю [";
constexpr std::string_view SendingAccessSms = "Отправка СМС доступа, тел [";

// Prefix, the decimal text of Value, then Suffix.
std::string DecimalText(long Value, std::string_view Prefix = {}, std::string_view Suffix = {}) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, Value);
    std::string text(Prefix);
    text.append(digits, result.ptr);
    text.append(Suffix);
    return text;
}

// "%.2d"-style: at least two digits, zero-padded. Digits and punctuation only.
char* WritePadded2(char* Out, unsigned Value) {
    if (Value >= 100) {
        *Out++ = static_cast<char>('0' + Value / 100);
        Value %= 100;
    }
    *Out++ = static_cast<char>('0' + Value / 10);
    *Out++ = static_cast<char>('0' + Value % 10);
    return Out;
}

} // namespace

std::string TStatusDecoder::FormatVoltage(std::uint8_t Raw, std::string_view DecimalSeparator) {
    char text[16];
    // to_chars ignores the process's locale (snprintf would already put the locale's
    // separator in, once a program has called setlocale), so the point is always there to be
    // replaced by the user's separator.
    const auto result = std::to_chars(text, text + sizeof text, TStatusFields::Volts(Raw),
                                      std::chars_format::fixed, 1);
    std::string voltage(text, result.ptr);
    voltage.replace(voltage.find('.'), 1, DecimalSeparator);
    return voltage;
}

TStatusDecoder::TStatusDecoder(std::string DecimalSeparator) {
    const auto set = [](TTableText& Entry, std::string Text) {
        Entry.Plain = IsPlainText(Text);
        Entry.Text = std::move(Text);
    };
    for (int raw = 0; raw < 256; ++raw) {
        const std::uint8_t byte = static_cast<std::uint8_t>(raw);
        set(FVoltageTexts[byte], FormatVoltage(byte, DecimalSeparator));

        // Each byte as the field it would be: the fields say what it means.
        TStatusFields f;
        f.Temperature = static_cast<std::int8_t>(byte);
        f.TimeToEnd = byte;
        f.SmsRecipient = byte;
        set(FTemperatureTexts[byte],
            f.HasTemperature() ? DecimalText(f.Temperature) : std::string());
        set(FModemStateTexts[byte],
            raw < MODEM_STATE_COUNT ? std::string(ModemStateNames[byte]) : DecimalText(raw, "#"));
        set(FGsmLevelTexts[byte], DecimalText(raw, {}, "%"));
        set(FTimeToEndTexts[byte], f.HasOperation() ? DecimalText(f.TimeToEnd) : std::string());
        set(FUserSmsTexts[byte], DecimalText(f.ActivityNumber(), SendingUserSms, "]"));
        set(FAccessSmsTexts[byte], DecimalText(f.ActivityNumber(), SendingAccessSms, "]"));
    }
}

TStatusTexts TStatusDecoder::Decode(const std::uint8_t* Frame) const {
    TStatusTexts texts;
    Decode(Frame, texts);
    return texts;
}

void TStatusDecoder::Decode(const std::uint8_t* Frame, TStatusTexts& Out) const {
    TStatusViews views;
    Decode(Frame, views);
    const auto copy = [](std::string& To, const TStatusView& From) {
        To.assign(From.Text.data(), From.Text.size());
    };
    copy(Out.Time, views.Time);
    for (std::size_t zone = 0; zone < Out.Zones.size(); ++zone) {
        copy(Out.Zones[zone].State, views.Zones[zone].State);
        copy(Out.Zones[zone].Alarm, views.Zones[zone].Alarm);
        copy(Out.Zones[zone].Masked, views.Zones[zone].Masked);
        copy(Out.Zones[zone].Voltage, views.Zones[zone].Voltage);
    }
    Out.Troubles = views.Troubles;
    copy(Out.Temperature, views.Temperature);
    copy(Out.ModemState, views.ModemState);
    copy(Out.GsmLevel, views.GsmLevel);
    copy(Out.Voltage, views.Voltage);
    copy(Out.TimeToEndOperation, views.TimeToEndOperation);
    copy(Out.EventsInLog, views.EventsInLog);
    copy(Out.State, views.State);
    copy(Out.Group1, views.Group1);
    copy(Out.Group2, views.Group2);
    copy(Out.Balance, views.Balance);
}

void TStatusDecoder::Decode(const std::uint8_t* Frame, TStatusViews& Out) const {
    using F = TStatusFields;
    const F f = F::Parse(Frame);

    // "%.2d:%.2d:%.2d %.2d/%.2d/%.4d": digits and punctuation only, so plain.
    char* time = Out.FTime;
    time = WritePadded2(time, f.Hours);
    *time++ = ':';
    time = WritePadded2(time, f.Minutes);
    *time++ = ':';
    time = WritePadded2(time, f.Seconds);
    *time++ = ' ';
    time = WritePadded2(time, f.Day);
    *time++ = '/';
    time = WritePadded2(time, f.Month);
    *time++ = '/';
    const unsigned year = 2000u + f.Year;
    *time++ = static_cast<char>('0' + year / 1000);
    *time++ = static_cast<char>('0' + year / 100 % 10);
    time = WritePadded2(time, year % 100);
    Out.Time = {{Out.FTime, static_cast<std::size_t>(time - Out.FTime)}, true};

    static constexpr TStatusView LineStates[] = {Normal, ShortCircuit, OpenLine};
    static_assert(static_cast<int>(F::TLineState::Short) == 1 &&
                  static_cast<int>(F::TLineState::Open) == 2);
    for (int zone = 0; zone < F::ZONE_COUNT; ++zone) {
        TZoneViews& z = Out.Zones[static_cast<std::size_t>(zone)];
        z.State = LineStates[static_cast<std::size_t>(f.ZoneLineState(zone))];
        z.Alarm = f.ZoneInAlarm(zone) ? Alarm : NoText;
        z.Masked = f.ZoneBypassed(zone) ? Bypass : NoText;
        z.Voltage = FVoltageTexts[f.ZoneVoltage[static_cast<std::size_t>(zone)]].View();
    }

    Out.Troubles = f.TroubleValue();

    Out.Temperature = FTemperatureTexts[static_cast<std::uint8_t>(f.Temperature)].View();
    Out.ModemState = FModemStateTexts[f.ModemState].View();
    Out.GsmLevel = FGsmLevelTexts[f.GsmLevel].View();
    Out.Voltage = FVoltageTexts[f.SupplyVoltage].View();
    Out.TimeToEndOperation = FTimeToEndTexts[f.TimeToEnd].View();

    // Digits and a minus sign only, so plain.
    const auto events = std::to_chars(Out.FEventsInLog, Out.FEventsInLog + sizeof Out.FEventsInLog,
                                      f.EventsInLog());
    Out.EventsInLog = {{Out.FEventsInLog, static_cast<std::size_t>(events.ptr - Out.FEventsInLog)},
                       true};

    switch (f.Activity()) {
    case F::TActivity::UserSms:
        Out.State = FUserSmsTexts[f.SmsRecipient].View();
        break;
    case F::TActivity::AccessSms:
        Out.State = FAccessSmsTexts[f.SmsRecipient].View();
        break;
    case F::TActivity::Gprs:
        Out.State = SendingGprs;
        break;
    case F::TActivity::ServiceSms:
        Out.State = SendingServiceSms;
        break;
    case F::TActivity::VoiceCall:
        Out.State = VoiceCall;
        break;
    case F::TActivity::None:
        Out.State = NoText;
        break;
    }

    Out.Group1 = f.Group1Armed() ? Armed : Disarmed;
    Out.Group2 = f.Group2Armed() ? Armed : Disarmed;

    // The panel's own bytes: whatever they hold is escaped by a writer that needs it.
    const char* balanceEnd =
        FCodePage.WriteUtf8(f.BalanceText.data(), f.BalanceSize(), Out.FBalance);
    Out.Balance = {{Out.FBalance, static_cast<std::size_t>(balanceEnd - Out.FBalance)}, false};
}
