#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where the time axis of a span puts its ticks and what it writes at them: round times
// (every 5 s, 10 min, 6 h, ...) at least MinGapPx apart, labelled to the precision the step
// needs; a tick at midnight gives the date instead when the step is below a day.
class TTimeTicks {
public:
    static TTimeTicks Choose(double FromMs, double ToMs, double WidthPx, double MinGapPx);

    std::int64_t StepMs() const { return FStepMs; }
    // The ticks within the span, in order.
    const std::vector<std::int64_t>& Ticks() const { return FTicks; }
    std::string Label(std::int64_t TickMs) const;

private:
    std::int64_t FStepMs = 0;
    std::vector<std::int64_t> FTicks;
};
