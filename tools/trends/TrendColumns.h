#pragma once

#include "TrendSample.h"

#include <array>
#include <cstdint>
#include <vector>

class TTrendStore;

// What a chart of the span [FromMs, ToMs) draws on a plot Columns pixels wide, whatever the
// number of frames in it: per column and series the least and the greatest value, in the
// order they came, so that a spike of one frame stays visible at every zoom; and per column
// every band that held in any part of it.
struct TTrendColumns {
    struct TPoint {
        double TimeMs = 0;
        double Value = 0; // as the chart shows it (TTrendSample::Display)

        bool operator==(const TPoint&) const = default;
    };

    // Per series its points in time order; the frames just outside the span come first and
    // last, so that the lines run to the plot's edges.
    std::array<std::vector<TPoint>, TTrendSample::SERIES_COUNT> Series;
    // The times of the frames that follow a gap (TTrendStore::MarkGap) from the first point
    // to the last: no line runs from a point before such a time to one at or after it.
    std::vector<double> GapsMs;
    // Per column the band bits (TTrendBands) of its frames and of the frame before
    // them, whose state held until the column's first frame. A column between two frames
    // holds the state of the one before; a column after the last frame, or within a gap,
    // holds none.
    std::vector<std::uint64_t> Bands;

    static TTrendColumns Of(const TTrendStore& Store, double FromMs, double ToMs, int Columns);
};
