#include "LiveClock.h"

void TLiveClock::Start(std::int64_t WallMs, TSteady::time_point Steady) {
    FStartMs = WallMs;
    FStart = Steady;
}

std::int64_t TLiveClock::At(TSteady::time_point Now) const {
    return FStartMs + std::chrono::duration_cast<std::chrono::milliseconds>(Now - FStart).count();
}
