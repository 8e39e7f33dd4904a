/*
 * Builds the bytes of the scripted morning: Frames sets the panel's fields for each step, and the
 * two captures wrap those same frames with or without record times, so that tests can compare the
 * ways of loading them.
 */
#include "TrendScenario.h"

#include "TimedCapture.h"
#include "TypicalPanel.h"
#include "WallTime.h"

namespace TrendScenario {

std::int64_t Start() {
    return *TWallTime::Parse("2024-03-15T08:30:00", 0);
}

std::vector<std::array<std::uint8_t, 80>> Frames() {
    constexpr std::uint8_t RestingRaw = 117; // 6.5 V
    constexpr std::uint8_t SagRaw = 90;      // 5.0 V
    std::vector<std::array<std::uint8_t, 80>> frames;
    for (int i = 0; i < FRAMES; ++i) {
        TStatusFields fields = TypicalPanel();
        fields.Year = 24;
        fields.Month = 3;
        fields.Day = 15;
        fields.Hours = 8;
        // i / 2 reaches 59 at the last frame, so the clock stays within 08:30; frames 40 and 41
        // both read 08:30:20.
        fields.Minutes = static_cast<std::uint8_t>(30 + i / 2 / 60);
        fields.Seconds = static_cast<std::uint8_t>(i / 2 % 60);
        // The sag covers frames 40 to 42 and the alarm 41 to 60, so they overlap for two frames.
        fields.ZoneVoltage[2] = i >= SAG_FROM && i < SAG_FROM + 3 ? SagRaw : RestingRaw;
        fields.ZoneAlarmMask = i >= ALARM_FROM && i <= ALARM_TO ? 0x04 : 0;
        frames.push_back(fields.ToFrame());
    }
    return frames;
}

std::string TimedCapture() {
    std::string capture(TTimedCapture::MAGIC);
    const auto frames = Frames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Frame 1 gets 7000000 + 500 * 1000 = 7500000 microseconds.
        TTimedCapture::AppendRecord(capture, FIRST_RECORD_US + i * SPACING_MS * 1000,
                                    frames[i].data(), 80);
    }
    return capture;
}

std::string RawCapture() {
    std::string capture;
    for (const auto& frame : Frames()) {
        capture.append(reinterpret_cast<const char*>(frame.data()), frame.size());
    }
    return capture;
}

} // namespace TrendScenario
