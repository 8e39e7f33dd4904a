#pragma once

#include <chrono>
#include <string>

// Time as the timeline gives it: the PC's local time, ISO 8601 with milliseconds and the
// offset from UTC, e.g. "2026-12-22T10:15:03.123+03:00" (an offset of zero is "+00:00").
std::string FormatPcTime(std::chrono::system_clock::time_point Time);
