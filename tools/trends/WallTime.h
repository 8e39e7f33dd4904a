#pragma once

#include "StatusFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Times as a clock on the wall shows them: milliseconds since 1970-01-01 00:00 of the
// calendar, without time zone, so that the panel's clock, the PC's local time and the axis
// labels need no conversion between them (and a day always has 24 hours).
class TWallTime {
public:
    static constexpr std::int64_t SECOND = 1000;
    static constexpr std::int64_t MINUTE = 60 * SECOND;
    static constexpr std::int64_t HOUR = 60 * MINUTE;
    static constexpr std::int64_t DAY = 24 * HOUR;

    // The panel's clock; none when it does not name a moment (month 13, hour 24, ...).
    static std::optional<std::int64_t> FromPanelClock(const TStatusFields& Fields);
    // The PC's local time now.
    static std::int64_t Now();

    // "2024-01-01 12:00:05.123"
    static std::string Format(std::int64_t WallMs);
    // "12:00", "12:00:05", "01.01"
    static std::string HoursMinutes(std::int64_t WallMs);
    static std::string HoursMinutesSeconds(std::int64_t WallMs);
    static std::string DayMonth(std::int64_t WallMs);

    // "2024-01-01T12:00:05", "2024-01-01 12:00" (seconds may be left out), or a time of day
    // alone, "12:00[:05]", on the day of Day. None for anything else.
    static std::optional<std::int64_t> Parse(std::string_view Text, std::int64_t Day);
};
