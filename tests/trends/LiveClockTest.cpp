#include "LiveClock.h"
#include "WallTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using namespace std::chrono_literals;
using TSteady = TLiveClock::TSteady;

TEST(TrendsLiveClock, StampsTheWallTimeOfTheStartPlusTheSteadyTimeSince) {
    // Opened half a second before the local time goes back an hour (03:00 to 02:00 on the
    // last Sunday of October): the frames of the hour after still follow one another.
    const std::int64_t start = *TWallTime::Parse("2026-10-25T02:59:59", 0) + 500;
    const TSteady::time_point opened{1000h};
    TLiveClock clock;
    clock.Start(start, opened);

    const struct {
        TSteady::duration Since;
        std::int64_t Ms;
    } cases[] = {{0ms, 0}, {1999us, 1}, {1s, 1000}, {90min, 90 * 60000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ms);
        EXPECT_EQ(clock.At(opened + c.Since), start + c.Ms);
    }

    // Opened again: counted from the new start.
    clock.Start(start + 7200000, opened + 3h);
    EXPECT_EQ(clock.At(opened + 3h + 2s), start + 7202000);
}

} // namespace
