/*
 * Builds each timeline line by appending pieces to the caller's string. AppendStamp opens the JSON
 * object and leaves it open, AppendEvent adds the event's name, and the function for each kind of
 * line adds its own fields, the closing brace and the line feed. Texts pass through
 * AppendJsonString for escaping, while numbers are written as they are.
 */
#include "TimelineJson.h"

#include "StatusJson.h"

#include <algorithm>
#include <cmath>

namespace {

void AppendStamp(std::string& Out, const TLineStamp& Stamp) {
    Out += "{\"pc_time\":";
    AppendJsonString(Out, Stamp.PcTime);
    // Tests for presence, not for zero, so a capture time of 0 is still written. 1500000
    // microseconds come out as 1.5.
    if (Stamp.CaptureUs) {
        Out += ",\"capture_s\":";
        AppendSeconds(Out, static_cast<double>(*Stamp.CaptureUs) / 1e6);
    }
}

void AppendEvent(std::string& Out, const TLineStamp& Stamp, std::string_view Event) {
    AppendStamp(Out, Stamp);
    Out += ",\"event\":";
    AppendJsonString(Out, Event);
}

} // namespace

void AppendSeconds(std::string& Out, double Seconds) {
    // Rounding to whole milliseconds before the split lets a carry reach the seconds: 1.9996
    // becomes 2000 and prints as 2. A negative time counts as 0.
    const auto milliseconds = static_cast<long long>(std::llround(std::max(Seconds, 0.0) * 1000.0));
    Out += std::to_string(milliseconds / 1000);
    long long fraction = milliseconds % 1000;
    if (fraction == 0) {
        return;
    }
    // Counts the decimal places still to be written while trailing zeros go. For 12.050 the
    // fraction 50 becomes 5 with 2 places left, so one zero is put in front and the result is
    // 12.05. The loop ends because fraction is not zero here.
    int digits = 3;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    const std::string decimals = std::to_string(fraction);
    Out += '.';
    Out.append(static_cast<std::size_t>(digits) - decimals.size(), '0');
    Out += decimals;
}

void AppendChangesJson(std::string& Out, const TLineStamp& Stamp, std::string_view Time,
                       const std::vector<TStatusChanges::TChange>& Changes) {
    AppendStamp(Out, Stamp);
    Out += ",\"time\":";
    AppendJsonString(Out, Time);
    Out += ",\"changes\":[";
    for (std::size_t i = 0; i < Changes.size(); ++i) {
        // The comma goes before every change but the first, so the array has none trailing.
        Out += i == 0 ? "{\"item\":" : ",{\"item\":";
        AppendJsonString(Out, *Changes[i].Item);
        Out += ",\"old\":";
        AppendJsonString(Out, Changes[i].Old);
        Out += ",\"new\":";
        AppendJsonString(Out, Changes[i].New);
        Out += '}';
    }
    Out += "]}\n";
}

void AppendLinkJson(std::string& Out, const TLineStamp& Stamp, const TLinkCounts& Counts) {
    AppendEvent(Out, Stamp, "link");
    Out += ",\"crc_errors\":" + std::to_string(Counts.CrcErrors) +
           ",\"resyncs\":" + std::to_string(Counts.Resyncs) +
           ",\"skipped\":" + std::to_string(Counts.Skipped) + "}\n";
}

void AppendNoFrameJson(std::string& Out, const TLineStamp& Stamp, double Seconds) {
    AppendEvent(Out, Stamp, "no frame");
    Out += ",\"seconds\":";
    AppendSeconds(Out, Seconds);
    Out += "}\n";
}

void AppendFramesResumedJson(std::string& Out, const TLineStamp& Stamp, double AfterSeconds) {
    AppendEvent(Out, Stamp, "frames resumed");
    Out += ",\"after_s\":";
    AppendSeconds(Out, AfterSeconds);
    Out += "}\n";
}

void AppendPortJson(std::string& Out, const TLineStamp& Stamp, std::string_view Event,
                    std::string_view Port) {
    AppendEvent(Out, Stamp, Event);
    Out += ",\"port\":";
    AppendJsonString(Out, Port);
    Out += "}\n";
}

void AppendDroppedJson(std::string& Out, const TLineStamp& Stamp, std::int64_t Count) {
    AppendEvent(Out, Stamp, "events dropped");
    Out += ",\"count\":" + std::to_string(Count) + "}\n";
}
