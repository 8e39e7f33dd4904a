#pragma once

#include "StatusTexts.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The panel's event timeline: what changed from one status frame to the next, item by item,
// in the texts the window shows.
//
// Items: "zone N state", "zone N alarm", "zone N bypass", "zone N voltage" (N 1..6),
// "trouble: <name>" (text "1" while the trouble is on, "0" otherwise), then "temperature",
// "modem_state", "gsm_level", "supply_voltage", "time_to_end", "events_in_log", "activity",
// "group1", "group2", "balance". The panel's clock is no item: it moves on every second, so
// comparing it would make every frame a change.
class TStatusChanges {
public:
    static constexpr std::size_t ITEM_COUNT = 6 * 4 + 10 + 10;
    using TValues = std::array<std::string, ITEM_COUNT>;

    struct TChange {
        std::size_t Index; // in ItemNames
        const std::string* Item;
        std::string Old;
        std::string New;
    };

    // The items' names, in the order changes are listed.
    static const std::array<std::string, ITEM_COUNT>& ItemNames();
    // The items' texts of one frame, in the order of ItemNames.
    static void Flatten(const TStatusTexts& Texts, TValues& Out);

    // The items of Texts that differ from the frame before. The first frame gives the whole
    // state: every item, as a change from "".
    const std::vector<TChange>& Compare(const TStatusTexts& Texts);
    // The items' texts of the frame compared last; empty texts before the first.
    const TValues& Values() const { return FValues; }

private:
    TValues FValues;
    TValues FNext;
    bool FHaveState = false;
    std::vector<TChange> FChanges;
};
