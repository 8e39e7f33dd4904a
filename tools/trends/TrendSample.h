#pragma once

#include "StatusFields.h"

#include <array>
#include <cstdint>

// What the charts and the bands draw of one frame, kept for every frame of a recording in
// 16 bytes: the raw values of the nine series and the states of the bands.
struct TTrendSample {
    // The series, in the order the charts list them.
    enum TSeries : int {
        ZONE1_VOLTAGE, // ... ZONE1_VOLTAGE + 5: the six zones' line voltages
        SUPPLY_VOLTAGE = ZONE1_VOLTAGE + TStatusFields::ZONE_COUNT,
        GSM_LEVEL,
        TEMPERATURE,
        SERIES_COUNT
    };

    // The bands, one bit each in Bands(): for every zone its line open, its line shorted,
    // its alarm and its bypass, then the ten troubles.
    static constexpr int BandOpen(int Zone) { return Zone; }
    static constexpr int BandShort(int Zone) { return 6 + Zone; }
    static constexpr int BandAlarm(int Zone) { return 12 + Zone; }
    static constexpr int BandBypass(int Zone) { return 18 + Zone; }
    static constexpr int BandTrouble(int Bit) { return 24 + Bit; }
    static constexpr int BAND_COUNT = 34;

    std::uint32_t ZoneBands = 0; // the zones' band bits, 0..23
    std::uint16_t Troubles = 0;  // the trouble value, bits 0..9
    std::array<std::uint8_t, TStatusFields::ZONE_COUNT> ZoneVoltage{};
    std::uint8_t SupplyVoltage = 0;
    std::uint8_t GsmLevel = 0;
    std::int8_t Temperature = TStatusFields::NO_TEMPERATURE;

    static TTrendSample From(const TStatusFields& Fields);

    std::uint64_t Bands() const {
        return ZoneBands | (static_cast<std::uint64_t>(Troubles) << BandTrouble(0));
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
        return Series <= SUPPLY_VOLTAGE ? Raw / 18.0 : Raw;
    }
};

static_assert(sizeof(TTrendSample) == 16);
