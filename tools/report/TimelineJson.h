#pragma once

#include "StatusChanges.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The timeline's output format: one JSON object a line, each starting with "pc_time" (the
// PC's time, PcTime.h) and, when a timed capture is decoded, "capture_s" (seconds since the
// recording started, to the millisecond).
//
//   {"pc_time":...,"time":"12:00:05 01/01/2024","changes":[{"item":"zone 3 alarm","old":"",
//    "new":"Тревога"}]}
//   {"pc_time":...,"event":"link","crc_errors":2,"resyncs":1,"skipped":13}
//   {"pc_time":...,"event":"no frame","seconds":3}
//   {"pc_time":...,"event":"frames resumed","after_s":12.5}
//   {"pc_time":...,"event":"port lost","port":"/dev/ttyUSB0"}

struct TLineStamp {
    std::string PcTime;
    std::optional<std::uint64_t> CaptureUs;
};

// Link health counted since the line before.
struct TLinkCounts {
    std::int64_t CrcErrors = 0;
    std::int64_t Resyncs = 0;
    std::int64_t Skipped = 0;

    bool operator==(const TLinkCounts&) const = default;
};

// Panel clock text Time, then the changes of one frame.
void AppendChangesJson(std::string& Out, const TLineStamp& Stamp, std::string_view Time,
                       const std::vector<TStatusChanges::TChange>& Changes);
void AppendLinkJson(std::string& Out, const TLineStamp& Stamp, const TLinkCounts& Counts);
void AppendNoFrameJson(std::string& Out, const TLineStamp& Stamp, double Seconds);
void AppendFramesResumedJson(std::string& Out, const TLineStamp& Stamp, double AfterSeconds);
// The line's own events where a program keeps reading across them:
// {"pc_time":...,"event":"port lost","port":"/dev/ttyUSB0"} and "port opened".
void AppendPortJson(std::string& Out, const TLineStamp& Stamp, std::string_view Event,
                    std::string_view Port);
// Lines a program could not pass on and had to drop: {"pc_time":...,"event":"events dropped",
// "count":12}.
void AppendDroppedJson(std::string& Out, const TLineStamp& Stamp, std::int64_t Count);

// Seconds to the millisecond, without the locale's say and without trailing zeros:
// 3, 0.25, 12.345.
void AppendSeconds(std::string& Out, double Seconds);
