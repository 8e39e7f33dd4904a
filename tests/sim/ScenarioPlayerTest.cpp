/*
 * Feeds scenario text, one JSON object a line, to TScenarioPlayer and compares the frames or the
 * error message that come out. The fixture's Play checks the text first and then collects the
 * frames, while CheckError expects the check to fail and returns its message. Most frames are
 * compared after TStatusDecoder has turned them into texts, so an expectation reads as what a
 * monitor shows. Fields carry over from line to line, so a frame has to be judged together with
 * the lines before it.
 */
#include "ScenarioPlayer.h"
#include "MemoryInput.h"
#include "PanelClock.h"
#include "StatusDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QDateTime NewYearNoon = *TPanelClock::Parse(QStringLiteral("2024-01-01T12:00:00"));

class ScenarioPlayerTest : public ::testing::Test {
protected:
    // Every frame the scenario gives, with its delay.
    std::vector<TSourceFrame> Play(const char* Text, bool Loop = false, int Limit = 100) {
        // The braces matter: with round brackets this line would declare a function called input
        // that takes a QByteArray named Text.
        TMemoryInput input{QByteArray(Text)};
        TScenarioPlayer player(TScenarioPlayer::InitialFields(NewYearNoon), Loop, input);
        // Check goes through the whole text before anything is played, and Next still starts with
        // the first line afterwards.
        EXPECT_TRUE(player.Check()) << player.Error().toStdString();
        std::vector<TSourceFrame> frames;
        TSourceFrame frame;
        // The limit ends a looped scenario, which would otherwise give frames without end.
        while (static_cast<int>(frames.size()) < Limit && player.Next(frame)) {
            frames.push_back(frame);
        }
        return frames;
    }

    TStatusTexts Decode(const TSourceFrame& Frame) {
        return FDecoder.Decode(Frame.Fields.ToFrame().data());
    }

    // What the monitor shows before a scenario changes anything.
    TStatusTexts Quiet() {
        // Members not set below keep their empty defaults, which stand for no operation, no
        // balance, no troubles and no countdown.
        TStatusTexts texts;
        texts.Time = "12:00:00 01/01/2024";
        for (auto& zone : texts.Zones) {
            zone = {"Норма", "", "", "6.5"};
        }
        texts.Temperature = "21";
        texts.ModemState = "Рабочий режим";
        texts.GsmLevel = "80%";
        texts.Voltage = "13.8";
        texts.EventsInLog = "0";
        texts.Group1 = texts.Group2 = "Поставлена под охрану";
        return texts;
    }

    TStatusDecoder FDecoder;
};

// Returns the message for a text that must be refused. A text that passes fails the test here and
// again at the caller's comparison.
std::string CheckError(const std::string& Text) {
    TMemoryInput input(QByteArray::fromStdString(Text));
    TScenarioPlayer player(TScenarioPlayer::InitialFields(NewYearNoon), false, input);
    EXPECT_FALSE(player.Check());
    return player.Error().toStdString();
}

} // namespace

TEST_F(ScenarioPlayerTest, EachLineGivesExactlyTheFieldsItNamesOnTopOfTheOthers) {
    const auto frames = Play(
        R"({"clock": "2024-03-15T08:30:00", "zone_alarm": [3], "balance": "123,45р", "troubles": [0, 8], "temperature": -5}
{"delay_ms": 250, "zone_short": [2], "sms": {"user": 2}, "gsm_level": 61, "supply_voltage": 12.5, "log_begin": 65530, "log_end": 5}
{"zone_open": [2], "zone_alarm": [], "sms": {"access": 3}, "group2_armed": false, "temperature": null, "troubles": [9], "zone_voltage": [0, 1, 2, 3, 4, 14]}
)");
    ASSERT_EQ(frames.size(), 3u);

    // One object is edited from frame to frame and compared whole, so a field that a line does not
    // name must keep its earlier value, and one that changes without being named is noticed.
    TStatusTexts expected = Quiet();
    expected.Time = "08:30:00 15/03/2024";
    expected.Zones[2].Alarm = "Тревога";
    expected.Balance = "123,45р";
    // Trouble numbers are bit positions: 0 and 8 give 0x001 + 0x100 = 0x101.
    expected.Troubles = 0x101;
    expected.Temperature = "-5";
    EXPECT_EQ(Decode(frames[0]), expected);
    EXPECT_FALSE(frames[0].DelayUs);

    expected.Zones[1].State = "КЗ";
    expected.State = "Отправка СМС пользователю [2]";
    expected.GsmLevel = "61%";
    expected.Voltage = "12.5";
    // The text is the end less the beginning, 5 - 65530 = -65525, and not the 11 that a 16-bit
    // wrap would give.
    expected.EventsInLog = "-65525";
    EXPECT_EQ(Decode(frames[1]), expected);
    // 250 ms in microseconds.
    EXPECT_EQ(frames[1].DelayUs, 250'000u);

    // Naming zone 2 as open is enough to replace its short; the line does not have to clear
    // zone_short first.
    expected.Zones[1].State = "Обрыв";
    expected.Zones[2].Alarm = "";
    expected.State = "Отправка СМС доступа, тел [3]";
    expected.Group2 = "Снята с охраны";
    // A null takes the reading away, so the text is empty and not "0".
    expected.Temperature = "";
    // The list replaces the earlier one: bits 0 and 8 go and bit 9 comes, 0x200.
    expected.Troubles = 0x200;
    const char* voltages[] = {"0.0", "1.0", "2.0", "3.0", "4.0", "14.0"};
    for (int zone = 0; zone < 6; ++zone) {
        expected.Zones[zone].Voltage = voltages[zone];
    }
    EXPECT_EQ(Decode(frames[2]), expected);
    // A delay belongs to its own line, so the 250 ms of the line before do not carry over, unlike
    // the fields.
    EXPECT_FALSE(frames[2].DelayUs);
}

TEST_F(ScenarioPlayerTest, ActivitiesAndBypassesSwitchOnAndOff) {
    const auto frames = Play(R"({"gprs": true, "zone_bypass": [1, 6]}
{"gprs": false, "sms": "service", "zone_bypass": [2]}
{"sms": null, "voice_call": true, "group1_armed": false}
{"voice_call": false, "group1_armed": true, "zone_bypass": []}
)");
    ASSERT_EQ(frames.size(), 4u);
    // The second line has to switch GPRS off as it starts the message, and the third ends the
    // message with null, because an activity stays on until a line ends it.
    const std::vector<std::string> states = {"Отправка по GPRS", "Отправка служебного СМС",
                                             "Голосовой звонок", ""};
    // Six zones joined by five bars. [2] replaces [1, 6] as a whole, and the third line leaves it
    // alone by not naming the field.
    const std::vector<std::string> bypassed = {"Обход|||||Обход", "|Обход||||", "|Обход||||",
                                               "|||||"};
    const std::vector<std::string> group1 = {"Поставлена под охрану", "Поставлена под охрану",
                                             "Снята с охраны", "Поставлена под охрану"};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const TStatusTexts texts = Decode(frames[i]);
        EXPECT_EQ(texts.State, states[i]);
        std::string masked;
        for (int zone = 0; zone < 6; ++zone) {
            masked += (zone ? "|" : "") + texts.Zones[zone].Masked;
        }
        EXPECT_EQ(masked, bypassed[i]);
        EXPECT_EQ(texts.Group1, group1[i]);
    }
}

TEST_F(ScenarioPlayerTest, ALineFaultListOnlyTakesBackItsOwnKind) {
    const auto frames = Play(R"({"zone_short": [1, 2], "zone_open": [3]}
{"zone_short": [1]}
{"zone_open": [2]}
{"zone_short": [], "zone_open": []}
)");
    // The second line frees zone 2 from its short but leaves zone 3 open. The third moves the open
    // fault from zone 3 to zone 2 and leaves the short of zone 1.
    const std::vector<std::vector<std::string>> expected = {{"КЗ", "КЗ", "Обрыв"},
                                                            {"КЗ", "Норма", "Обрыв"},
                                                            {"КЗ", "Обрыв", "Норма"},
                                                            {"Норма", "Норма", "Норма"}};
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const TStatusTexts texts = Decode(frames[i]);
        for (int zone = 0; zone < 3; ++zone) {
            EXPECT_EQ(texts.Zones[zone].State, expected[i][zone]) << "zone " << zone + 1;
        }
    }
}

TEST_F(ScenarioPlayerTest, RepeatAndClockStepRunTheClock) {
    // The comment and the blank line give no frame, so the five JSON lines with one repeat of 3
    // come to six frames.
    const auto frames = Play(R"(# a running clock across the new year
{"clock": "2024-12-31T23:59:59", "clock_step_s": 1, "repeat": 3, "delay_ms": 100}

{"hours": 5}
{"clock_step_s": 0, "minutes": 7}
{"seconds": 9}
)");
    std::vector<std::string> times;
    for (const auto& frame : frames) {
        times.push_back(Decode(frame).Time);
    }
    // The step is added after a frame, and the next line's fields are then put on top. After
    // 00:00:01 the clock stands at 00:00:02 and "hours" makes it 05:00:02. One more step gives
    // 05:00:03, so "minutes" shows 05:07:03. That line sets the step to 0, and "seconds" changes
    // nothing but the seconds.
    EXPECT_EQ(times, (std::vector<std::string>{"23:59:59 31/12/2024", "00:00:00 01/01/2025",
                                               "00:00:01 01/01/2025", "05:00:02 01/01/2025",
                                               "05:07:03 01/01/2025", "05:07:09 01/01/2025"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].DelayUs, 100'000u) << "every repeat waits the line's delay";
    }
    // Neither the repeat nor the delay of the first JSON line reaches the next one.
    EXPECT_FALSE(frames[3].DelayUs);
}

TEST_F(ScenarioPlayerTest, LoopStartsOverWithTheFieldsAsTheyAre) {
    // The lines end in CR LF, which must read like a plain LF.
    const auto frames =
        Play("{\"gsm_level\": 10}\r\n{\"gsm_level\": 20, \"hours\": 1}\r\n", true, 5);
    ASSERT_EQ(frames.size(), 5u);
    std::vector<int> levels;
    for (const auto& frame : frames) {
        levels.push_back(frame.Fields.GsmLevel);
    }
    EXPECT_EQ(levels, (std::vector<int>{10, 20, 10, 20, 10}));
    // The third frame comes from the first line again, which does not name the hours; the 1 is
    // left from the second line, where the initial fields have 12.
    EXPECT_EQ(frames[2].Fields.Hours, 1) << "a loop does not go back to the initial fields";
    // A last line without a line end still counts, and without Loop it is played once.
    EXPECT_EQ(Play("{\"gsm_level\": 10}", false).size(), 1u);
}

TEST(ScenarioFileErrorTest, ABadLineIsNamedWithItsNumberAndTheReason) {
    struct TCase {
        const char* Name;
        const char* Line;
        std::string Error;
    };
    const TCase cases[] = {
        {"not JSON", R"({"hours": })", "not JSON: "},
        {"not an object", "[1, 2]", "expected a JSON object {...}"},
        {"unknown field", R"({"hour": 3})", "unknown field \"hour\""},
        {"byte out of range", R"({"hours": 256})", "hours: expected a whole number 0..255"},
        {"fraction", R"({"gsm_level": 5.5})", "gsm_level: expected a whole number 0..255"},
        {"text for a number", R"({"minutes": "5"})", "minutes: expected a whole number 0..255"},
        {"year before 2000", R"({"year": 1999})", "year: expected a whole number 2000..2255"},
        {"zone out of range", R"({"zone_alarm": [7]})", "zone_alarm: zone 7 is not 1..6"},
        {"zone list not a list", R"({"zone_alarm": 3})",
         "zone_alarm: expected a list of zone numbers 1..6"},
        {"zone both shorted and open", R"({"zone_short": [2], "zone_open": [3, 2]})",
         "zone 2 is both in zone_short and zone_open"},
        {"trouble out of range", R"({"troubles": [10]})", "troubles: trouble 10 is not 0..9"},
        {"trouble not a number", R"({"troubles": ["gsm"]})", "troubles: trouble entry is not 0..9"},
        {"voltage too high", R"({"supply_voltage": 15})",
         "supply_voltage: expected volts 0..14.17"},
        {"five zone voltages", R"({"zone_voltage": [1, 2, 3, 4, 5]})",
         "zone_voltage: expected volts for all six zones, or one number for every zone"},
        {"balance outside the code page", R"({"balance": "1 ⚡"})",
         "balance: a character of it is not in code page 1251"},
        {"balance not a text", R"({"balance": 12})", "balance: expected a text"},
        {"user number 0", R"({"sms": {"user": 0}})", "sms: expected a whole number 1..255"},
        {"unknown SMS kind", R"({"sms": "phone"})",
         "sms: expected null, \"service\", {\"user\": N} or {\"access\": N}"},
        {"flag as a number", R"({"gprs": 1})", "gprs: expected true or false"},
        {"no repeats", R"({"repeat": 0})", "repeat: expected a whole number 1..1000000"},
        {"negative delay", R"({"delay_ms": -1})", "delay_ms: expected milliseconds 0..86400000"},
        {"impossible date", R"({"clock": "2024-02-30T00:00:00"})",
         "clock: expected \"YYYY-MM-DDTHH:MM:SS\" in the years 2000..2255"},
        {"the PC's clock", R"({"clock": "now"})",
         "clock: expected \"YYYY-MM-DDTHH:MM:SS\" in the years 2000..2255"},
        {"a field twice", R"({"repeat": 1, "hours": {"hours": [",", "}"]}, "repeat": 2})",
         "field \"repeat\" given twice"},
        {"a field twice, once escaped", R"({"hours": 1, "\u0068ours": 2})",
         "field \"hours\" given twice"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        const std::string text = std::string("# comment\n{\"hours\": 1}\n") + row.Line + "\n{}\n";
        const std::string error = CheckError(text);
        EXPECT_EQ(error.substr(0, 8), "line 3: ");
        // Compares no more than the expected length, since the text after "not JSON: " is left
        // open.
        EXPECT_EQ(error.substr(8, row.Error.size()), row.Error) << error;
    }
    EXPECT_EQ(CheckError("\n# nothing but comments\n\n"),
              "no scenario lines (one JSON object a line)");
    // One byte over the limit and nothing but blanks, so the length alone is what gets the line
    // refused.
    const std::string longLine(TScenarioReader::MAX_LINE + 1, ' ');
    EXPECT_EQ(CheckError("{}\n" + longLine + "\n{}\n"), "line 2: longer than 65536 bytes");
    EXPECT_EQ(CheckError("{}\n" + std::string(1 << 20, '\0')), "line 2: longer than 65536 bytes")
        << "an endless line is refused, not held";
    const std::string bogus = R"({"bogus": 1})";
    // Dropping 13 of the 65537 blanks and adding the 12 characters of the object gives exactly
    // 65536 bytes. The message about the field shows that the line was parsed and not refused for
    // its length.
    EXPECT_EQ(CheckError("{}\n{}\n" + longLine.substr(bogus.size() + 1) + bogus),
              "line 3: unknown field \"bogus\"")
        << "the longest line allowed";
}

// Played as it is read, without a check first (a FIFO): the frames before a bad line go out,
// and the line numbers hold however the reads cut the text.
TEST(ScenarioFileErrorTest, PlayedWithoutACheckTheRunStopsAtTheBadLine) {
    const QByteArray text = "{\"hours\": 1}\r\n\n# note\n{\"repeat\": 2}\n{\"hours\": 25.5}\n{}\n";
    for (const std::size_t maxRead : {1, 3, 64}) {
        SCOPED_TRACE("reads of " + std::to_string(maxRead));
        TMemoryInput input(text, maxRead);
        // Loop is on, so the test also shows that a bad line ends the run instead of sending it
        // back to the start.
        TScenarioPlayer player(TScenarioPlayer::InitialFields(NewYearNoon), true, input);
        TSourceFrame frame;
        int frames = 0;
        while (player.Next(frame)) {
            ++frames;
        }
        EXPECT_EQ(frames, 3);
        EXPECT_EQ(player.Error().toStdString(), "line 5: hours: expected a whole number 0..255");
    }
    TMemoryInput nothing(QByteArray("# only a comment"));
    TScenarioPlayer player(TScenarioPlayer::InitialFields(NewYearNoon), true, nothing);
    TSourceFrame frame;
    // With Loop on and no line to play, Next has to give up after one pass, or it would search for
    // ever.
    EXPECT_FALSE(player.Next(frame));
    EXPECT_EQ(player.Error().toStdString(), "no scenario lines (one JSON object a line)");
}

TEST(ScenarioBalanceTest, ALongBalanceSendsItsLengthAndSevenCharacters) {
    TMemoryInput input(QByteArray(R"({"balance": "Баланс 1234,56р"})"));
    TScenarioPlayer player(TScenarioPlayer::InitialFields(NewYearNoon), false, input);
    ASSERT_TRUE(player.Check());
    TSourceFrame frame;
    ASSERT_TRUE(player.Next(frame));
    // 6 letters, a space, 7 characters of number and the final letter make 15. The length field
    // keeps that figure although the frame has room for seven characters, so the decoded text
    // stops after the space.
    EXPECT_EQ(frame.Fields.BalanceLength, 15);
    EXPECT_EQ(TStatusDecoder().Decode(frame.Fields.ToFrame().data()).Balance, "Баланс ");
}
