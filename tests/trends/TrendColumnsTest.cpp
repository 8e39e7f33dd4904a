#include "TrendColumns.h"
#include "TrendBands.h"
#include "TrendStore.h"
#include "TypicalPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using TPoints = std::vector<TTrendColumns::TPoint>;

// The columns worked out the plain way, frame by frame, to hold the store's answer against.
TTrendColumns Reference(const TTrendStore& Store, double FromMs, double ToMs, int Columns) {
    TTrendColumns out;
    out.Bands.assign(static_cast<std::size_t>(Columns), 0);
    const std::size_t size = Store.Size();
    const double width = (ToMs - FromMs) / Columns;
    const auto columnEnd = [&](int Column) {
        return Column + 1 == Columns ? ToMs : FromMs + width * (Column + 1);
    };
    // The first column whose end lies after the frame; Columns when none does.
    const auto columnOf = [&](std::size_t Index) {
        const double time = static_cast<double>(Store.TimeMs(Index));
        int column = static_cast<int>(std::clamp((time - FromMs) / width, 0.0, 1.0 * Columns));
        while (column > 0 && time < columnEnd(column - 1)) {
            --column;
        }
        while (column < Columns && time >= columnEnd(column)) {
            ++column;
        }
        return column;
    };
    const auto point = [&](int Series, std::size_t Index) {
        int raw = 0;
        Store.Sample(Index).Value(Series, raw);
        return TTrendColumns::TPoint{static_cast<double>(Store.TimeMs(Index)),
                                     TTrendSample::Display(Series, raw)};
    };
    for (int series = 0; series < TTrendSample::SERIES_COUNT; ++series) {
        TPoints& points = out.Series[static_cast<std::size_t>(series)];
        std::size_t index = 0;
        for (; index < size && static_cast<double>(Store.TimeMs(index)) < FromMs; ++index) {
        }
        int raw = 0;
        if (index > 0 && Store.Sample(index - 1).Value(series, raw)) {
            points.push_back(point(series, index - 1));
        }
        for (int column = 0; column < Columns; ++column) {
            bool any = false;
            int low = 0;
            int high = 0;
            std::size_t lowAt = 0;
            std::size_t highAt = 0;
            for (; index < size && columnOf(index) == column; ++index) {
                if (!Store.Sample(index).Value(series, raw)) {
                    continue;
                }
                if (!any || raw < low) {
                    low = raw;
                    lowAt = index;
                }
                if (!any || raw > high) {
                    high = raw;
                    highAt = index;
                }
                any = true;
            }
            if (!any) {
                continue;
            }
            points.push_back(point(series, std::min(lowAt, highAt)));
            if (lowAt != highAt) {
                points.push_back(point(series, std::max(lowAt, highAt)));
            }
        }
        if (index < size && Store.Sample(index).Value(series, raw)) {
            points.push_back(point(series, index));
        }
    }
    // The gaps between the first point (the frame before the span) and the last (the frame
    // after it, or the last frame).
    std::size_t firstPoint = 0;
    for (; firstPoint < size && static_cast<double>(Store.TimeMs(firstPoint)) < FromMs;
         ++firstPoint) {
    }
    std::size_t lastPoint = firstPoint;
    for (; lastPoint < size && static_cast<double>(Store.TimeMs(lastPoint)) < ToMs; ++lastPoint) {
    }
    firstPoint = firstPoint > 0 ? firstPoint - 1 : 0;
    lastPoint = std::min(lastPoint, size - 1);
    for (std::size_t index = firstPoint + 1; index <= lastPoint; ++index) {
        if (Store.FollowsGap(index)) {
            out.GapsMs.push_back(static_cast<double>(Store.TimeMs(index)));
        }
    }
    for (int column = 0; column < Columns; ++column) {
        const double start = FromMs + width * column;
        std::uint64_t bands = 0;
        std::size_t index = 0;
        for (; index < size && static_cast<double>(Store.TimeMs(index)) < start; ++index) {
        }
        if (index > 0 && index < size && !Store.FollowsGap(index)) {
            bands |= Store.Bands(index - 1);
        }
        for (; index < size && columnOf(index) == column; ++index) {
            bands |= Store.Bands(index);
        }
        out.Bands[static_cast<std::size_t>(column)] = bands;
    }
    return out;
}

// A store of Count frames whose values and states wander at random, with the times now
// dense (several frames a millisecond), now sparse, and a gap now and then.
TTrendStore RandomStore(int Count, unsigned Seed) {
    std::mt19937 random(Seed);
    TTrendStore store;
    TStatusFields fields = TypicalPanel();
    std::int64_t time = 1700000000000;
    for (int i = 0; i < Count; ++i) {
        for (std::uint8_t& voltage : fields.ZoneVoltage) {
            voltage = static_cast<std::uint8_t>(100 + random() % 40);
        }
        fields.SupplyVoltage = static_cast<std::uint8_t>(random() % 256);
        fields.GsmLevel = static_cast<std::uint8_t>(random() % 3 + 70);
        fields.Temperature = random() % 7 == 0 ? TStatusFields::NO_TEMPERATURE
                                               : static_cast<std::int8_t>(random() % 60 - 30);
        if (random() % 50 == 0) {
            fields.ZoneAlarmMask = static_cast<std::uint8_t>(random() % 64);
            fields.ZoneFaultMask = static_cast<std::uint8_t>(random() % 64);
            fields.Troubles = static_cast<std::uint8_t>(random());
        }
        if (random() % 700 == 0) {
            store.MarkGap();
        }
        store.Append(time, fields.ToFrame().data());
        time += (i / 500) % 2 == 0 ? static_cast<std::int64_t>(random() % 3)
                                   : static_cast<std::int64_t>(random() % 5000);
    }
    return store;
}

void ExpectSameColumns(const TTrendColumns& Got, const TTrendColumns& Expected) {
    for (std::size_t series = 0; series < Got.Series.size(); ++series) {
        ASSERT_EQ(Got.Series[series], Expected.Series[series]) << "series " << series;
    }
    ASSERT_EQ(Got.Bands, Expected.Bands);
    ASSERT_EQ(Got.GapsMs, Expected.GapsMs);
}

TEST(TrendColumns, HoldTheLeastAndGreatestOfEveryColumnInTheirOrder) {
    const TTrendStore store = RandomStore(20000, 3);
    const double first = static_cast<double>(store.TimeMs(0));
    const double last = static_cast<double>(store.TimeMs(store.Size() - 1));
    std::mt19937 random(4);
    struct TSpan {
        double From;
        double To;
        int Columns;
    };
    std::vector<TSpan> spans = {{first, last + 1, 1000},
                                {first, last + 1, 1},
                                {first - 1e6, last + 1e6, 333},
                                {first + 10, first + 20, 50}};
    for (int i = 0; i < 40; ++i) {
        const double from = first + (last - first) * static_cast<double>(random() % 1000) / 1000.0;
        const double to = from + (last - from) * static_cast<double>(random() % 1000 + 1) / 1000.0;
        spans.push_back({from, to, static_cast<int>(random() % 1500 + 1)});
    }
    for (const TSpan& span : spans) {
        SCOPED_TRACE(std::to_string(span.From) + ".." + std::to_string(span.To) + " in " +
                     std::to_string(span.Columns));
        ExpectSameColumns(TTrendColumns::Of(store, span.From, span.To, span.Columns),
                          Reference(store, span.From, span.To, span.Columns));
    }
}

// A column may end one frame short of a block (the block's last frame the first of the next
// column): the block's summary then does not stand for the column, and the extreme in that
// last frame belongs to the next column alone.
TEST(TrendColumns, AColumnEndingAtABlocksLastFrameTakesNothingFromIt) {
    constexpr std::int64_t SpacingMs = 10;
    constexpr int Resting = 117;
    const struct {
        const char* Name;
        std::size_t Block;
        int Extreme; // the raw value of the block's last frame
    } cases[] = {
        {.Name = "least_in_the_first_blocks_last_frame", .Block = 0, .Extreme = 0},
        {.Name = "greatest_in_the_first_blocks_last_frame", .Block = 0, .Extreme = 255},
        {.Name = "least_in_a_later_blocks_last_frame", .Block = 3, .Extreme = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t last = c.Block * TTrendStore::BLOCK + TTrendStore::BLOCK - 1;
        TTrendStore store;
        TStatusFields fields = TypicalPanel();
        for (std::size_t i = 0; i < 2 * last + 2 * TTrendStore::BLOCK; ++i) {
            fields.ZoneVoltage[2] = static_cast<std::uint8_t>(i == last ? c.Extreme : Resting);
            store.Append(static_cast<std::int64_t>(i) * SpacingMs, fields.ToFrame().data());
        }
        // Two columns, the second starting at the block's last frame.
        const double boundary = static_cast<double>(last) * SpacingMs;
        const TTrendColumns got = TTrendColumns::Of(store, 0, 2 * boundary, 2);
        ExpectSameColumns(got, Reference(store, 0, 2 * boundary, 2));
        const TPoints& zone3 = got.Series[TTrendSample::ZONE1_VOLTAGE + 2];
        const double extreme = TTrendSample::Display(TTrendSample::ZONE1_VOLTAGE + 2, c.Extreme);
        EXPECT_EQ(std::count_if(
                      zone3.begin(), zone3.end(),
                      [&](const TTrendColumns::TPoint& Point) { return Point.Value == extreme; }),
                  1);
    }
}

// Across a gap no line runs and no state holds: the columns inside it are empty.
TEST(TrendColumns, AGapHoldsNoStateAndBreaksTheLines) {
    TStatusFields fields = TypicalPanel();
    fields.ZoneAlarmMask = 0x01;
    TTrendStore store;
    for (std::int64_t i = 0; i < 10; ++i) {
        store.Append(i * 100, fields.ToFrame().data());
    }
    store.MarkGap();
    for (std::int64_t i = 0; i < 10; ++i) {
        store.Append(10000 + i * 100, fields.ToFrame().data());
    }
    EXPECT_TRUE(store.FollowsGap(10));
    EXPECT_FALSE(store.FollowsGap(9));
    EXPECT_FALSE(store.FollowsGap(11));
    // Ten columns of a second each: the frames fill the first and the last.
    const TTrendColumns got = TTrendColumns::Of(store, 0, 11000, 11);
    ExpectSameColumns(got, Reference(store, 0, 11000, 11));
    EXPECT_EQ(got.GapsMs, std::vector<double>{10000});
    const bool alarm = TTrendBands::Has(got.Bands[0], TTrendBands::Alarm(0));
    EXPECT_TRUE(alarm);
    for (std::size_t column = 1; column < 10; ++column) {
        EXPECT_EQ(got.Bands[column], 0u) << column;
    }
    EXPECT_TRUE(TTrendBands::Has(got.Bands[10], TTrendBands::Alarm(0)));
    // A span wholly within the gap still knows of it: the lines cross the plot from the frame
    // before to the one after, and are not to be joined.
    EXPECT_EQ(TTrendColumns::Of(store, 2000, 3000, 5).GapsMs, std::vector<double>{10000});
}

TEST(TrendColumns, AOneFrameSpikeStaysAtEveryZoom) {
    TTrendStore store;
    TStatusFields fields = TypicalPanel();
    constexpr int Frames = 200000;
    constexpr int Spike = 123457;
    for (int i = 0; i < Frames; ++i) {
        fields.ZoneVoltage[2] = i == Spike ? 0 : 117;
        fields.ZoneAlarmMask = i == Spike + 1 ? 0x04 : 0;
        store.Append(i * 42, fields.ToFrame().data());
    }
    const double spikeMs = Spike * 42.0;
    for (const double span : {Frames * 42.0, 3600e3, 60e3, 1e3, 100.0}) {
        for (const int columns : {1, 200, 1500, 4000}) {
            SCOPED_TRACE(std::to_string(span) + " ms in " + std::to_string(columns));
            const double from = spikeMs - span / 3;
            const TTrendColumns view = TTrendColumns::Of(store, from, from + span, columns);
            const TPoints& zone3 = view.Series[TTrendSample::ZONE1_VOLTAGE + 2];
            const auto spike =
                std::find_if(zone3.begin(), zone3.end(),
                             [](const TTrendColumns::TPoint& Point) { return Point.Value == 0; });
            ASSERT_NE(spike, zone3.end());
            EXPECT_EQ(spike->TimeMs, spikeMs);
            // The alarm's one frame, in its column (give or take the rounding of where a
            // column starts).
            const auto column = static_cast<long>((spikeMs + 42 - from) / span * columns);
            const auto near = view.Bands.begin() + std::clamp(column - 1, 0L, columns - 1L);
            EXPECT_TRUE(std::any_of(
                near, view.Bands.begin() + std::min(column + 2, 1L * columns),
                [](std::uint64_t Bands) { return (Bands >> TTrendBands::Alarm(2)) & 1; }));
        }
    }
}

TEST(TrendColumns, NothingToDrawGivesEmptyColumns) {
    const TTrendStore empty;
    const TTrendColumns none = TTrendColumns::Of(empty, 0, 1000, 10);
    EXPECT_EQ(none.Bands, std::vector<std::uint64_t>(10, 0));
    for (const TPoints& points : none.Series) {
        EXPECT_TRUE(points.empty());
    }
    const TTrendStore store = RandomStore(100, 5);
    EXPECT_TRUE(TTrendColumns::Of(store, 1000, 1000, 10).Series[0].empty());
    EXPECT_TRUE(TTrendColumns::Of(store, 0, 1000, 0).Bands.empty());
}

} // namespace
