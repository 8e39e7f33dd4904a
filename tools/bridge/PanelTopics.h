#pragma once

#include "StatusChanges.h"

#include <array>
#include <cstddef>
#include <string>

// Where one panel's messages go: every topic under PREFIX/ID/, so that a broker's bridge or
// access list can pick out one site by its prefix.
//
//   bridge        "online" while the bridge runs, "offline" (also as its last will)
//   availability  "online" while frames arrive, "offline" otherwise
//   state         the JSON object of the current frame's texts, and its values
//   zone/N/state, zone/N/alarm, zone/N/bypass, zone/N/voltage, trouble/N, temperature,
//   modem_state, gsm_level, supply_voltage, time_to_end, events_in_log, activity, group/N,
//   balance       one item each, the window's text
//   value/...     one value each (TPanelValues): value/zone/N/line, value/trouble/mains_lost...
//   event         the timeline's lines
//   timeline      the happenings, one a message (TPanelEvents)
//   link          the line's health
class TPanelTopics {
public:
    TPanelTopics(const std::string& Prefix, const std::string& PanelId);

    const std::string& Base() const { return FBase; } // "PREFIX/ID/"
    const std::string& Bridge() const { return FBridge; }
    const std::string& Availability() const { return FAvailability; }
    const std::string& State() const { return FState; }
    const std::string& Event() const { return FEvent; }
    const std::string& Timeline() const { return FTimeline; }
    const std::string& Link() const { return FLink; }
    // The topic of a value, its level below value/ ("zone/3/line").
    std::string Value(const std::string& Level) const { return FValueBase + Level; }
    // The topic of the item Index of TStatusChanges::ItemNames.
    const std::string& Item(std::size_t Index) const { return FItems[Index]; }

    // The item's topic below the panel's: "zone/3/alarm" for "zone 3 alarm", "trouble/5" for
    // the sixth trouble, "group/1" for "group1", the timeline's own name for the rest.
    static std::string ItemLevel(std::size_t Index);

private:
    std::string FBase;
    std::string FBridge;
    std::string FAvailability;
    std::string FState;
    std::string FEvent;
    std::string FTimeline;
    std::string FLink;
    std::string FValueBase;
    std::array<std::string, TStatusChanges::ITEM_COUNT> FItems;
};
