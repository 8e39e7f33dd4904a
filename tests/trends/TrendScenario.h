#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A scripted morning for the trends tests: frames every half second from 08:30:00 on
// 2024-03-15 by the panel's clock (which moves on every second frame), zone 3's line sagging
// to 5.0 V for three frames, then zone 3 in alarm.
namespace TrendScenario {
inline constexpr int FRAMES = 120;
inline constexpr int SAG_FROM = 40;
inline constexpr int ALARM_FROM = 41;
inline constexpr int ALARM_TO = 60; // the alarm's last frame
inline constexpr std::int64_t SPACING_MS = 500;
inline constexpr std::uint64_t FIRST_RECORD_US = 7000000;

// 2024-03-15 08:30:00 on the wall (WallTime.h).
std::int64_t Start();
std::vector<std::array<std::uint8_t, 80>> Frames();
// The frames as a timed capture, a record each, from FIRST_RECORD_US on.
std::string TimedCapture();
std::string RawCapture();
} // namespace TrendScenario
