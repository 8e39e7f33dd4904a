#include "TrendTooltip.h"

#include "ItemCaptions.h"
#include "PanelTables.h"
#include "TrendStore.h"
#include "TrendTexts.h"
#include "WallTime.h"

#include <string_view>
#include <utility>

namespace {

void AddLine(std::string& Out, std::string_view Caption, const std::string& Text) {
    if (Text.empty()) {
        return;
    }
    Out += '\n';
    Out += Caption;
    Out += ": ";
    Out += Text;
}

} // namespace

TTrendTooltip::TTrendTooltip(std::string DecimalSeparator)
    : FDecoder(std::move(DecimalSeparator)) {}

std::string TTrendTooltip::Text(const TTrendStore& Store, std::size_t Index) const {
    const TStatusTexts texts = FDecoder.Decode(Store.Frame(Index).data());
    std::string out = TWallTime::Format(Store.TimeMs(Index));
    AddLine(out, ItemCaptions::Time, texts.Time);
    AddLine(out, ItemCaptions::SupplyVoltage, texts.Voltage);
    for (std::size_t zone = 0; zone < texts.Zones.size(); ++zone) {
        const TZoneTexts& z = texts.Zones[zone];
        std::string line = z.State;
        for (const std::string* text : {&z.Alarm, &z.Masked, &z.Voltage}) {
            if (!text->empty()) {
                line += ", " + *text;
            }
        }
        AddLine(out, TrendTexts::ZoneName(static_cast<int>(zone)), line);
    }
    AddLine(out, ItemCaptions::GsmLevel, texts.GsmLevel);
    AddLine(out, ItemCaptions::Temperature, texts.Temperature);
    AddLine(out, ItemCaptions::ModemState, texts.ModemState);
    AddLine(out, ItemCaptions::PanelState, texts.State);
    AddLine(out, ItemCaptions::TimeToEndOperation, texts.TimeToEndOperation);
    AddLine(out, ItemCaptions::EventsInLog, texts.EventsInLog);
    AddLine(out, ItemCaptions::Group1, texts.Group1);
    AddLine(out, ItemCaptions::Group2, texts.Group2);
    AddLine(out, ItemCaptions::Balance, texts.Balance);
    std::string troubles;
    for (int bit = 0; bit < TROUBLE_COUNT; ++bit) {
        if ((texts.Troubles >> bit) & 1) {
            troubles += troubles.empty() ? "" : ", ";
            troubles += TroubleNames[static_cast<std::size_t>(bit)];
        }
    }
    AddLine(out, ItemCaptions::Troubles, troubles);
    return out;
}
