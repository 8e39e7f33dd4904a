/*
 * Checks that the store gives back what was appended: whole frames, times, the extremes of each
 * block and the bands of a frame or a span. RandomFrames makes the input for the frame test, while
 * the others vary a few fields of TypicalPanel so that the expected answer can be worked out
 * beside the store. The time column is also tested by itself, with gaps of many days.
 */
#include "TrendStore.h"
#include "TrendBands.h"
#include "TrendTimeColumn.h"
#include "TypicalPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using TFrame = std::array<std::uint8_t, 80>;

// Frames whose every field byte is random, so that every byte the store keeps changes, and
// now and then a frame that repeats the one before.
std::vector<TFrame> RandomFrames(std::size_t Count, unsigned Seed) {
    std::mt19937 random(Seed);
    std::vector<TFrame> frames;
    while (frames.size() < Count) {
        // Starting from the frame before means that, when no new bytes are drawn, that frame is
        // repeated; this happens about one time in three.
        TFrame bytes = frames.empty() ? TFrame{} : frames.back();
        if (frames.empty() || random() % 3 != 0) {
            for (std::uint8_t& byte : bytes) {
                byte = static_cast<std::uint8_t>(random());
            }
        }
        // Random bytes need not form a frame that ToFrame would write. Passing them through Parse
        // and ToFrame first gives bytes that the fields can reproduce, so the store can be held to
        // an exact match.
        frames.push_back(TStatusFields::Parse(bytes.data()).ToFrame());
    }
    return frames;
}

TEST(TrendStore, RebuildsEveryFrameAsItCame) {
    // More than one checkpoint of the history and more than one chunk of storage.
    const std::vector<TFrame> frames = RandomFrames(70000, 1);
    TTrendStore store;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        store.Append(static_cast<std::int64_t>(i) * 1000, frames[i].data());
    }
    ASSERT_EQ(store.Size(), frames.size());
    // The first and last frames, and those on either side of 128 and 65536, where an index off by
    // one would show.
    for (std::size_t i :
         {std::size_t{0}, std::size_t{1}, std::size_t{127}, std::size_t{128}, std::size_t{129},
          std::size_t{65535}, std::size_t{65536}, frames.size() - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.Frame(i), frames[i]);
    }
    // 97 and 128 have no common factor, so the frames picked fall at every distance from a
    // multiple of 128.
    for (std::size_t i = 0; i < frames.size(); i += 97) {
        ASSERT_EQ(store.Frame(i), frames[i]) << i;
    }
}

TEST(TrendStore, TimesNeverGoBack) {
    const TFrame frame = TypicalPanel().ToFrame();
    TTrendStore store;
    // A time earlier than the one before is raised to it, and the frame is still stored: 4000
    // becomes 5000 and 6999 becomes 7000.
    for (const std::int64_t time : {5000, 4000, 7000, 6999}) {
        store.Append(time, frame.data());
    }
    EXPECT_EQ(store.TimeMs(0), 5000);
    EXPECT_EQ(store.TimeMs(1), 5000);
    EXPECT_EQ(store.TimeMs(2), 7000);
    EXPECT_EQ(store.TimeMs(3), 7000);
}

TEST(TrendStore, BlocksHoldTheExtremesOfTheirValues) {
    std::mt19937 random(2);
    TTrendStore store;
    std::vector<TStatusFields> fields;
    // The five frames beyond the third block do not make a block of their own, so BlockCount stays
    // at 3.
    for (int i = 0; i < 3 * static_cast<int>(TTrendStore::BLOCK) + 5; ++i) {
        TStatusFields f = TypicalPanel();
        f.ZoneVoltage[2] = static_cast<std::uint8_t>(random() % 4); // ties, so first ones count
        f.Temperature = random() % 5 == 0 ? TStatusFields::NO_TEMPERATURE
                                          : static_cast<std::int8_t>(random() % 50 - 25);
        fields.push_back(f);
        store.Append(i, f.ToFrame().data());
    }
    ASSERT_EQ(store.BlockCount(), 3u);
    for (std::size_t block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        const auto begin = fields.begin() + static_cast<long>(block * TTrendStore::BLOCK);
        const auto end = begin + TTrendStore::BLOCK;
        const auto [low, high] =
            std::minmax_element(begin, end, [](const TStatusFields& A, const TStatusFields& B) {
                return A.ZoneVoltage[2] < B.ZoneVoltage[2];
            });
        const TTrendStore::TExtreme& zone3 = store.Block(block).Series[2];
        EXPECT_EQ(zone3.Min, low->ZoneVoltage[2]);
        // MinAt and MaxAt count from the start of the block, not of the store. minmax_element
        // gives the first of equal least values, so low can be compared as it is.
        EXPECT_EQ(zone3.MinAt, low - begin);
        EXPECT_EQ(zone3.Max, high->ZoneVoltage[2]);
        // minmax_element gives the last of equal greatest; the store keeps the first.
        const auto firstHigh = std::find_if(begin, end, [&](const TStatusFields& F) {
            return F.ZoneVoltage[2] == high->ZoneVoltage[2];
        });
        EXPECT_EQ(zone3.MaxAt, firstHigh - begin);

        // Starts above every temperature made here, which run from -25 to 24. Frames without a
        // temperature are passed over, so their marker must not count as a least value.
        std::int16_t coldest = 127;
        for (auto f = begin; f != end; ++f) {
            if (f->HasTemperature()) {
                coldest = std::min<std::int16_t>(coldest, f->Temperature);
            }
        }
        EXPECT_EQ(store.Block(block).Series[TTrendSample::TEMPERATURE].Min, coldest);
    }
}

TEST(TrendStore, BandsOfEachFrameAndOfASpan) {
    // The alarm of zone 3 from frame 10 to 19, a short on zone 1 at frame 30 alone.
    TTrendStore store;
    for (int i = 0; i < 40; ++i) {
        TStatusFields fields = TypicalPanel();
        fields.ZoneAlarmMask = i >= 10 && i < 20 ? 0x04 : 0;
        fields.ZoneFaultMask = i == 30 ? 0x01 : 0;
        store.Append(i, fields.ToFrame().data());
    }
    const std::uint64_t alarm = std::uint64_t{1} << TTrendBands::Alarm(2);
    const std::uint64_t shorted = std::uint64_t{1} << TTrendBands::Short(0);
    for (std::size_t i = 0; i < store.Size(); ++i) {
        // Compares the whole set of bits, so a band that the typical panel should not raise would
        // fail too.
        EXPECT_EQ(store.Bands(i), (i >= 10 && i < 20 ? alarm : 0) | (i == 30 ? shorted : 0)) << i;
    }
    // The second index is not part of the span: frame 10 begins the alarm, so 0 to 10 is clear and
    // 0 to 11 is not. Likewise 20 to 30 falls between the alarm and the short and has neither.
    EXPECT_EQ(store.BandsWithin(0, 10), 0u);
    EXPECT_EQ(store.BandsWithin(0, 11), alarm);
    EXPECT_EQ(store.BandsWithin(19, 20), alarm);
    EXPECT_EQ(store.BandsWithin(20, 30), 0u);
    EXPECT_EQ(store.BandsWithin(5, 40), alarm | shorted);
    EXPECT_EQ(store.BandsWithin(31, 40), 0u);
}

TEST(TrendTimeColumn, KeepsTimesFarFromTheirChunksStart) {
    TTrendTimeColumn times;
    const std::int64_t day = 86400000;
    // 60 days are 5184000000 ms, more than an unsigned 32-bit number can hold, so a plain 32-bit
    // distance from the first time would not do.
    const std::vector<std::int64_t> expected = {1000,     1041,         1041,
                                                60 * day, 60 * day + 1, 400 * day};
    for (const std::int64_t time : expected) {
        times.Append(time);
    }
    ASSERT_EQ(times.Size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(times[i], expected[i]) << i;
    }
    EXPECT_EQ(times.FirstAtOrAfter(0), 0u);
    // Of the two frames at 1041 the first is meant, index 1. The time asked for may have a
    // fraction: 1041.5 lies after both and gives index 3. A time past the end gives the size.
    EXPECT_EQ(times.FirstAtOrAfter(1041), 1u);
    EXPECT_EQ(times.FirstAtOrAfter(1041.5), 3u);
    EXPECT_EQ(times.FirstAtOrAfter(60.0 * day + 1), 4u);
    EXPECT_EQ(times.FirstAtOrAfter(1e15), expected.size());
}

} // namespace
