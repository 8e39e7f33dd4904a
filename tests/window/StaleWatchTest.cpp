#include "StaleWatch.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>

using namespace std::chrono_literals;

namespace {

enum class TStep { Open, Frame, Silence, Close };

const char* StepName(TStep Step) {
    switch (Step) {
    case TStep::Open:
        return "open";
    case TStep::Frame:
        return "frame";
    case TStep::Silence:
        return "silence";
    case TStep::Close:
        return "close";
    }
    return "?";
}

// What the watch said at each step, as "stale"/"fresh", or "-" for nothing; "*" after the
// step's word when the silence is being timed afterwards.
QStringList Play(std::initializer_list<TStep> Steps) {
    // Long enough never to run out during a row: the rows play the silence themselves.
    TStaleWatch watch(1h);
    QStringList said;
    bool stale = false;
    QObject::connect(&watch, &TStaleWatch::Stale, [&] {
        said.back() += QStringLiteral("stale");
        stale = true;
    });
    QObject::connect(&watch, &TStaleWatch::Fresh, [&] {
        said.back() += QStringLiteral("fresh");
        stale = false;
    });
    for (const TStep step : Steps) {
        said << QString();
        switch (step) {
        case TStep::Open:
            watch.LineOpened();
            break;
        case TStep::Frame:
            watch.ValidFrame();
            break;
        case TStep::Silence:
            watch.SilenceElapsed();
            break;
        case TStep::Close:
            watch.LineClosed();
            break;
        }
        if (said.back().isEmpty()) {
            said.back() = QStringLiteral("-");
        }
        if (watch.Timing()) {
            said.back() += QLatin1Char('*');
        }
        EXPECT_EQ(watch.IsStale(), stale) << "after " << StepName(step);
    }
    return said;
}

} // namespace

TEST(StaleWatch, StaleAfterSilenceOrAClosedPortAndFreshWithTheNextFrame) {
    using enum TStep;
    const struct {
        const char* Name;
        std::initializer_list<TStep> Steps;
        QStringList Said;
    } rows[] = {
        {.Name = "nothing is stale at the start, nor when frames come",
         .Steps = {Open, Frame, Frame},
         .Said = {"-*", "-*", "-*"}},
        {.Name = "silence while open: stale once, fresh with the next frame",
         .Steps = {Open, Frame, Silence, Silence, Frame},
         .Said = {"-*", "-*", "stale", "-", "fresh*"}},
        {.Name = "a port that never sends goes stale too",
         .Steps = {Open, Silence},
         .Said = {"-*", "stale"}},
        {.Name = "closing makes the items stale and stops the timing",
         .Steps = {Open, Frame, Close},
         .Said = {"-*", "-*", "stale"}},
        {.Name = "the silence of a closed port is no news",
         .Steps = {Open, Frame, Close, Silence},
         .Said = {"-*", "-*", "stale", "-"}},
        {.Name = "a reconnect leaves the old items stale until a frame",
         .Steps = {Open, Frame, Close, Open, Silence, Frame},
         .Said = {"-*", "-*", "stale", "-*", "-", "fresh*"}},
        {.Name = "a closed port after silence says nothing more",
         .Steps = {Open, Silence, Close},
         .Said = {"-*", "stale", "-"}},
        {.Name = "a frame shown while closed is fresh, with nothing timed",
         .Steps = {Open, Close, Frame, Silence},
         .Said = {"-*", "stale", "fresh", "-"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Play(row.Steps), row.Said);
    }
}

// The timer itself: silence for the limit while open is told by the watch on its own, and
// timed again from a frame.
TEST(StaleWatch, TheTimerTellsTheSilence) {
    TStaleWatch watch(100ms);
    QSignalSpy stale(&watch, &TStaleWatch::Stale);
    watch.LineOpened();
    ASSERT_TRUE(stale.wait(5000));
    EXPECT_TRUE(watch.IsStale());
    EXPECT_FALSE(watch.Timing());

    QSignalSpy fresh(&watch, &TStaleWatch::Fresh);
    watch.ValidFrame();
    EXPECT_EQ(fresh.count(), 1);
    EXPECT_TRUE(watch.Timing()) << "a frame times the silence again";
    ASSERT_TRUE(stale.wait(5000));
    EXPECT_EQ(stale.count(), 2);
}

// Frames coming more often than the limit keep the items fresh for as long as they come, over
// several limits, and the silence is told a whole limit after the last of them.
TEST(StaleWatch, TheSilenceIsTimedFromTheLastFrame) {
    constexpr auto limit = 500ms;
    TStaleWatch watch(limit);
    QSignalSpy stale(&watch, &TStaleWatch::Stale);
    watch.LineOpened();
    QTimer frames;
    std::chrono::steady_clock::time_point last;
    int count = 0;
    QObject::connect(&frames, &QTimer::timeout, [&] {
        last = std::chrono::steady_clock::now();
        watch.ValidFrame();
        if (++count == 50) {
            frames.stop();
        }
    });
    frames.start(25ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frames.isActive() || stale.count() > 0; }, 10000));
    EXPECT_EQ(stale.count(), 0) << "stale after " << count << " frames";
    std::chrono::steady_clock::time_point told;
    QObject::connect(&watch, &TStaleWatch::Stale, [&] { told = std::chrono::steady_clock::now(); });
    ASSERT_TRUE(stale.wait(5000));
    EXPECT_GE(told - last, limit);
    EXPECT_EQ(stale.count(), 1);
}
