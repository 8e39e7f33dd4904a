#include "StatusDecoder.h"
#include "StatusFields.h"
#include "TypicalPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* Normal = "Норма";
constexpr const char* Short = "КЗ";
constexpr const char* Open = "Обрыв";
constexpr const char* Alarm = "Тревога";
constexpr const char* Bypass = "Обход";
constexpr const char* None = "";
constexpr const char* Armed = "Поставлена под охрану";
constexpr const char* Disarmed = "Снята с охраны";

void SetBalance(TStatusFields& F, std::uint8_t Length, std::initializer_list<std::uint8_t> Bytes) {
    F.BalanceLength = Length;
    F.BalanceText.fill(0);
    std::copy(Bytes.begin(), Bytes.end(), F.BalanceText.begin());
}

TStatusTexts Decode(const TStatusFields& Fields, const TStatusDecoder& Decoder) {
    const auto frame = Fields.ToFrame();
    return Decoder.Decode(frame.data());
}

TStatusTexts Decode(const TStatusFields& Fields) {
    return Decode(Fields, TStatusDecoder("."));
}

// One display item of one frame.
struct TItemCase {
    const char* Name;
    void (*Set)(TStatusFields&);
    std::string TStatusTexts::*Item;
    const char* Expected;
};

class StatusDecoderItem : public testing::TestWithParam<TItemCase> {};

TEST_P(StatusDecoderItem, ShowsTheExpectedText) {
    TStatusFields fields = TypicalPanel();
    GetParam().Set(fields);
    EXPECT_EQ(Decode(fields).*GetParam().Item, GetParam().Expected);
}

using T = TStatusTexts;
using F = TStatusFields;

const TItemCase ItemCases[] = {
    {"time_of_typical_panel", [](F&) {}, &T::Time, "12:00:00 01/01/2024"},
    {"time_zero_padded",
     [](F& f) {
         f.Hours = 7;
         f.Minutes = 5;
         f.Seconds = 0;
         f.Day = 1;
         f.Month = 2;
         f.Year = 9;
     },
     &T::Time, "07:05:00 01/02/2009"},
    {"time_all_zero", [](F& f) { f.Hours = f.Minutes = f.Seconds = f.Day = f.Month = f.Year = 0; },
     &T::Time, "00:00:00 00/00/2000"},
    {"time_out_of_range_bytes",
     [](F& f) { f.Hours = f.Minutes = f.Seconds = f.Day = f.Month = f.Year = 255; }, &T::Time,
     "255:255:255 255/255/2255"},

    {"temperature_no_reading", [](F& f) { f.Temperature = -128; }, &T::Temperature, ""},
    {"temperature_highest", [](F& f) { f.Temperature = 127; }, &T::Temperature, "127"},
    {"temperature_minus_one", [](F& f) { f.Temperature = -1; }, &T::Temperature, "-1"},
    {"temperature_lowest_reading", [](F& f) { f.Temperature = -127; }, &T::Temperature, "-127"},
    {"temperature_zero", [](F& f) { f.Temperature = 0; }, &T::Temperature, "0"},

    {"modem_state_first", [](F& f) { f.ModemState = 0; }, &T::ModemState, "Рабочий режим"},
    {"modem_state_shared_text", [](F& f) { f.ModemState = 5; }, &T::ModemState,
     "Перезапуск питания"},
    {"modem_state_last", [](F& f) { f.ModemState = 16; }, &T::ModemState, "Инициализация GPRS"},
    {"modem_state_past_the_table", [](F& f) { f.ModemState = 17; }, &T::ModemState, "#17"},
    {"modem_state_255", [](F& f) { f.ModemState = 255; }, &T::ModemState, "#255"},

    {"gsm_level_zero", [](F& f) { f.GsmLevel = 0; }, &T::GsmLevel, "0%"},
    {"gsm_level_75", [](F& f) { f.GsmLevel = 75; }, &T::GsmLevel, "75%"},
    {"gsm_level_255", [](F& f) { f.GsmLevel = 255; }, &T::GsmLevel, "255%"},

    {"supply_12_0", [](F& f) { f.SupplyVoltage = 216; }, &T::Voltage, "12.0"},
    {"supply_12_5", [](F& f) { f.SupplyVoltage = 225; }, &T::Voltage, "12.5"},
    {"supply_zero", [](F& f) { f.SupplyVoltage = 0; }, &T::Voltage, "0.0"},
    {"supply_255", [](F& f) { f.SupplyVoltage = 255; }, &T::Voltage, "14.2"},

    {"time_to_end_one", [](F& f) { f.TimeToEnd = 1; }, &T::TimeToEndOperation, "1"},
    {"time_to_end_254", [](F& f) { f.TimeToEnd = 254; }, &T::TimeToEndOperation, "254"},
    {"time_to_end_zero_clears", [](F& f) { f.TimeToEnd = 0; }, &T::TimeToEndOperation, ""},
    {"time_to_end_255_clears", [](F& f) { f.TimeToEnd = 255; }, &T::TimeToEndOperation, ""},

    {"events_in_log",
     [](F& f) {
         f.LogBegin = 10;
         f.LogEnd = 25;
     },
     &T::EventsInLog, "15"},
    {"events_in_log_empty", [](F& f) { f.LogBegin = f.LogEnd = 300; }, &T::EventsInLog, "0"},
    {"events_in_log_wrapped_is_negative",
     [](F& f) {
         f.LogBegin = 65530;
         f.LogEnd = 5;
     },
     &T::EventsInLog, "-65525"},
    {"events_in_log_full_range",
     [](F& f) {
         f.LogBegin = 0;
         f.LogEnd = 65535;
     },
     &T::EventsInLog, "65535"},
    {"events_in_log_uses_both_bytes",
     [](F& f) {
         f.LogBegin = 0x0102;
         f.LogEnd = 0x0201;
     },
     &T::EventsInLog, "255"},

    {"activity_none", [](F&) {}, &T::State, ""},
    {"activity_user_sms",
     [](F& f) {
         f.SmsRecipient = 0;
         f.ExtFlags = 0;
     },
     &T::State, "Отправка СМС пользователю [1]"},
    {"activity_access_sms",
     [](F& f) {
         f.SmsRecipient = 0;
         f.ExtFlags = 0x20;
     },
     &T::State, "Отправка СМС доступа, тел [1]"},
    {"activity_sms_last_recipient", [](F& f) { f.SmsRecipient = 254; }, &T::State,
     "Отправка СМС пользователю [255]"},
    {"activity_sms_before_gprs_and_call",
     [](F& f) {
         f.SmsRecipient = 3;
         f.ExtFlags = 0x02;
         f.StateFlags = 0x20;
     },
     &T::State, "Отправка СМС пользователю [4]"},
    {"activity_gprs_before_service_sms", [](F& f) { f.ExtFlags = 0x22; }, &T::State,
     "Отправка по GPRS"},
    {"activity_service_sms", [](F& f) { f.ExtFlags = 0x20; }, &T::State, "Отправка служебного СМС"},
    {"activity_service_sms_before_call",
     [](F& f) {
         f.ExtFlags = 0x20;
         f.StateFlags = 0x20;
     },
     &T::State, "Отправка служебного СМС"},
    {"activity_voice_call", [](F& f) { f.StateFlags = 0x20; }, &T::State, "Голосовой звонок"},
    {"activity_other_flags_ignored",
     [](F& f) {
         f.ExtFlags = 0xDD;
         f.StateFlags = 0xDF;
     },
     &T::State, ""},

    {"group1_armed", [](F& f) { f.StateFlags = 0x80; }, &T::Group1, Armed},
    {"group1_disarmed", [](F& f) { f.StateFlags = 0x40; }, &T::Group1, Disarmed},
    {"group2_armed", [](F& f) { f.StateFlags = 0x40; }, &T::Group2, Armed},
    {"group2_disarmed", [](F& f) { f.StateFlags = 0x80; }, &T::Group2, Disarmed},

    {"balance_empty",
     [](F& f) {
         SetBalance(f, 0, {'1', '2'});
     },
     &T::Balance, ""},
    {"balance_cyrillic",
     [](F& f) {
         SetBalance(f, 7, {'1', '2', '3', ',', '4', '5', 0xF0});
     },
     &T::Balance, "123,45р"},
    {"balance_shorter_than_its_bytes",
     [](F& f) {
         SetBalance(f, 3, {'1', '2', '3', ',', '4', '5', 0xF0});
     },
     &T::Balance, "123"},
    {"balance_longer_than_seven",
     [](F& f) {
         SetBalance(f, 12, {0xCE, 0xF1, 0xF2, 0xE0, 0xF2, 0xEE, 0xEA});
     },
     &T::Balance, "Остаток"},
    {"balance_length_255",
     [](F& f) {
         SetBalance(f, 255, {'-', '5', ' ', 0xF0, 0xF3, 0xE1, '.'});
     },
     &T::Balance, "-5 руб."},
    {"balance_undefined_byte",
     [](F& f) {
         SetBalance(f, 2, {'5', 0x98});
     },
     &T::Balance, "5\uFFFD"},
};

INSTANTIATE_TEST_SUITE_P(Fields, StatusDecoderItem, testing::ValuesIn(ItemCases),
                         [](const testing::TestParamInfo<TItemCase>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST(StatusDecoder, BalanceKeepsEmbeddedNul) {
    TStatusFields fields = TypicalPanel();
    SetBalance(fields, 3, {'"', 0x00, '\n'});
    EXPECT_EQ(Decode(fields).Balance, std::string("\"\0\n", 3));
}

struct TZoneCase {
    const char* Name;
    // The four zone masks of the frame, bit N for zone N + 1.
    std::uint8_t Fault, Break, AlarmMask, Enabled;
    // What each zone shows, zone 1 first.
    std::array<const char*, 6> State, Alarm, Masked;
};

class StatusDecoderZones : public testing::TestWithParam<TZoneCase> {};

TEST_P(StatusDecoderZones, ShowStateAlarmAndBypass) {
    const TZoneCase& row = GetParam();
    TStatusFields fields = TypicalPanel();
    fields.ZoneFaultMask = row.Fault;
    fields.ZoneBreakMask = row.Break;
    fields.ZoneAlarmMask = row.AlarmMask;
    fields.ZoneEnabledMask = row.Enabled;
    const TStatusTexts texts = Decode(fields);
    for (int zone = 0; zone < 6; ++zone) {
        SCOPED_TRACE("zone " + std::to_string(zone + 1));
        EXPECT_EQ(texts.Zones[zone].State, row.State[zone]);
        EXPECT_EQ(texts.Zones[zone].Alarm, row.Alarm[zone]);
        EXPECT_EQ(texts.Zones[zone].Masked, row.Masked[zone]);
    }
}

const TZoneCase ZoneCases[] = {
    {.Name = "all_normal",
     .Fault = 0x00,
     .Break = 0x00,
     .AlarmMask = 0x00,
     .Enabled = 0x3F,
     .State = {Normal, Normal, Normal, Normal, Normal, Normal},
     .Alarm = {None, None, None, None, None, None},
     .Masked = {None, None, None, None, None, None}},
    {.Name = "break_bit_ignored_without_fault",
     .Fault = 0x00,
     .Break = 0x3F,
     .AlarmMask = 0x00,
     .Enabled = 0x3F,
     .State = {Normal, Normal, Normal, Normal, Normal, Normal},
     .Alarm = {None, None, None, None, None, None},
     .Masked = {None, None, None, None, None, None}},
    {.Name = "faults_open_or_short",
     .Fault = 0x3F,
     .Break = 0x15,
     .AlarmMask = 0x00,
     .Enabled = 0x3F,
     .State = {Open, Short, Open, Short, Open, Short},
     .Alarm = {None, None, None, None, None, None},
     .Masked = {None, None, None, None, None, None}},
    {.Name = "single_fault_each_kind",
     .Fault = 0x09,
     .Break = 0x08,
     .AlarmMask = 0x00,
     .Enabled = 0x3F,
     .State = {Short, Normal, Normal, Open, Normal, Normal},
     .Alarm = {None, None, None, None, None, None},
     .Masked = {None, None, None, None, None, None}},
    {.Name = "alarms_first_and_last",
     .Fault = 0x00,
     .Break = 0x00,
     .AlarmMask = 0x21,
     .Enabled = 0x3F,
     .State = {Normal, Normal, Normal, Normal, Normal, Normal},
     .Alarm = {Alarm, None, None, None, None, Alarm},
     .Masked = {None, None, None, None, None, None}},
    {.Name = "all_bypassed",
     .Fault = 0x00,
     .Break = 0x00,
     .AlarmMask = 0x00,
     .Enabled = 0x00,
     .State = {Normal, Normal, Normal, Normal, Normal, Normal},
     .Alarm = {None, None, None, None, None, None},
     .Masked = {Bypass, Bypass, Bypass, Bypass, Bypass, Bypass}},
    {.Name = "some_bypassed",
     .Fault = 0x00,
     .Break = 0x00,
     .AlarmMask = 0x00,
     .Enabled = 0x1A,
     .State = {Normal, Normal, Normal, Normal, Normal, Normal},
     .Alarm = {None, None, None, None, None, None},
     .Masked = {Bypass, None, Bypass, None, None, Bypass}},
    {.Name = "high_bits_belong_to_no_zone",
     .Fault = 0xC0,
     .Break = 0xC0,
     .AlarmMask = 0xC0,
     .Enabled = 0xFF,
     .State = {Normal, Normal, Normal, Normal, Normal, Normal},
     .Alarm = {None, None, None, None, None, None},
     .Masked = {None, None, None, None, None, None}},
    {.Name = "everything_at_once",
     .Fault = 0xFF,
     .Break = 0xF0,
     .AlarmMask = 0xFF,
     .Enabled = 0xC0,
     .State = {Short, Short, Short, Short, Open, Open},
     .Alarm = {Alarm, Alarm, Alarm, Alarm, Alarm, Alarm},
     .Masked = {Bypass, Bypass, Bypass, Bypass, Bypass, Bypass}},
};

INSTANTIATE_TEST_SUITE_P(Masks, StatusDecoderZones, testing::ValuesIn(ZoneCases),
                         [](const testing::TestParamInfo<TZoneCase>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST(StatusDecoder, EachZoneShowsItsOwnVoltage) {
    TStatusFields fields = TypicalPanel();
    fields.ZoneVoltage = {0, 9, 18, 216, 225, 255};
    const TStatusTexts texts = Decode(fields);
    const char* expected[] = {"0.0", "0.5", "1.0", "12.0", "12.5", "14.2"};
    for (int zone = 0; zone < 6; ++zone) {
        EXPECT_EQ(texts.Zones[zone].Voltage, expected[zone]) << "zone " << zone + 1;
    }
}

TEST(StatusDecoder, TroubleValueJoinsBothFlagBytes) {
    struct TCase {
        const char* Name;
        std::uint8_t Troubles, ExtFlags;
        std::uint16_t Expected;
    };
    const TCase cases[] = {
        {.Name = "none", .Troubles = 0x00, .ExtFlags = 0x00, .Expected = 0x000},
        {.Name = "gsm_and_both_extended", .Troubles = 0x01, .ExtFlags = 0x88, .Expected = 0x301},
        {.Name = "all_eight_low_bits", .Troubles = 0xFF, .ExtFlags = 0x00, .Expected = 0x0FF},
        {.Name = "no_sim_card", .Troubles = 0x00, .ExtFlags = 0x80, .Expected = 0x100},
        {.Name = "gprs_error", .Troubles = 0x00, .ExtFlags = 0x08, .Expected = 0x200},
        {.Name = "other_extended_bits_ignored",
         .Troubles = 0x00,
         .ExtFlags = 0x77,
         .Expected = 0x000},
        {.Name = "everything", .Troubles = 0xFF, .ExtFlags = 0xFF, .Expected = 0x3FF},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStatusFields fields = TypicalPanel();
        fields.Troubles = c.Troubles;
        fields.ExtFlags = c.ExtFlags;
        EXPECT_EQ(Decode(fields).Troubles, c.Expected);
    }
}

TEST(StatusDecoder, FormatVoltageUsesTheGivenSeparator) {
    struct TCase {
        std::uint8_t Raw;
        const char* Point;
        const char* Comma;
    };
    const TCase cases[] = {
        {0, "0.0", "0,0"},   {1, "0.1", "0,1"},     {9, "0.5", "0,5"},     {18, "1.0", "1,0"},
        {100, "5.6", "5,6"}, {216, "12.0", "12,0"}, {225, "12.5", "12,5"}, {255, "14.2", "14,2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Raw));
        EXPECT_EQ(TStatusDecoder::FormatVoltage(c.Raw, "."), c.Point);
        EXPECT_EQ(TStatusDecoder::FormatVoltage(c.Raw, ","), c.Comma);
    }
}

TEST(StatusDecoder, DecodedVoltagesFollowTheSeparator) {
    TStatusFields fields = TypicalPanel();
    fields.ZoneVoltage[2] = 225;
    const TStatusTexts texts = Decode(fields, TStatusDecoder(","));
    EXPECT_EQ(texts.Zones[2].Voltage, "12,5");
    EXPECT_EQ(texts.Zones[0].Voltage, "6,5");
    EXPECT_EQ(texts.Voltage, "13,8");
}

// Restores the C numeric locale however the test ends.
class TNumericLocale {
public:
    explicit TNumericLocale(const char* Name) {
        setenv("LOCPATH", RXP4417_TEST_LOCALES, 1);
        FActive = std::setlocale(LC_NUMERIC, Name) != nullptr;
    }
    ~TNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
    bool Active() const { return FActive; }

private:
    bool FActive = false;
};

// Programs set the user's locale before they build their decoder (Qt does it
// on start-up); that must neither break the decoder nor change its separator.
TEST(StatusDecoder, VoltagesDoNotDependOnTheProcessLocale) {
    const TNumericLocale russian("ru_RU.UTF-8");
    ASSERT_TRUE(russian.Active()) << "no ru_RU.UTF-8 locale in " << RXP4417_TEST_LOCALES
                                  << " (made by the core.make_ru_locale test)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(TStatusDecoder::FormatVoltage(225, "."), "12.5");
    EXPECT_EQ(Decode(TypicalPanel(), TStatusDecoder(".")).Voltage, "13.8");
}

TEST(StatusDecoder, ReusedTextsAreRewrittenWhole) {
    TStatusFields busy = TypicalPanel();
    busy.ZoneFaultMask = 0x3F;
    busy.ZoneAlarmMask = 0x3F;
    busy.ZoneEnabledMask = 0;
    busy.TimeToEnd = 30;
    busy.SmsRecipient = 2;
    busy.ModemState = 40;
    busy.StateFlags = 0xC0;
    SetBalance(busy, 7, {'1', '2', '3', ',', '4', '5', 0xF0});
    const auto busyFrame = busy.ToFrame();

    TStatusFields quiet = TypicalPanel();
    quiet.Temperature = -128;
    const auto quietFrame = quiet.ToFrame();

    const TStatusDecoder decoder(".");
    TStatusTexts texts;
    decoder.Decode(busyFrame.data(), texts);
    decoder.Decode(quietFrame.data(), texts);
    EXPECT_EQ(texts, decoder.Decode(quietFrame.data()));
}

TEST(StatusDecoder, BytesOutsideTheFieldsAreIgnored) {
    auto frame = TypicalPanel().ToFrame();
    const TStatusDecoder decoder(".");
    const TStatusTexts expected = decoder.Decode(frame.data());
    for (int unread : {18, 23, 30}) {
        frame[unread] = 0xFF;
    }
    for (int i = 41; i < 79; ++i) {
        frame[i] = 0xFF;
    }
    frame[79] = 0x00; // the checksum is the assembler's business, not the decoder's
    EXPECT_EQ(decoder.Decode(frame.data()), expected);
}

TEST(StatusDecoder, BalanceBeyondItsLengthIsIgnored) {
    TStatusFields fields = TypicalPanel();
    SetBalance(fields, 2, {'4', '2', 0xF0, 0xF3, 0xE1});
    auto frame = fields.ToFrame();
    frame[TStatusFields::BALANCE_TEXT + 7] = 'X'; // first byte after the balance field
    EXPECT_EQ(TStatusDecoder(".").Decode(frame.data()).Balance, "42");
}

} // namespace
