#include "PcTime.h"
#include "StatusChanges.h"
#include "StatusDecoder.h"
#include "StatusFields.h"
#include "TimelineJson.h"
#include "TypicalPanel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

TStatusTexts Texts(const TStatusFields& Fields) {
    return TStatusDecoder().Decode(Fields.ToFrame().data());
}

TEST(StatusChanges, TheFirstFrameGivesEveryItemFromEmpty) {
    TStatusChanges changes;
    const auto& first = changes.Compare(Texts(TypicalPanel()));
    ASSERT_EQ(first.size(), TStatusChanges::ITEM_COUNT);
    for (const TStatusChanges::TChange& change : first) {
        EXPECT_EQ(change.Old, "") << *change.Item;
    }
    EXPECT_EQ(*first.front().Item, "zone 1 state");
    EXPECT_EQ(first.front().New, "Норма");
    EXPECT_EQ(*first[24].Item, "trouble: Нет сигнала GSM");
    EXPECT_EQ(first[24].New, "0");
    EXPECT_EQ(*first.back().Item, "balance");
    EXPECT_EQ(first.back().New, "");
}

TEST(StatusChanges, TheClockAloneIsNoChange) {
    TStatusChanges changes;
    TStatusFields fields = TypicalPanel();
    changes.Compare(Texts(fields));
    fields.Seconds = 1;
    fields.Minutes = 59;
    fields.Day = 2;
    EXPECT_TRUE(changes.Compare(Texts(fields)).empty());
}

struct TChangeCase {
    const char* Name;
    std::function<void(TStatusFields&)> Change;
    std::vector<std::vector<std::string>> Expected; // item, old, new
};

TEST(StatusChanges, EachItemIsComparedOnItsOwn) {
    const TChangeCase cases[] = {
        {"zone_alarm",
         [](TStatusFields& F) { F.ZoneAlarmMask = 1 << 2; },
         {{"zone 3 alarm", "", "Тревога"}}},
        {"zone_open",
         [](TStatusFields& F) {
             F.ZoneFaultMask = 1 << 5;
             F.ZoneBreakMask = 1 << 5;
             F.ZoneVoltage[5] = 0;
         },
         {{"zone 6 state", "Норма", "Обрыв"}, {"zone 6 voltage", "6.5", "0.0"}}},
        {"zone_bypass",
         [](TStatusFields& F) { F.ZoneEnabledMask = 0x3F & ~(1 << 3); },
         {{"zone 4 bypass", "", "Обход"}}},
        {"mains_lost_and_sim_missing",
         [](TStatusFields& F) {
             F.Troubles = 1 << 5;
             F.ExtFlags = TStatusFields::EXT_TROUBLE8;
         },
         {{"trouble: Нет сети 220В", "0", "1"}, {"trouble: Отсутствует СИМ карта", "0", "1"}}},
        {"temperature_gone",
         [](TStatusFields& F) { F.Temperature = TStatusFields::NO_TEMPERATURE; },
         {{"temperature", "21", ""}}},
        {"modem_and_gsm",
         [](TStatusFields& F) {
             F.ModemState = 13;
             F.GsmLevel = 0;
         },
         {{"modem_state", "Рабочий режим", "Регистрация в сети"}, {"gsm_level", "80%", "0%"}}},
        {"supply",
         [](TStatusFields& F) { F.SupplyVoltage = 225; },
         {{"supply_voltage", "13.8", "12.5"}}},
        {"operation", [](TStatusFields& F) { F.TimeToEnd = 30; }, {{"time_to_end", "", "30"}}},
        {"log", [](TStatusFields& F) { F.LogEnd = 2; }, {{"events_in_log", "0", "2"}}},
        {"sms",
         [](TStatusFields& F) { F.SmsRecipient = 0; },
         {{"activity", "", "Отправка СМС пользователю [1]"}}},
        {"groups",
         [](TStatusFields& F) {
             F.StateFlags =
                 TStatusFields::STATE_GROUP1_DISARMED | TStatusFields::STATE_GROUP2_DISARMED;
         },
         {{"group1", "Поставлена под охрану", "Снята с охраны"},
          {"group2", "Поставлена под охрану", "Снята с охраны"}}},
        {"balance",
         [](TStatusFields& F) {
             F.BalanceLength = 3;
             F.BalanceText = {'1', ',', '5'};
         },
         {{"balance", "", "1,5"}}},
    };
    for (const TChangeCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TStatusChanges changes;
        TStatusFields fields = TypicalPanel();
        changes.Compare(Texts(fields));
        row.Change(fields);
        fields.Seconds = 1;
        std::vector<std::vector<std::string>> got;
        for (const TStatusChanges::TChange& change : changes.Compare(Texts(fields))) {
            got.push_back({*change.Item, change.Old, change.New});
        }
        EXPECT_EQ(got, row.Expected);
        EXPECT_TRUE(changes.Compare(Texts(fields)).empty()) << "the same frame again";
    }
}

TEST(TimelineJson, SecondsAreWrittenToTheMillisecondWithoutTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {3, "3"},         {0.25, "0.25"},  {12.3456, "12.346"}, {0.0004, "0"}, {1.05, "1.05"},
        {0.001, "0.001"}, {59.9999, "60"}, {86400, "86400"},    {-0.5, "0"},   {0.1, "0.1"},
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(text);
        std::string out;
        AppendSeconds(out, seconds);
        EXPECT_EQ(out, text);
    }
}

TEST(TimelineJson, LinesOfEachKind) {
    const TLineStamp live = {"2026-12-22T10:15:03.123+03:00", std::nullopt};
    const TLineStamp recorded = {"P", 2'500'000};
    const std::string item = "zone 3 alarm";
    std::string out;
    AppendChangesJson(out, live, "12:00:05 01/01/2024", {{9, &item, "", "Тревога"}});
    AppendLinkJson(out, recorded, {2, 1, 13});
    AppendNoFrameJson(out, live, 3);
    AppendFramesResumedJson(out, live, 12.5);
    EXPECT_EQ(out, R"({"pc_time":"2026-12-22T10:15:03.123+03:00","time":"12:00:05 01/01/2024",)"
                   R"("changes":[{"item":"zone 3 alarm","old":"","new":"Тревога"}]})"
                   "\n"
                   R"({"pc_time":"P","capture_s":2.5,"event":"link","crc_errors":2,"resyncs":1,)"
                   R"("skipped":13})"
                   "\n"
                   R"({"pc_time":"2026-12-22T10:15:03.123+03:00","event":"no frame","seconds":3})"
                   "\n"
                   R"({"pc_time":"2026-12-22T10:15:03.123+03:00","event":"frames resumed",)"
                   R"("after_s":12.5})"
                   "\n");
}

// Runs the test under the time zone Zone (a POSIX TZ rule) and puts the old one back.
class TTimeZone {
public:
    explicit TTimeZone(const char* Zone) {
        const char* old = std::getenv("TZ");
        FOld = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setenv("TZ", Zone, 1);
        tzset();
    }
    ~TTimeZone() {
        if (FOld) {
            setenv("TZ", FOld->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> FOld;
};

TEST(PcTime, LocalTimeWithMillisecondsAndTheOffset) {
    using namespace std::chrono;
    // 2026-12-22 07:15:03.123 UTC
    const system_clock::time_point moment =
        sys_days{December / 22 / 2026} + 7h + 15min + 3s + 123ms;
    const std::pair<const char*, const char*> cases[] = {
        {"UTC0", "2026-12-22T07:15:03.123+00:00"},  {"MSK-3", "2026-12-22T10:15:03.123+03:00"},
        {"EST5", "2026-12-22T02:15:03.123-05:00"},  {"IST-5:30", "2026-12-22T12:45:03.123+05:30"},
        {"XYZ+9", "2026-12-21T22:15:03.123-09:00"},
    };
    for (const auto& [zone, text] : cases) {
        SCOPED_TRACE(zone);
        const TTimeZone timeZone(zone);
        EXPECT_EQ(FormatPcTime(moment), text);
    }
    const TTimeZone utc("UTC0");
    EXPECT_EQ(FormatPcTime(system_clock::time_point{} - 1ms), "1969-12-31T23:59:59.999+00:00");
    EXPECT_EQ(FormatPcTime(moment + 876us), "2026-12-22T07:15:03.123+00:00") << "not rounded up";
}

} // namespace
