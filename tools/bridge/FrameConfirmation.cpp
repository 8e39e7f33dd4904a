#include "FrameConfirmation.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

std::array<bool, TStatusChanges::ITEM_COUNT> MakeMeasurements() {
    constexpr std::string_view Named[] = {"temperature", "gsm_level", "supply_voltage",
                                          "time_to_end", "events_in_log"};
    std::array<bool, TStatusChanges::ITEM_COUNT> measurements{};
    for (std::size_t i = 0; i < measurements.size(); ++i) {
        const std::string& name = TStatusChanges::ItemNames()[i];
        measurements[i] = (name.starts_with("zone ") && name.ends_with(" voltage")) ||
                          std::find(std::begin(Named), std::end(Named), name) != std::end(Named);
    }
    return measurements;
}

} // namespace

std::vector<TStatusTexts> TFrameConfirmation::Add(const TStatusTexts& Texts, bool AfterDiscard) {
    TStatusChanges::TValues values;
    TStatusChanges::Flatten(Texts, values);
    std::vector<TStatusTexts> publish;
    if (FHeld) {
        const bool confirmed = Agrees(values);
        if (!confirmed) {
            ++FUnconfirmed;
        } else if (AfterDiscard) {
            publish.push_back(std::move(*FHeld));
            FPublished = FHeldValues;
            FHavePublished = true;
        }
        FHeld.reset();
    }
    if (AfterDiscard) {
        FHeld = Texts;
        FHeldValues = std::move(values);
    } else {
        publish.push_back(Texts);
        FPublished = std::move(values);
        FHavePublished = true;
    }
    return publish;
}

void TFrameConfirmation::Drop() {
    if (FHeld) {
        ++FUnconfirmed;
        FHeld.reset();
    }
}

bool TFrameConfirmation::IsMeasurement(std::size_t Index) {
    static const std::array<bool, TStatusChanges::ITEM_COUNT> measurements = MakeMeasurements();
    return measurements[Index];
}

bool TFrameConfirmation::Agrees(const TStatusChanges::TValues& Next) const {
    for (std::size_t i = 0; i < Next.size(); ++i) {
        if (IsMeasurement(i)) {
            continue;
        }
        const bool changed = !FHavePublished || FHeldValues[i] != FPublished[i];
        if (changed && Next[i] != FHeldValues[i]) {
            return false;
        }
    }
    return true;
}
