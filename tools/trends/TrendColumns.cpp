#include "TrendColumns.h"

#include "TrendStore.h"

#include <algorithm>
#include <cstddef>

namespace {

// The extremes of one series within one column.
struct TRange {
    bool Any = false;
    int Min = 0;
    int Max = 0;
    std::size_t MinAt = 0; // the frame that holds Min, the first one when several do
    std::size_t MaxAt = 0;

    void Add(int Low, std::size_t LowAt, int High, std::size_t HighAt) {
        if (!Any || Low < Min) {
            Min = Low;
            MinAt = LowAt;
        }
        if (!Any || High > Max) {
            Max = High;
            MaxAt = HighAt;
        }
        Any = true;
    }
};

using TRanges = std::array<TRange, TTrendSample::SERIES_COUNT>;

void AddSample(const TTrendSample& Sample, std::size_t Index, TRanges& Ranges) {
    for (int series = 0; series < TTrendSample::SERIES_COUNT; ++series) {
        int raw = 0;
        if (Sample.Value(series, raw)) {
            Ranges[static_cast<std::size_t>(series)].Add(raw, Index, raw, Index);
        }
    }
}

void AddPoint(const TTrendStore& Store, int Series, std::size_t Index, int Raw,
              std::vector<TTrendColumns::TPoint>& Points) {
    Points.push_back(
        {static_cast<double>(Store.TimeMs(Index)), TTrendSample::Display(Series, Raw)});
}

// The frame at Index as a point of every series that has a value in it.
void AddFrame(const TTrendStore& Store, std::size_t Index, TTrendColumns& Out) {
    const TTrendSample& sample = Store.Sample(Index);
    for (int series = 0; series < TTrendSample::SERIES_COUNT; ++series) {
        int raw = 0;
        if (sample.Value(series, raw)) {
            AddPoint(Store, series, Index, raw, Out.Series[static_cast<std::size_t>(series)]);
        }
    }
}

} // namespace

TTrendColumns TTrendColumns::Of(const TTrendStore& Store, double FromMs, double ToMs, int Columns) {
    TTrendColumns out;
    const std::size_t size = Store.Size();
    if (Columns <= 0 || !(ToMs > FromMs) || size == 0) {
        out.Bands.assign(static_cast<std::size_t>(std::max(Columns, 0)), 0);
        return out;
    }
    out.Bands.assign(static_cast<std::size_t>(Columns), 0);
    const double width = (ToMs - FromMs) / Columns;

    std::size_t first = Store.Times().FirstAtOrAfter(FromMs);
    if (first > 0) {
        AddFrame(Store, first - 1, out);
    }
    const std::size_t lastPoint = std::min(Store.Times().FirstAtOrAfter(ToMs), size - 1);
    for (const std::size_t gap : Store.GapsWithin(first > 0 ? first : 1, lastPoint + 1)) {
        out.GapsMs.push_back(static_cast<double>(Store.TimeMs(gap)));
    }
    for (int column = 0; column < Columns; ++column) {
        const std::size_t end = column + 1 == Columns
                                    ? Store.Times().FirstAtOrAfter(ToMs)
                                    : Store.Times().FirstAtOrAfter(FromMs + width * (column + 1));
        // The frame before the column held its state into it, unless a gap lies between
        // them; after the last frame nothing is known.
        const bool heldInto = first > 0 && first < size && !Store.FollowsGap(first);
        if (first < end) {
            out.Bands[static_cast<std::size_t>(column)] =
                Store.BandsWithin(heldInto ? first - 1 : first, end);
        } else if (heldInto) {
            out.Bands[static_cast<std::size_t>(column)] = Store.Bands(first - 1);
        }
        TRanges ranges;
        std::size_t index = first;
        while (index < end) {
            const std::size_t block = index / TTrendStore::BLOCK;
            if (index % TTrendStore::BLOCK == 0 && index + TTrendStore::BLOCK <= end &&
                block < Store.BlockCount()) {
                const TTrendStore::TBlock& summary = Store.Block(block);
                for (std::size_t series = 0; series < ranges.size(); ++series) {
                    const TTrendStore::TExtreme& extreme = summary.Series[series];
                    if (extreme.Min <= extreme.Max) {
                        ranges[series].Add(extreme.Min, index + extreme.MinAt, extreme.Max,
                                           index + extreme.MaxAt);
                    }
                }
                index += TTrendStore::BLOCK;
            } else {
                AddSample(Store.Sample(index), index, ranges);
                ++index;
            }
        }
        for (int series = 0; series < TTrendSample::SERIES_COUNT; ++series) {
            const TRange& range = ranges[static_cast<std::size_t>(series)];
            if (!range.Any) {
                continue;
            }
            std::vector<TPoint>& points = out.Series[static_cast<std::size_t>(series)];
            if (range.MinAt == range.MaxAt) {
                AddPoint(Store, series, range.MinAt, range.Min, points);
            } else if (range.MinAt < range.MaxAt) {
                AddPoint(Store, series, range.MinAt, range.Min, points);
                AddPoint(Store, series, range.MaxAt, range.Max, points);
            } else {
                AddPoint(Store, series, range.MaxAt, range.Max, points);
                AddPoint(Store, series, range.MinAt, range.Min, points);
            }
        }
        first = end;
    }
    if (first < size) {
        AddFrame(Store, first, out);
    }
    return out;
}
