#include "StatusChanges.h"

#include "PanelTables.h"

#include <utility>

namespace {

constexpr std::size_t ZoneCount = std::tuple_size_v<decltype(TStatusTexts::Zones)>;

std::array<std::string, TStatusChanges::ITEM_COUNT> MakeItemNames() {
    std::array<std::string, TStatusChanges::ITEM_COUNT> names;
    std::size_t at = 0;
    for (std::size_t zone = 1; zone <= ZoneCount; ++zone) {
        const std::string prefix = "zone " + std::to_string(zone) + " ";
        for (const char* part : {"state", "alarm", "bypass", "voltage"}) {
            names[at++] = prefix + part;
        }
    }
    for (const std::string_view trouble : TroubleNames) {
        names[at++] = "trouble: " + std::string(trouble);
    }
    for (const char* item :
         {"temperature", "modem_state", "gsm_level", "supply_voltage", "time_to_end",
          "events_in_log", "activity", "group1", "group2", "balance"}) {
        names[at++] = item;
    }
    return names;
}

} // namespace

void TStatusChanges::Flatten(const TStatusTexts& Texts, TValues& Out) {
    std::size_t at = 0;
    for (const TZoneTexts& zone : Texts.Zones) {
        Out[at++] = zone.State;
        Out[at++] = zone.Alarm;
        Out[at++] = zone.Masked;
        Out[at++] = zone.Voltage;
    }
    for (int bit = 0; bit < TROUBLE_COUNT; ++bit) {
        Out[at++].assign(1, (Texts.Troubles >> bit) & 1 ? '1' : '0');
    }
    for (const std::string* text : {&Texts.Temperature, &Texts.ModemState, &Texts.GsmLevel,
                                    &Texts.Voltage, &Texts.TimeToEndOperation, &Texts.EventsInLog,
                                    &Texts.State, &Texts.Group1, &Texts.Group2, &Texts.Balance}) {
        Out[at++] = *text;
    }
}

const std::array<std::string, TStatusChanges::ITEM_COUNT>& TStatusChanges::ItemNames() {
    static const std::array<std::string, ITEM_COUNT> names = MakeItemNames();
    return names;
}

const std::vector<TStatusChanges::TChange>& TStatusChanges::Compare(const TStatusTexts& Texts) {
    const std::array<std::string, ITEM_COUNT>& names = ItemNames();
    Flatten(Texts, FNext);
    FChanges.clear();
    for (std::size_t i = 0; i < ITEM_COUNT; ++i) {
        if (!FHaveState || FNext[i] != FValues[i]) {
            FChanges.push_back({i, &names[i], FHaveState ? FValues[i] : std::string(), FNext[i]});
        }
    }
    FValues.swap(FNext);
    FHaveState = true;
    return FChanges;
}
