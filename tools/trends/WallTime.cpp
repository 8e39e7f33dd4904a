/*
 * Converts between a count of wall-clock milliseconds and calendar dates, texts and clock
 * readings. The formatters split the count into a date and the milliseconds of its day; the
 * panel's clock and full dates in text go the other way, through one range check. Parsing moves a
 * position along the text, and each reading step advances it only on success.
 */
#include "WallTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using namespace std::chrono;

// MsOfDay runs from 0 to DAY - 1, also for times before 1970.
struct TCivil {
    int Year;
    unsigned Month;
    unsigned Day;
    std::int64_t MsOfDay;
};

// Rounds down, where plain division rounds towards zero; Divisor must be positive. With DAY, -1
// gives -1 rather than 0, so the last millisecond of 1969 falls on the day before 1970-01-01.
std::int64_t FloorDiv(std::int64_t Value, std::int64_t Divisor) {
    return Value >= 0 ? Value / Divisor : -((-Value + Divisor - 1) / Divisor);
}

// For -1 the day is -1, which is 1969-12-31, and MsOfDay is -1 + 86400000 = 86399999.
TCivil Civil(std::int64_t WallMs) {
    const std::int64_t days = FloorDiv(WallMs, TWallTime::DAY);
    const year_month_day date{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()), WallMs - days * TWallTime::DAY};
}

std::optional<std::int64_t> FromCivil(int Year, unsigned Month, unsigned Day, unsigned Hours,
                                      unsigned Minutes, unsigned Seconds) {
    const year_month_day date{year{Year}, month{Month}, day{Day}};
    // ok() knows the lengths of months and leap years, so 30 February is refused; so is a leap
    // second, 60.
    if (!date.ok() || Hours > 23 || Minutes > 59 || Seconds > 59) {
        return std::nullopt;
    }
    // sys_days counts days from 1970-01-01: 1970-01-02 01:00 gives 86400000 + 3600000 = 90000000.
    return sys_days{date}.time_since_epoch().count() * TWallTime::DAY + Hours * TWallTime::HOUR +
           Minutes * TWallTime::MINUTE + Seconds * TWallTime::SECOND;
}

// Reads exactly Width digits at Text[At].
bool Digits(std::string_view Text, std::size_t& At, std::size_t Width, unsigned& Value) {
    // Checked before any character is read, so a short text fails without reading past its end.
    if (At + Width > Text.size()) {
        return false;
    }
    Value = 0;
    for (std::size_t i = 0; i < Width; ++i) {
        const char c = Text[At + i];
        if (c < '0' || c > '9') {
            return false;
        }
        Value = Value * 10 + static_cast<unsigned>(c - '0');
    }
    At += Width;
    return true;
}

// On a mismatch At stays put, so the caller can try another character at the same place.
bool Expect(std::string_view Text, std::size_t& At, char C) {
    if (At < Text.size() && Text[At] == C) {
        ++At;
        return true;
    }
    return false;
}

// "HH:MM[:SS]" to the end of Text.
bool TimeOfDay(std::string_view Text, std::size_t At, unsigned& Hours, unsigned& Minutes,
               unsigned& Seconds) {
    Seconds = 0;
    if (!Digits(Text, At, 2, Hours) || !Expect(Text, At, ':') || !Digits(Text, At, 2, Minutes)) {
        return false;
    }
    // Text may end after the minutes, but once anything follows it must be a colon and two digits:
    // "12:00:" fails.
    if (At < Text.size() && (!Expect(Text, At, ':') || !Digits(Text, At, 2, Seconds))) {
        return false;
    }
    // Refuses trailing characters, as in "12:00:05Z".
    return At == Text.size();
}

} // namespace

std::optional<std::int64_t> TWallTime::FromPanelClock(const TStatusFields& Fields) {
    // The panel's year counts from 2000: 24 becomes 2024.
    return FromCivil(2000 + Fields.Year, Fields.Month, Fields.Day, Fields.Hours, Fields.Minutes,
                     Fields.Seconds);
}

std::int64_t TWallTime::Now() {
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local = {};
    localtime_r(&seconds, &local);
    // Adds the zone's offset at this moment, summer time included, to the UTC count: two hours
    // east of UTC adds 7200000 ms.
    return duration_cast<milliseconds>(now.time_since_epoch()).count() +
           static_cast<std::int64_t>(local.tm_gmtoff) * SECOND;
}

std::string TWallTime::Format(std::int64_t WallMs) {
    const TCivil civil = Civil(WallMs);
    char text[64];
    // For 43205123 ms into the day: 12 hours, 720 % 60 = 0 minutes, 43205 % 60 = 5 seconds and 123
    // ms.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld.%03lld", civil.Year,
                  civil.Month, civil.Day, static_cast<long long>(civil.MsOfDay / HOUR),
                  static_cast<long long>(civil.MsOfDay / MINUTE % 60),
                  static_cast<long long>(civil.MsOfDay / SECOND % 60),
                  static_cast<long long>(civil.MsOfDay % SECOND));
    return text;
}

std::string TWallTime::HoursMinutes(std::int64_t WallMs) {
    const TCivil civil = Civil(WallMs);
    char text[64];
    // Seconds are cut off, not rounded: 12:00:59 shows as 12:00.
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(civil.MsOfDay / HOUR),
                  static_cast<long long>(civil.MsOfDay / MINUTE % 60));
    return text;
}

std::string TWallTime::HoursMinutesSeconds(std::int64_t WallMs) {
    const TCivil civil = Civil(WallMs);
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld",
                  static_cast<long long>(civil.MsOfDay / HOUR),
                  static_cast<long long>(civil.MsOfDay / MINUTE % 60),
                  static_cast<long long>(civil.MsOfDay / SECOND % 60));
    return text;
}

std::string TWallTime::DayMonth(std::int64_t WallMs) {
    const TCivil civil = Civil(WallMs);
    char text[64];
    std::snprintf(text, sizeof text, "%02u.%02u", civil.Day, civil.Month);
    return text;
}

std::optional<std::int64_t> TWallTime::Parse(std::string_view Text, std::int64_t Day) {
    unsigned hours = 0;
    unsigned minutes = 0;
    unsigned seconds = 0;
    // Tried first; a full date fails at its third character, which is no colon, and is then read
    // from the start below.
    if (TimeOfDay(Text, 0, hours, minutes, seconds)) {
        // TimeOfDay checks only the form, so "24:00" gets this far and is refused here; FromCivil
        // does this for full dates.
        if (hours > 23 || minutes > 59 || seconds > 59) {
            return std::nullopt;
        }
        // Day may be any moment of the day meant, as it is first taken back to midnight.
        return FloorDiv(Day, DAY) * DAY + hours * HOUR + minutes * MINUTE + seconds * SECOND;
    }
    std::size_t at = 0;
    unsigned yearValue = 0;
    unsigned monthValue = 0;
    unsigned dayValue = 0;
    if (!Digits(Text, at, 4, yearValue) || !Expect(Text, at, '-') ||
        !Digits(Text, at, 2, monthValue) || !Expect(Text, at, '-') ||
        !Digits(Text, at, 2, dayValue) || !(Expect(Text, at, 'T') || Expect(Text, at, ' ')) ||
        !TimeOfDay(Text, at, hours, minutes, seconds)) {
        return std::nullopt;
    }
    return FromCivil(static_cast<int>(yearValue), monthValue, dayValue, hours, minutes, seconds);
}
