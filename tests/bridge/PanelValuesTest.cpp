// A frame's values as the value topics carry them, and the happenings between two frames.

#include "PanelValues.h"
#include "PanelEvents.h"
#include "PanelStates.h"
#include "TimelineJson.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

TPanelValues ValuesOf(const std::function<void(TStatusFields&)>& Change = {}) {
    const TPanelFrame frame = PanelState(Change);
    return TPanelValues(frame.Fields, frame.Texts, TestNames());
}

std::map<std::string, std::string> Topics(const TPanelValues& Values) {
    std::map<std::string, std::string> topics;
    for (const TPanelValues::TItem& item : Values.Items()) {
        EXPECT_TRUE(topics.emplace(item.Level, item.Payload).second) << "twice: " << item.Level;
    }
    return topics;
}

TEST(PanelValues, EachValueHasATopicOfItsOwnAndTheNamesNone) {
    const TPanelValues values = ValuesOf([](TStatusFields& F) {
        F.ZoneFaultMask = 1 << 2;
        F.ZoneVoltage[2] = 225;
        F.Troubles = 1 << 5;
        F.Temperature = TStatusFields::NO_TEMPERATURE;
        F.StateFlags = TStatusFields::STATE_GROUP2_DISARMED;
        F.ZoneAlarmMask = 1 << 4;
        F.SmsRecipient = 1;
        const char balance[] = "-5,2\xF0\xF3\xE1"; // "руб" in code page 1251
        F.BalanceLength = 7;
        std::copy(balance, balance + 7, F.BalanceText.begin());
    });
    const std::map<std::string, std::string> topics = Topics(values);
    EXPECT_EQ(topics.size(), 50u) << "6 zones of 4, 10 troubles, 2 groups of 2, 12 others";
    const std::map<std::string, std::string> expected = {
        {"zone/3/line", "short"},
        {"zone/3/voltage", "12.5"},
        {"zone/1/voltage", "6.5"},
        {"zone/5/alarm", "true"},
        {"zone/3/alarm", "false"},
        {"zone/6/bypass", "false"},
        {"trouble/mains_lost", "true"},
        {"trouble/battery_fault", "false"},
        {"temperature", ""},
        {"modem_state", "working"},
        {"gsm_level", "80"},
        {"supply_voltage", "13.8"},
        {"time_to_end", ""},
        {"events_in_log", "0"},
        {"activity", "user_sms"},
        {"activity_number", "2"},
        {"group/1/armed", "true"},
        {"group/1/alarm_state", "triggered"},
        {"group/2/armed", "false"},
        {"group/2/alarm_state", "disarmed"},
        {"alarm", "true"},
        {"balance", "-5.2"},
        {"currency", "руб"},
    };
    for (const auto& [level, payload] : expected) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(topics.count(level));
        EXPECT_EQ(topics.at(level), payload);
    }
    for (const auto& [level, payload] : topics) {
        EXPECT_FALSE(level.ends_with("name")) << level;
    }
    const QJsonObject object = values.Object();
    EXPECT_EQ(object[QStringLiteral("zones")][2][QStringLiteral("name")].toString(),
              QStringLiteral("Front door"));
    EXPECT_EQ(object[QStringLiteral("groups")][1][QStringLiteral("name")].toString(),
              QStringLiteral("Склад"));
}

// A number's payload is the number as the state's JSON writes it: whole numbers in full,
// however many noughts they end in, others as short as reads back the same.
TEST(PanelValues, ANumbersPayloadIsWrittenAsTheJsonWritesIt) {
    const struct {
        const char* Balance;
        const char* Payload;
    } cases[] = {
        // At most 7 bytes, the currency in code page 1251 ("\xF0" is "р").
        {"118,95\xF0", "118.95"}, {"-5,2\xF0", "-5.2"},
        {"100000\xF0", "100000"}, {"-200000", "-200000"},
        {"1000000", "1000000"},   {"0\xF0", "0"},
        {"0,05\xF0", "0.05"},     {"7", "7"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Balance);
        const std::string text = row.Balance;
        ASSERT_LE(text.size(), std::size_t{TStatusFields::BALANCE_CAPACITY});
        const TPanelValues values = ValuesOf([&](TStatusFields& F) {
            F.BalanceLength = static_cast<std::uint8_t>(text.size());
            std::copy(text.begin(), text.end(), F.BalanceText.begin());
        });
        EXPECT_EQ(Topics(values).at("balance"), row.Payload);
        EXPECT_NE(values.Json().find(std::string(R"("balance":)") + row.Payload + ","),
                  std::string::npos)
            << values.Json();
    }
}

struct TBalanceCase {
    std::string Text;
    bool Number;
    double Amount = 0;
    std::string Currency = {};
};

TEST(PanelValues, TheBalanceIsItsNumberAndTheTextAfterIt) {
    const TBalanceCase cases[] = {
        {.Text = "118,95р", .Number = true, .Amount = 118.95, .Currency = "р"},
        {.Text = "-5.20 руб", .Number = true, .Amount = -5.2, .Currency = "руб"},
        {.Text = " 12р", .Number = true, .Amount = 12, .Currency = "р"},
        {.Text = "7", .Number = true, .Amount = 7, .Currency = ""},
        {.Text = "3.р", .Number = true, .Amount = 3, .Currency = ".р"},
        {.Text = "", .Number = false},
        {.Text = "нет", .Number = false},
        {.Text = "-", .Number = false},
    };
    for (const TBalanceCase& row : cases) {
        SCOPED_TRACE(row.Text);
        double amount = 0;
        std::string currency;
        ASSERT_EQ(TPanelValues::SplitBalance(row.Text, amount, currency), row.Number);
        if (row.Number) {
            EXPECT_DOUBLE_EQ(amount, row.Amount);
            EXPECT_EQ(currency, row.Currency);
        }
    }
}

std::vector<std::string> TypesOf(const std::vector<std::string>& Happenings) {
    std::vector<std::string> types;
    for (const std::string& happening : Happenings) {
        types.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(happening))
                            .object()[QStringLiteral("event_type")]
                            .toString()
                            .toStdString());
        const std::vector<std::string>& known = TPanelEvents::Types();
        EXPECT_NE(std::find(known.begin(), known.end(), types.back()), known.end())
            << "not among the event entity's types: " << types.back();
    }
    return types;
}

struct THappeningCase {
    std::string Name;
    std::function<void(TStatusFields&)> Before = {};
    std::function<void(TStatusFields&)> After = {};
    std::vector<std::string> Types;
};

TEST(PanelEvents, EachChangeOfAStateIsAHappeningOfAKnownType) {
    const auto alarm = [](TStatusFields& F) { F.ZoneAlarmMask = 1 << 2; };
    const auto sms = [](TStatusFields& F) { F.SmsRecipient = 0; };
    const THappeningCase cases[] = {
        {.Name = "a zone's alarm starts: the armed groups are triggered",
         .After = alarm,
         .Types = {"alarm_started", "group_1_triggered", "group_2_triggered",
                   "zone_3_alarm_started"}},
        {.Name = "it ends", .Before = alarm, .Types = {"alarm_ended", "zone_3_alarm_ended"}},
        {.Name = "a line shorted, then open",
         .Before = [](TStatusFields& F) { F.ZoneFaultMask = 1 << 3; },
         .After = [](TStatusFields& F) { F.ZoneFaultMask = F.ZoneBreakMask = 1 << 3; },
         .Types = {"zone_4_open"}},
        {.Name = "a zone bypassed",
         .After = [](TStatusFields& F) { F.ZoneEnabledMask = 0x1F; },
         .Types = {"zone_6_bypass_started"}},
        {.Name = "mains lost, and the GPRS error of bit 9",
         .After =
             [](TStatusFields& F) {
                 F.Troubles = 1 << 5;
                 F.ExtFlags = TStatusFields::EXT_TROUBLE9;
             },
         .Types = {"gprs_error_started", "mains_lost_started"}},
        {.Name = "group 1 disarmed: its state follows without a happening of its own",
         .After = [](TStatusFields& F) { F.StateFlags = TStatusFields::STATE_GROUP1_DISARMED; },
         .Types = {"group_1_disarmed"}},
        {.Name = "the modem registers",
         .After = [](TStatusFields& F) { F.ModemState = 13; },
         .Types = {"modem_network_registration"}},
        {.Name = "a modem state past the table",
         .After = [](TStatusFields& F) { F.ModemState = 40; },
         .Types = {"modem_unknown"}},
        {.Name = "an SMS goes out", .After = sms, .Types = {"user_sms_started"}},
        {.Name = "and is sent", .Before = sms, .Types = {"user_sms_ended"}},
        {.Name = "a call follows the SMS at once: the one ends, the other starts",
         .Before = sms,
         .After = [](TStatusFields& F) { F.StateFlags |= TStatusFields::STATE_VOICE_CALL; },
         .Types = {"user_sms_ended", "voice_call_started"}},
        {.Name = "measurements move, nothing happens",
         .After =
             [](TStatusFields& F) {
                 F.ZoneVoltage.fill(130);
                 F.Temperature = 30;
                 F.GsmLevel = 50;
                 F.SupplyVoltage = 200;
                 F.LogEnd = 3;
                 F.TimeToEnd = 9;
             },
         .Types = {}},
    };
    for (const THappeningCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TPanelFrame after = PanelState(row.After);
        EXPECT_EQ(TypesOf(TPanelEvents::Between(
                      ValuesOf(row.Before), TPanelValues(after.Fields, after.Texts, TestNames()),
                      after.Texts, TestNames(), {"10:00", {}})),
                  row.Types);
    }
}

TEST(PanelEvents, AHappeningSaysWhatItIsAboutAndWhen) {
    const TPanelFrame after = PanelState([](TStatusFields& F) {
        F.ZoneAlarmMask = 1 << 2;
        F.StateFlags = TStatusFields::STATE_GROUP1_DISARMED | TStatusFields::STATE_GROUP2_DISARMED;
        F.Troubles = 1 << 5;
    });
    const TPanelValues before = ValuesOf([](TStatusFields& F) {
        F.StateFlags = TStatusFields::STATE_GROUP1_DISARMED | TStatusFields::STATE_GROUP2_DISARMED;
    });
    const std::vector<std::string> happenings =
        TPanelEvents::Between(before, TPanelValues(after.Fields, after.Texts, TestNames()),
                              after.Texts, TestNames(), {"2026-12-22T10:15:03.123+03:00", {}});
    EXPECT_EQ(
        happenings,
        (std::vector<std::string>{
            R"({"event_type":"alarm_started","pc_time":"2026-12-22T10:15:03.123+03:00","time":"12:00:00 01/01/2024"})",
            R"({"event_type":"mains_lost_started","name":"Нет сети 220В","pc_time":"2026-12-22T10:15:03.123+03:00","time":"12:00:00 01/01/2024"})",
            R"({"event_type":"zone_3_alarm_started","name":"Front door","pc_time":"2026-12-22T10:15:03.123+03:00","time":"12:00:00 01/01/2024","zone":3})",
        }));
}

TEST(PanelEvents, TheLinesOwnEventsAreHappeningsAndTheRestNot) {
    const TLineStamp stamp = {"10:00", {}};
    std::string lines;
    AppendPortJson(lines, stamp, "port lost", "/dev/ttyUSB0");
    AppendNoFrameJson(lines, stamp, 3);
    AppendFramesResumedJson(lines, stamp, 12.5);
    AppendDroppedJson(lines, stamp, 4);
    AppendLinkJson(lines, stamp, {.CrcErrors = 1, .Resyncs = 0, .Skipped = 0});
    std::vector<std::string> happenings;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        for (std::string& happening : TPanelEvents::OfLine(lines.substr(start, end - start))) {
            happenings.push_back(std::move(happening));
        }
        start = end + 1;
    }
    EXPECT_EQ(happenings,
              (std::vector<std::string>{
                  R"({"event_type":"port_lost","pc_time":"10:00","port":"/dev/ttyUSB0"})",
                  R"({"event_type":"no_frame","pc_time":"10:00","seconds":3})",
                  R"({"after_s":12.5,"event_type":"frames_resumed","pc_time":"10:00"})",
                  R"({"count":4,"event_type":"events_dropped","pc_time":"10:00"})",
              }))
        << "the link's health has entities of its own";
    TypesOf(happenings);
}

} // namespace
