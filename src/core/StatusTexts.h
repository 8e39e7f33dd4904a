#pragma once

#include <array>
#include <cstdint>
#include <string>

// Every display text of one status frame (UTF-8), as the window shows it.
// An empty text clears its item.
struct TZoneTexts {
    std::string State;   // "Норма", "КЗ" or "Обрыв"
    std::string Alarm;   // "Тревога" or empty
    std::string Masked;  // "Обход" or empty
    std::string Voltage; // line voltage, one decimal

    bool operator==(const TZoneTexts&) const = default;
};

struct TStatusTexts {
    std::string Time;
    std::array<TZoneTexts, 6> Zones;
    std::uint16_t Troubles = 0; // shown as check boxes, one per trouble bit
    std::string Temperature;
    std::string ModemState;
    std::string GsmLevel;
    std::string Voltage;
    std::string TimeToEndOperation;
    std::string EventsInLog;
    std::string State; // the panel's current sending activity
    std::string Group1;
    std::string Group2;
    std::string Balance;

    bool operator==(const TStatusTexts&) const = default;
};
