#pragma once

#include "StatusFields.h"

#include <array>
#include <string>

// What the user calls the panel's zones and groups ("Front door", "Ground floor"): the names
// of their entities in Home Assistant, of their values and of the happenings about them.
struct TPanelNames {
    static constexpr int GROUP_COUNT = 2;

    std::array<std::string, TStatusFields::ZONE_COUNT> Zones;
    std::array<std::string, GROUP_COUNT> Groups;
};
