#pragma once

#include <array>
#include <string_view>

// Display texts of the panel's status values (UTF-8), indexed by the value they stand for.

inline constexpr int MODEM_STATE_COUNT = 17;
extern const std::array<std::string_view, MODEM_STATE_COUNT> ModemStateNames;

inline constexpr int TROUBLE_COUNT = 10;
extern const std::array<std::string_view, TROUBLE_COUNT> TroubleNames;

// A zone's line, indexed by TStatusFields::TLineState (normal, shorted, open); its alarm and
// its bypass.
inline constexpr int LINE_STATE_COUNT = 3;
inline constexpr std::array<std::string_view, LINE_STATE_COUNT> LineStateNames = {
    "Норма",
    "КЗ",
    "Обрыв",
};
inline constexpr std::string_view ZoneAlarmText = "Тревога";
inline constexpr std::string_view ZoneBypassText = "Обход";

// A group's state.
inline constexpr std::string_view GroupArmedText = "Поставлена под охрану";
inline constexpr std::string_view GroupDisarmedText = "Снята с охраны";
