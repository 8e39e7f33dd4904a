#pragma once

#include <chrono>
#include <cstdint>

// The times of a live input's bytes as a clock on the wall shows them (WallTime.h): the wall
// time when the input was opened, plus the time since then on the steady clock. The PC's
// local time jumps back an hour at the change to winter time (and by any amount at a step of
// NTP); read anew for every piece, it would make the store hold all the later frames at its
// last time until the local time caught up.
class TLiveClock {
public:
    using TSteady = std::chrono::steady_clock;

    // Counts from WallMs, the wall time at the steady clock's moment Steady.
    void Start(std::int64_t WallMs, TSteady::time_point Steady);
    // The wall time at the steady clock's moment Now.
    std::int64_t At(TSteady::time_point Now) const;

private:
    std::int64_t FStartMs = 0;
    TSteady::time_point FStart;
};
