/*
 * Converts between QDateTime and the panel's separate clock bytes. Parse gives a checked time, Set
 * spreads it over the fields, and Advance rebuilds a time from them, adds seconds and stores the
 * result through Set.
 */
#include "PanelClock.h"

#include <QDate>
#include <QTime>

namespace {

bool InPanelRange(const QDateTime& When) {
    return When.isValid() && When.date().year() >= TPanelClock::FIRST_YEAR &&
           When.date().year() <= TPanelClock::LAST_YEAR;
}

} // namespace

std::optional<QDateTime> TPanelClock::Parse(const QString& Text) {
    const QDateTime when = Text == QLatin1String("now")
                               ? QDateTime::currentDateTime()
                               : QDateTime::fromString(Text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Text that fails to parse gives an invalid time, refused here too.
    if (!InPanelRange(when)) {
        return std::nullopt;
    }
    return when;
}

void TPanelClock::Set(TStatusFields& Fields, const QDateTime& When) {
    const QDate date = When.date();
    const QTime time = When.time();
    Fields.Seconds = static_cast<std::uint8_t>(time.second());
    Fields.Minutes = static_cast<std::uint8_t>(time.minute());
    Fields.Hours = static_cast<std::uint8_t>(time.hour());
    Fields.Day = static_cast<std::uint8_t>(date.day());
    Fields.Month = static_cast<std::uint8_t>(date.month());
    // 2024 is stored as 24; 2255 just fits as 255.
    Fields.Year = static_cast<std::uint8_t>(date.year() - FIRST_YEAR);
}

void TPanelClock::Advance(TStatusFields& Fields, int Seconds) {
    const QDate date(FIRST_YEAR + Fields.Year, Fields.Month, Fields.Day);
    const QTime time(Fields.Hours, Fields.Minutes, Fields.Seconds);
    if (Seconds == 0 || !date.isValid() || !time.isValid()) {
        return;
    }
    // UTC: the panel's clock knows no daylight-saving jumps.
    const QDateTime later = QDateTime(date, time, Qt::UTC).addSecs(Seconds);
    // One second past 23:59:59 on 31 December 2255 is out of range, so the clock stays put.
    if (InPanelRange(later)) {
        Set(Fields, later);
    }
}
