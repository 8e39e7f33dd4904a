#pragma once

#include "TimelineJson.h"

#include <cstdint>
#include <optional>
#include <string>

// The line's health as the link topic gives it, totals since the bridge started:
//   {"crc_errors":2,"resyncs":1,"skipped":13,"unconfirmed":1,"events_dropped":0,
//    "since_frame_s":0.25}
// since_frame_s is null before the first frame.
struct TLinkHealth {
    TLinkCounts Line;
    std::int64_t Unconfirmed = 0;
    std::int64_t EventsDropped = 0;
    std::optional<double> SinceFrameS;

    // Whether a count differs, the time since the last frame aside.
    bool CountsDiffer(const TLinkHealth& Other) const {
        return Line != Other.Line || Unconfirmed != Other.Unconfirmed ||
               EventsDropped != Other.EventsDropped;
    }
    std::string Json() const;
};
