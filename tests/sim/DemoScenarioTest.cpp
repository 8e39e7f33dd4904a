/*
 * Plays TDemoScenario and checks both its raw fields and the texts TStatusDecoder makes of them. A
 * run is a startup of Startup frames followed by cycles of Cycle frames, and the tests work out
 * their indexes from these two constants. Play advances the scenario it is given, while the
 * fixture's Texts makes a new one for each call, so its frame numbers count from the start of a
 * run. Runs shrinks a row of texts to its changes, which lets a test state a whole timeline as a
 * short list.
 */
#include "DemoScenario.h"
#include "PanelClock.h"
#include "StatusDecoder.h"
#include "StatusFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const QDateTime NewYearNoon = *TPanelClock::Parse(QStringLiteral("2024-01-01T12:00:00"));

constexpr int Startup = TDemoScenario::STARTUP_FRAMES;
constexpr int Cycle = TDemoScenario::CYCLE_FRAMES;

// Moves Demo on by Count frames, so a second call with the same object would carry on where the
// first stopped. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::vector<TStatusFields> Play(TDemoScenario& Demo, int Count) {
    std::vector<TStatusFields> frames;
    TSourceFrame frame;
    for (int i = 0; i < Count; ++i) {
        EXPECT_TRUE(Demo.Next(frame));
        EXPECT_FALSE(frame.DelayUs) << "the demonstration keeps the command line's cadence";
        frames.push_back(frame.Fields);
    }
    return frames;
}

class DemoScenarioTest : public ::testing::Test {
protected:
    // The texts the monitor shows for frames First..First+Count-1 of the demonstration.
    std::vector<TStatusTexts> Texts(int First, int Count, std::uint64_t Seed = 1,
                                    const QDateTime& Start = NewYearNoon) {
        TDemoScenario demo(Start, Seed);
        // The frames before First are played too and then skipped, since a scenario can only be
        // stepped forward from its start.
        const auto frames = Play(demo, First + Count);
        std::vector<TStatusTexts> texts;
        for (int i = First; i < First + Count; ++i) {
            // The array ToFrame returns is a temporary that lives until the end of this statement,
            // long enough for Decode to read it through data().
            texts.push_back(FDecoder.Decode(frames[i].ToFrame().data()));
        }
        return texts;
    }

    TStatusDecoder FDecoder;
};

// The values a text takes over the frames, each run of equal values once.
template <typename TGet>
std::vector<std::string> Runs(const std::vector<TStatusTexts>& Texts, TGet Get) {
    std::vector<std::string> runs;
    for (const auto& texts : Texts) {
        const std::string value = Get(texts);
        // Compares with the last run only, so a value that comes back is listed again: "", "",
        // "A", "A", "" gives "", "A", "".
        if (runs.empty() || runs.back() != value) {
            runs.push_back(value);
        }
    }
    return runs;
}

} // namespace

TEST_F(DemoScenarioTest, StartsItsModemFirst) {
    // One frame past the startup, so texts[Startup] is the first frame in working mode.
    const auto texts = Texts(0, Startup + 1);
    EXPECT_EQ(texts[0].ModemState, "Запуск");
    EXPECT_EQ(texts[1].ModemState, "Включение модема");
    EXPECT_EQ(texts[12].ModemState, "Регистрация в сети");
    EXPECT_EQ(texts[Startup - 1].ModemState, "Инициализация GPRS");
    EXPECT_EQ(texts[Startup].ModemState, "Рабочий режим");
    std::set<std::string> startupStates;
    for (int i = 0; i < Startup; ++i) {
        startupStates.insert(texts[i].ModemState);
    }
    EXPECT_EQ(startupStates.size(), 14u) << "16 states, two pairs of which share their text";

    EXPECT_EQ(texts[0].Temperature, "") << "no reading yet";
    EXPECT_EQ(texts[0].GsmLevel, "0%");
    EXPECT_EQ(texts[0].Troubles, 0x001) << "no GSM signal before registering";
    EXPECT_EQ(texts[0].Balance, "");
    EXPECT_NE(texts[Startup].GsmLevel, "0%");
    EXPECT_EQ(texts[Startup].Troubles, 0);
    EXPECT_EQ(texts[Startup].Balance, "123,45р");
    EXPECT_EQ(texts[Startup].State, "");
    EXPECT_EQ(texts[Startup].Group1, "Поставлена под охрану");
}

TEST_F(DemoScenarioTest, TheClockRunsOneSecondPerFrame) {
    // Frame 61 is 61 seconds after noon, which tests the carry into the minutes.
    auto texts = Texts(0, 62);
    EXPECT_EQ(texts[0].Time, "12:00:00 01/01/2024");
    EXPECT_EQ(texts[59].Time, "12:00:59 01/01/2024");
    EXPECT_EQ(texts[61].Time, "12:01:01 01/01/2024");

    texts = Texts(0, 3, 1, *TPanelClock::Parse(QStringLiteral("2024-12-31T23:59:59")));
    EXPECT_EQ(texts[1].Time, "00:00:00 01/01/2025");
}

TEST_F(DemoScenarioTest, OneCycleShowsEveryKindOfEvent) {
    // The extra frame belongs to the next cycle, so the step from one cycle to the next is covered
    // as well.
    const auto texts = Texts(Startup, Cycle + 1);

    EXPECT_EQ(Runs(texts, [](const auto& T) { return T.Zones[1].Alarm; }),
              (std::vector<std::string>{"", "Тревога", ""}));
    EXPECT_EQ(Runs(texts, [](const auto& T) { return T.Zones[4].State; }),
              (std::vector<std::string>{"Норма", "КЗ", "Обрыв", "Норма"}));
    // A single run means the zone stays bypassed through the whole cycle; the loop below shows
    // that the other five stay free of it.
    EXPECT_EQ(Runs(texts, [](const auto& T) { return T.Zones[3].Masked; }),
              (std::vector<std::string>{"Обход"}));
    for (const int zone : {0, 1, 2, 4, 5}) {
        EXPECT_EQ(Runs(texts, [zone](const auto& T) { return T.Zones[zone].Masked; }),
                  (std::vector<std::string>{""}));
    }
    // The empty texts in between show that at least one idle frame separates two operations.
    EXPECT_EQ(Runs(texts, [](const auto& T) { return T.State; }),
              (std::vector<std::string>{"", "Отправка СМС пользователю [1]", "", "Голосовой звонок",
                                        "", "Отправка по GPRS", "", "Отправка СМС доступа, тел [2]",
                                        "", "Отправка служебного СМС", ""}));
    const std::vector<std::string> armedDisarmedArmed = {"Поставлена под охрану", "Снята с охраны",
                                                         "Поставлена под охрану"};
    EXPECT_EQ(Runs(texts, [](const auto& T) { return T.Group1; }), armedDisarmedArmed);
    EXPECT_EQ(Runs(texts, [](const auto& T) { return T.Group2; }), armedDisarmedArmed);

    std::uint16_t troubles = 0;
    for (const auto& t : texts) {
        // Collects each bit that is up in some frame. The comparison for equality then also shows
        // that no trouble outside the two named ones appears.
        troubles |= t.Troubles;
    }
    EXPECT_EQ(troubles, 0x220) << "mains lost (bit 5) and the GPRS error carried in bit 9";

    // Each SMS costs 1,50; the cycle sends three.
    EXPECT_EQ(Runs(texts, [](const auto& T) { return T.Balance; }),
              (std::vector<std::string>{"123,45р", "121,95р", "120,45р", "118,95р"}));
    // The time left counts down to the end of each operation.
    EXPECT_EQ(texts[7].TimeToEndOperation, "6");
    // One less a frame: 6 at frame 7, 1 at frame 12, and no text once the operation is over at
    // frame 13.
    EXPECT_EQ(texts[12].TimeToEndOperation, "1");
    EXPECT_EQ(texts[13].TimeToEndOperation, "");
}

TEST_F(DemoScenarioTest, EventsAccumulateInTheLog) {
    const auto texts = Texts(0, Startup + 2 * Cycle);
    int previous = std::stoi(texts[0].EventsInLog);
    for (const auto& t : texts) {
        const int events = std::stoi(t.EventsInLog);
        // Equal counts are allowed because a frame need not log an event.
        EXPECT_GE(events, previous);
        previous = events;
    }
    const int afterOneCycle = std::stoi(texts[Startup + Cycle].EventsInLog);
    const int afterTwoCycles = std::stoi(texts.back().EventsInLog);
    EXPECT_GT(afterOneCycle, std::stoi(texts[Startup].EventsInLog) + 10);
    // Comparing the growth takes the events of the startup out of the sum.
    EXPECT_EQ(afterTwoCycles - afterOneCycle, afterOneCycle - std::stoi(texts[Startup].EventsInLog))
        << "every cycle logs the same events";
}

TEST_F(DemoScenarioTest, TheBalanceRunsLowAndIsToppedUp) {
    // A cycle costs 3 x 1,50 = 4,50. From 123,45 it takes 49 messages, 16 cycles and one more, to
    // reach 49,95, so 30 cycles leave room for the top-up too.
    const auto texts = Texts(Startup, 30 * Cycle);
    const auto lowAt =
        std::find_if(texts.begin(), texts.end(), [](const auto& T) { return T.Troubles & 0x008; });
    ASSERT_NE(lowAt, texts.end()) << "the low-balance trouble never showed";
    EXPECT_EQ(lowAt->Balance, "49,95р");
    // The search starts at the low frame because 123,45 is also the opening balance and would be
    // found at once from the beginning.
    const auto toppedUp =
        std::find_if(lowAt, texts.end(), [](const auto& T) { return T.Balance == "123,45р"; });
    ASSERT_NE(toppedUp, texts.end());
    EXPECT_EQ(toppedUp->Troubles & 0x008, 0);
}

TEST_F(DemoScenarioTest, ReadingsWanderWithinSensibleBounds) {
    TDemoScenario demo(NewYearNoon, 3);
    const auto frames = Play(demo, Startup + 3 * Cycle);
    std::set<int> temperatures, gsmLevels;
    int lowestSupply = 255, highestSupply = 0;
    // Startup frames are left out: they have no temperature yet and a GSM level of 0, which would
    // break the bounds below.
    for (int i = Startup; i < static_cast<int>(frames.size()); ++i) {
        temperatures.insert(frames[i].Temperature);
        gsmLevels.insert(frames[i].GsmLevel);
        lowestSupply = std::min<int>(lowestSupply, frames[i].SupplyVoltage);
        highestSupply = std::max<int>(highestSupply, frames[i].SupplyVoltage);
        for (const auto voltage : frames[i].ZoneVoltage) {
            EXPECT_GT(voltage, 0);
            EXPECT_LT(voltage, 255);
        }
    }
    EXPECT_GT(temperatures.size(), 1u);
    // A std::set is sorted, so its first and last elements are the lowest and highest reading.
    EXPECT_GE(*temperatures.begin(), 16);
    EXPECT_LE(*temperatures.rbegin(), 28);
    EXPECT_GT(gsmLevels.size(), 5u);
    EXPECT_GE(*gsmLevels.begin(), 55);
    EXPECT_LE(*gsmLevels.rbegin(), 95);
    // A volt is 18 units: 225 / 18 = 12.5 V, and the 246 below is about 13.7 V.
    EXPECT_EQ(lowestSupply, 225) << "the supply sags to the battery's 12.5 V without mains";
    EXPECT_GE(highestSupply, 246);
}

TEST_F(DemoScenarioTest, TheSeedFixesTheReadingsButNotTheTimeline) {
    TDemoScenario first(NewYearNoon, 42), again(NewYearNoon, 42), other(NewYearNoon, 43);
    const auto a = Play(first, 200), b = Play(again, 200), c = Play(other, 200);
    int differing = 0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(a[i].ToFrame(), b[i].ToFrame()) << "frame " << i;
        // The comparison counts as 0 or 1, so this adds up the frames in which the other seed
        // gives different bytes.
        differing += a[i].ToFrame() != c[i].ToFrame();
        const auto ta = FDecoder.Decode(a[i].ToFrame().data());
        const auto tc = FDecoder.Decode(c[i].ToFrame().data());
        // State, zone 5 and the troubles belong to the timeline, so they must agree even where the
        // readings of the two seeds differ.
        EXPECT_EQ(ta.State, tc.State) << "frame " << i;
        EXPECT_EQ(ta.Zones[4].State, tc.Zones[4].State) << "frame " << i;
        EXPECT_EQ(ta.Troubles, tc.Troubles) << "frame " << i;
    }
    EXPECT_GT(differing, 150);
}
