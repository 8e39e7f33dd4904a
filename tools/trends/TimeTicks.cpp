#include "TimeTicks.h"

#include "WallTime.h"

#include <cmath>

namespace {

constexpr std::int64_t S = TWallTime::SECOND;
constexpr std::int64_t M = TWallTime::MINUTE;
constexpr std::int64_t H = TWallTime::HOUR;
constexpr std::int64_t D = TWallTime::DAY;

constexpr std::int64_t Steps[] = {100,    200,    500,    S,       2 * S,  5 * S,  10 * S, 15 * S,
                                  30 * S, M,      2 * M,  5 * M,   10 * M, 15 * M, 30 * M, H,
                                  2 * H,  3 * H,  6 * H,  12 * H,  D,      2 * D,  7 * D,  14 * D,
                                  28 * D, 56 * D, 91 * D, 182 * D, 364 * D};

// Ticks never outnumber this, whatever the span and the width asked for.
constexpr std::size_t MaxTicks = 1000;

std::int64_t FloorTo(std::int64_t Value, std::int64_t Step) {
    const std::int64_t rest = Value % Step;
    return rest < 0 ? Value - rest - Step : Value - rest;
}

} // namespace

TTimeTicks TTimeTicks::Choose(double FromMs, double ToMs, double WidthPx, double MinGapPx) {
    TTimeTicks ticks;
    if (!(ToMs > FromMs) || !(WidthPx > 0) || !std::isfinite(FromMs) || !std::isfinite(ToMs)) {
        return ticks;
    }
    const double wanted = (ToMs - FromMs) * MinGapPx / WidthPx;
    ticks.FStepMs = Steps[std::size(Steps) - 1];
    for (const std::int64_t step : Steps) {
        if (static_cast<double>(step) >= wanted) {
            ticks.FStepMs = step;
            break;
        }
    }
    while ((ToMs - FromMs) / static_cast<double>(ticks.FStepMs) > MaxTicks) {
        ticks.FStepMs *= 2;
    }
    const auto from = static_cast<std::int64_t>(std::ceil(FromMs));
    std::int64_t tick = FloorTo(from, ticks.FStepMs);
    if (tick < from) {
        tick += ticks.FStepMs;
    }
    for (; static_cast<double>(tick) <= ToMs; tick += ticks.FStepMs) {
        ticks.FTicks.push_back(tick);
    }
    return ticks;
}

std::string TTimeTicks::Label(std::int64_t TickMs) const {
    if (FStepMs >= D || (TickMs % D == 0)) {
        return TWallTime::DayMonth(TickMs);
    }
    if (FStepMs < S) {
        return TWallTime::HoursMinutesSeconds(TickMs) + "." +
               std::to_string((TickMs % S + S) % S / 100);
    }
    return FStepMs < M ? TWallTime::HoursMinutesSeconds(TickMs) : TWallTime::HoursMinutes(TickMs);
}
