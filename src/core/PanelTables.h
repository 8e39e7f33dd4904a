#pragma once

#include <array>
#include <string_view>

// Display texts of the panel's status values (UTF-8), indexed by the value they stand for.

inline constexpr int MODEM_STATE_COUNT = 17;
extern const std::array<std::string_view, MODEM_STATE_COUNT> ModemStateNames;

inline constexpr int TROUBLE_COUNT = 10;
extern const std::array<std::string_view, TROUBLE_COUNT> TroubleNames;
