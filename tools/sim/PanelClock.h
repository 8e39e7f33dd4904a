#pragma once

#include "StatusFields.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The panel's clock fields seen as a date and time.
class TPanelClock {
public:
    static constexpr int FIRST_YEAR = 2000;
    static constexpr int LAST_YEAR = 2255;

    // "YYYY-MM-DDTHH:MM:SS", or "now" for the PC's local time. Empty when the text
    // is not such a time or its year is one the panel cannot carry.
    static std::optional<QDateTime> Parse(const QString& Text);

    // When must be a valid time in FIRST_YEAR..LAST_YEAR.
    static void Set(TStatusFields& Fields, const QDateTime& When);

    // Moves the clock on by Seconds, carrying into minutes, hours, days and
    // months. A clock set to no real date or time (day 0, hour 25...) is left as it is.
    static void Advance(TStatusFields& Fields, int Seconds);
};
