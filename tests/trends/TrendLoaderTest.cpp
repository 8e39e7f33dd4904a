/*
 * Feeds the loader the scripted morning of TrendScenario as a timed capture, a raw capture and a
 * live line, and checks which clock the stored times come from. FeedInPieces delivers a capture in
 * random pieces and then ends it. ExpectSagAndAlarmAt looks at the resulting store through
 * TTrendColumns, so the path from bytes to chart is tested as a whole. The last two tests cover a
 * panel clock with an impossible date and a capture that breaks off inside a record.
 */
#include "TrendLoader.h"
#include "TimedCapture.h"
#include "TrendBands.h"
#include "TrendColumns.h"
#include "TrendScenario.h"
#include "TrendStore.h"
#include "TypicalPanel.h"
#include "WallTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace TrendScenario;

// Feeds Capture in pieces of random size, as a pipe would deliver it.
void FeedInPieces(TTrendLoader& Loader, const std::string& Capture) {
    // The seed is fixed, so each run cuts the capture at the same places. Pieces are 1 to 200
    // bytes long and pay no heed to where a frame or record begins.
    std::mt19937 random(14);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(Capture.data());
    for (std::size_t at = 0; at < Capture.size();) {
        const std::size_t piece = std::min<std::size_t>(random() % 200 + 1, Capture.size() - at);
        Loader.FeedCapture(bytes + at, piece);
        at += piece;
    }
    // Comes once, after the last piece, and before the callers look at the store or at Problem.
    Loader.EndCapture();
}

// The sag and the alarm as the charts of the whole recording show them.
void ExpectSagAndAlarmAt(const TTrendStore& Store, std::int64_t SagMs, std::int64_t AlarmMs) {
    const double from = static_cast<double>(Store.TimeMs(0));
    // The end of a span is left out, so the + 1 keeps the last frame in view.
    const double to = static_cast<double>(Store.TimeMs(Store.Size() - 1)) + 1;
    constexpr int Columns = 1000;
    const TTrendColumns view = TTrendColumns::Of(Store, from, to, Columns);
    const auto& zone3 = view.Series[TTrendSample::ZONE1_VOLTAGE + 2];
    // min_element gives the first of equal least points, so of the three sagging frames this is
    // the one where the sag begins.
    const auto lowest =
        std::min_element(zone3.begin(), zone3.end(),
                         [](const TTrendColumns::TPoint& A, const TTrendColumns::TPoint& B) {
                             return A.Value < B.Value;
                         });
    ASSERT_NE(lowest, zone3.end());
    EXPECT_DOUBLE_EQ(lowest->Value, 5.0);
    EXPECT_EQ(lowest->TimeMs, static_cast<double>(SagMs));
    // Zone 2 did not move.
    for (const TTrendColumns::TPoint& point : view.Series[TTrendSample::ZONE1_VOLTAGE + 1]) {
        EXPECT_DOUBLE_EQ(point.Value, 6.5);
    }

    const auto alarmed = [](std::uint64_t Bands) {
        return TTrendBands::Has(Bands, TTrendBands::Alarm(2));
    };
    const auto first = std::find_if(view.Bands.begin(), view.Bands.end(), alarmed);
    ASSERT_NE(first, view.Bands.end());
    const double columnMs = (to - from) / Columns;
    // For the timed capture the view is 119 * 500 + 1 = 59501 ms wide, a column is 59.501 ms, and
    // the alarm at 20500 ms falls in column 344.
    const auto expectedColumn = static_cast<long>((static_cast<double>(AlarmMs) - from) / columnMs);
    EXPECT_EQ(first - view.Bands.begin(), expectedColumn);
    // The alarm is over by frame 60, well before the end of even the shortened capture, so the
    // last column must be clear of it.
    EXPECT_FALSE(alarmed(view.Bands.back()));
}

TEST(TrendLoader, ATimedCaptureKeepsItsRecordTimesFromThePanelsClock) {
    TTrendStore store;
    TTrendLoader loader(store);
    FeedInPieces(loader, TimedCapture());
    EXPECT_TRUE(loader.Timed());
    EXPECT_EQ(loader.Problem(), "");
    ASSERT_EQ(store.Size(), static_cast<std::size_t>(FRAMES));
    for (std::size_t i = 0; i < store.Size(); ++i) {
        // The first record's own time, 7 seconds, is set equal to the panel's 08:30:00, and later
        // records count from there. Frame 1 is therefore at 500 ms although the panel's clock has
        // not yet moved on.
        ASSERT_EQ(store.TimeMs(i), Start() + static_cast<std::int64_t>(i) * 500) << i;
    }
    ExpectSagAndAlarmAt(store, Start() + SAG_FROM * 500, Start() + ALARM_FROM * 500);
}

TEST(TrendLoader, ARawCaptureTakesThePanelsClock) {
    TTrendStore store;
    TTrendLoader loader(store);
    FeedInPieces(loader, RawCapture());
    EXPECT_FALSE(loader.Timed());
    ASSERT_EQ(store.Size(), static_cast<std::size_t>(FRAMES));
    for (std::size_t i = 0; i < store.Size(); ++i) {
        // Without record times only the panel's whole seconds are left, so frames 0 and 1 share
        // one time and frames 2 and 3 the next.
        ASSERT_EQ(store.TimeMs(i), Start() + static_cast<std::int64_t>(i / 2) * 1000) << i;
    }
    // The halves are whole numbers: 40 / 2 and 41 / 2 are both 20, so the sag and the alarm begin
    // at the same stored second.
    ExpectSagAndAlarmAt(store, Start() + SAG_FROM / 2 * 1000, Start() + ALARM_FROM / 2 * 1000);
}

TEST(TrendLoader, ALiveLineTakesThePcsTimeOfArrival) {
    TTrendStore store;
    TTrendLoader loader(store);
    const auto frames = Frames();
    // More than two years after the date in the frames, so a time taken from the panel's clock
    // could not pass for the PC's.
    const std::int64_t pcStart = *TWallTime::Parse("2026-12-22T10:00:00", 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Each frame in two reads; the frame is complete with the second.
        loader.FeedLive(pcStart + static_cast<std::int64_t>(i) * 1000, frames[i].data(), 30);
        loader.FeedLive(pcStart + static_cast<std::int64_t>(i) * 1000 + 20, frames[i].data() + 30,
                        50);
    }
    ASSERT_EQ(store.Size(), static_cast<std::size_t>(FRAMES));
    // The first 30 bytes came at pcStart and the other 50 came 20 ms later; the frame has the time
    // of the read that completed it.
    EXPECT_EQ(store.TimeMs(0), pcStart + 20);
    ExpectSagAndAlarmAt(store, pcStart + SAG_FROM * 1000 + 20, pcStart + ALARM_FROM * 1000 + 20);
}

TEST(TrendLoader, APanelClockThatNamesNoMomentKeepsTheTimeBefore) {
    TStatusFields fields = TypicalPanel();
    std::string capture;
    // The seconds go 1, 2, 3 while the middle frame has month 13. That frame is still stored, with
    // the time 12:00:01 of the one before, and the third goes by its own clock again at 12:00:03.
    for (const int month : {1, 13, 1}) {
        fields.Month = static_cast<std::uint8_t>(month);
        fields.Seconds = static_cast<std::uint8_t>(fields.Seconds + 1);
        const auto frame = fields.ToFrame();
        capture.append(reinterpret_cast<const char*>(frame.data()), frame.size());
    }
    TTrendStore store;
    TTrendLoader loader(store);
    FeedInPieces(loader, capture);
    ASSERT_EQ(store.Size(), 3u);
    const std::int64_t noon = *TWallTime::Parse("2024-01-01T12:00:00", 0);
    EXPECT_EQ(store.TimeMs(0), noon + 1000);
    EXPECT_EQ(store.TimeMs(1), noon + 1000);
    EXPECT_EQ(store.TimeMs(2), noon + 3000);
}

TEST(TrendLoader, ADamagedCaptureKeepsWhatCouldBeReadAndSaysWhere) {
    const std::string whole = TimedCapture();
    // The capture ends inside the record of frame 100.
    const std::size_t recordSize = TTimedCapture::RECORD_HEADER_SIZE + 80;
    // The last 50 bytes are the record's header and 38 bytes of its frame, hence the 38 of 80 in
    // the message; cut - 50 is where that record starts.
    const std::size_t cut = TTimedCapture::MAGIC.size() + 100 * recordSize + 50;
    TTrendStore store;
    TTrendLoader loader(store);
    FeedInPieces(loader, whole.substr(0, cut));
    EXPECT_EQ(store.Size(), 100u);
    EXPECT_EQ(loader.Problem(),
              "the record at byte " + std::to_string(cut - 50) + " is cut short: 38 of 80 bytes");
    ExpectSagAndAlarmAt(store, Start() + SAG_FROM * 500, Start() + ALARM_FROM * 500);
}

} // namespace
