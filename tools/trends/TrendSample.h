#pragma once

#include "StatusFields.h"

#include <array>
#include <cstdint>

// The values of one frame that the charts draw, kept for every frame of a recording in
// nine bytes: the raw values of the nine series.
struct TTrendSample {
    // The series, in the order the charts list them.
    enum TSeries : int {
        ZONE1_VOLTAGE, // ... ZONE1_VOLTAGE + 5: the six zones' line voltages
        SUPPLY_VOLTAGE = ZONE1_VOLTAGE + TStatusFields::ZONE_COUNT,
        GSM_LEVEL,
        TEMPERATURE,
        SERIES_COUNT
    };

    std::array<std::uint8_t, TStatusFields::ZONE_COUNT> ZoneVoltage{};
    std::uint8_t SupplyVoltage = 0;
    std::uint8_t GsmLevel = 0;
    std::int8_t Temperature = TStatusFields::NO_TEMPERATURE;

    static TTrendSample From(const TStatusFields& Fields) {
        return {Fields.ZoneVoltage, Fields.SupplyVoltage, Fields.GsmLevel, Fields.Temperature};
    }

    // The series' raw value; false when the frame has none (a temperature without reading).
    bool Value(int Series, int& Raw) const {
        if (Series < SUPPLY_VOLTAGE) {
            Raw = ZoneVoltage[static_cast<std::size_t>(Series)];
        } else if (Series == SUPPLY_VOLTAGE) {
            Raw = SupplyVoltage;
        } else if (Series == GSM_LEVEL) {
            Raw = GsmLevel;
        } else {
            Raw = Temperature;
            return Temperature != TStatusFields::NO_TEMPERATURE;
        }
        return true;
    }
    // A raw value as the chart shows it: volts, percent, degrees.
    static double Display(int Series, int Raw) {
        return Series <= SUPPLY_VOLTAGE ? TStatusFields::Volts(Raw) : Raw;
    }
};

static_assert(sizeof(TTrendSample) == 9);
