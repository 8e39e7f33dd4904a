/*
 * Checks the texts shown beside the charts, character by character. The tooltip test sets the
 * fields of one frame, stores it and compares the full text. The other tests cover reading and
 * writing wall times, which the rest use to name moments, and the choice of round tick times with
 * their labels.
 */
#include "TimeTicks.h"
#include "TrendStore.h"
#include "TrendTooltip.h"
#include "TypicalPanel.h"
#include "WallTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(TrendTooltip, GivesEveryItemInTheWindowsTexts) {
    TStatusFields fields = TypicalPanel();
    // The fault mask marks zones 2 and 3, and the break mask below tells the two kinds apart: a
    // fault without its break bit reads as a short, one with it as an open line.
    fields.ZoneFaultMask = 0x06; // zone 2 shorted, zone 3 open
    fields.ZoneBreakMask = 0x04;
    fields.ZoneAlarmMask = 0x04;
    // 0x3B is 111011 in binary; the clear bit, counted from 0, is bit 2.
    fields.ZoneEnabledMask = 0x3B; // zone 3 bypassed
    fields.ZoneVoltage[2] = 90;
    fields.Troubles = 0x21;
    fields.ExtFlags = TStatusFields::EXT_TROUBLE9;
    // With no temperature the tooltip leaves the whole line out, so the expected text has none.
    fields.Temperature = TStatusFields::NO_TEMPERATURE;
    // Recipients are counted from 0 here but from 1 in the text, which shows [2].
    fields.SmsRecipient = 1;
    fields.TimeToEnd = 12;
    fields.LogEnd = 15;
    fields.StateFlags = TStatusFields::STATE_GROUP2_DISARMED;
    fields.BalanceLength = 5;
    fields.BalanceText = {'1', '2', ',', '5', 0xF0}; // "р" in code page 1251
    TTrendStore store;
    // The 250 ms tell the two clocks apart: the first line of the text is the stored time with its
    // milliseconds, the second the panel's own clock in whole seconds.
    store.Append(*TWallTime::Parse("2024-01-01T12:00:00", 0) + 250, fields.ToFrame().data());

    EXPECT_EQ(TTrendTooltip(",").Text(store, 0),
              "2024-01-01 12:00:00.250\n"
              "Время: 12:00:00 01/01/2024\n"
              "Напряжение питания (В): 13,8\n"
              "Зона 1: Норма, 6,5\n"
              "Зона 2: КЗ, 6,5\n"
              "Зона 3: Обрыв, Тревога, Обход, 5,0\n"
              "Зона 4: Норма, 6,5\n"
              "Зона 5: Норма, 6,5\n"
              "Зона 6: Норма, 6,5\n"
              "Уровень сигнала: 80%\n"
              "Состояние модема: Рабочий режим\n"
              "Состояние централи: Отправка СМС пользователю [2]\n"
              "Время до конца операции (сек): 12\n"
              "Событий в журнале: 15\n"
              "Группа 1: Поставлена под охрану\n"
              "Группа 2: Снята с охраны\n"
              "Баланс: 12,5р\n"
              "Неисправности: Нет сигнала GSM, Нет сети 220В, "
              "Ошибка GPRS");
}

TEST(WallTime, ReadsAndWritesTheCalendar) {
    const std::optional<std::int64_t> noon = TWallTime::Parse("2024-02-29T12:00:05", 0);
    ASSERT_TRUE(noon);
    EXPECT_EQ(TWallTime::Format(*noon + 7), "2024-02-29 12:00:05.007");
    EXPECT_EQ(TWallTime::HoursMinutes(*noon), "12:00");
    EXPECT_EQ(TWallTime::HoursMinutesSeconds(*noon), "12:00:05");
    EXPECT_EQ(TWallTime::DayMonth(*noon), "29.02");
    // noon is really 12:00:05, so taking off 5000 gives 12:00 sharp. A time without a date falls
    // on the day of the second argument: 08:15 is 3 h 45 min before 12:00 that day, and 23:59:59
    // is one second short of 12 hours after it.
    EXPECT_EQ(TWallTime::Parse("2024-02-29 12:00", 0), *noon - 5000);
    EXPECT_EQ(TWallTime::Parse("08:15", *noon), *noon - 5000 - (3 * 60 + 45) * 60000);
    EXPECT_EQ(TWallTime::Parse("23:59:59", *noon), *noon - 5000 + (12 * 3600 - 1) * 1000);
    EXPECT_EQ(TWallTime::Format(0), "1970-01-01 00:00:00.000");

    TStatusFields fields = TypicalPanel();
    EXPECT_EQ(TWallTime::FromPanelClock(fields), TWallTime::Parse("2024-01-01T12:00:00", 0));
    // Hours and minutes out of range, a day that 2023 does not have, a date alone, a zone letter,
    // a month of one digit and a fraction of a second are all refused.
    for (const char* bad : {"", "12", "12:60", "24:00", "2023-02-29T12:00", "2024-01-01",
                            "2024-01-01T12:00:00Z", "2024-1-01T12:00", "12:00:00.5"}) {
        EXPECT_FALSE(TWallTime::Parse(bad, 0)) << bad;
    }
    fields.Month = 13;
    EXPECT_FALSE(TWallTime::FromPanelClock(fields));
    fields.Month = 2;
    // Month 2 is valid again, so it is the day that fails: even in the leap year 2024 February has
    // no 30th.
    fields.Day = 30;
    EXPECT_FALSE(TWallTime::FromPanelClock(fields));
}

TEST(TimeTicks, RoundTimesLabelledToTheStepsPrecision) {
    const auto day = static_cast<double>(*TWallTime::Parse("2024-03-15T00:00:00", 0));
    constexpr double hour = TWallTime::HOUR;
    constexpr std::int64_t Hour = TWallTime::HOUR;
    struct TCase {
        double From;
        double To;
        std::int64_t Step;
        std::vector<std::string> Labels; // the first ones
    };
    // The step is the first round one at least 90 pixels wide, which is 90 / 1200 of the span. For
    // 24 hours that is 1.8 hours, so 2; for 10 hours 45 minutes, so 1 hour; for a minute 4.5 s, so
    // 5; for 2 s 150 ms, so 200; for 40 days 3 days, so 7.
    const std::vector<TCase> cases = {
        // A day from 07:12 on 1200 pixels, ticks at least 90 apart: every two hours, the
        // midnight tick with the date.
        {day + 7.2 * hour, day + 31.2 * hour, 2 * Hour, {"08:00", "10:00", "12:00"}},
        {day + 20 * hour, day + 30 * hour, Hour, {"20:00", "21:00", "22:00", "23:00", "16.03"}},
        {day + 8.5 * hour, day + 8.5 * hour + 60000, 5000, {"08:30:00", "08:30:05"}},
        {day + 1000.5, day + 1000.5 + 2000, 200, {"00:00:01.2", "00:00:01.4"}},
        {day, day + 40 * 24 * hour, 7 * 24 * Hour, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(TWallTime::Format(static_cast<std::int64_t>(c.From)));
        const TTimeTicks ticks = TTimeTicks::Choose(c.From, c.To, 1200, 90);
        EXPECT_EQ(ticks.StepMs(), c.Step);
        // Labels lists only the first few, so there may be more ticks; fewer must stop the test
        // before the loop below indexes them.
        ASSERT_GE(ticks.Ticks().size(), c.Labels.size());
        EXPECT_GE(static_cast<double>(ticks.Ticks().front()), c.From);
        EXPECT_LE(static_cast<double>(ticks.Ticks().back()), c.To);
        for (std::size_t i = 0; i < c.Labels.size(); ++i) {
            EXPECT_EQ(ticks.Label(ticks.Ticks()[i]), c.Labels[i]) << i;
        }
        for (std::size_t i = 1; i < ticks.Ticks().size(); ++i) {
            EXPECT_EQ(ticks.Ticks()[i] - ticks.Ticks()[i - 1], ticks.StepMs());
        }
    }
    // A span of no length gives no ticks at all, not a single one at 5.
    EXPECT_TRUE(TTimeTicks::Choose(5, 5, 1200, 90).Ticks().empty());
}

} // namespace
