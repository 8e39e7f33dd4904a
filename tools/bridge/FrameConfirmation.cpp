#include "FrameConfirmation.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// The clock may stand still (a panel whose clock is stopped) or move on by up to this much
// between two frames of an unbroken stream.
constexpr std::int64_t MaxClockStepS = 2;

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

std::vector<TPanelFrame> TFrameConfirmation::Add(const TPanelFrame& Frame, bool AfterDiscard) {
    const std::int64_t clock = Clock(Frame.Fields);
    const bool unbroken =
        !AfterDiscard && FLastClock && clock >= *FLastClock && clock - *FLastClock <= MaxClockStepS;
    FLastClock = clock;
    TStatusChanges::TValues values;
    TStatusChanges::Flatten(Frame.Texts, values);
    std::vector<TPanelFrame> publish;
    if (FHeld) {
        if (!unbroken && !Agrees(values)) {
            ++FUnconfirmed;
        } else {
            publish.push_back(std::move(*FHeld));
            FPublished = FHeldValues;
            FHavePublished = true;
        }
        FHeld.reset();
    }
    if (!unbroken) {
        FHeld = Frame;
        FHeldValues = std::move(values);
    } else {
        publish.push_back(Frame);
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
    FLastClock.reset();
}

std::int64_t TFrameConfirmation::Clock(const TStatusFields& Fields) {
    // Days of 24 hours of 60 minutes of 60 seconds exactly; months and years stretched to the
    // largest values the bytes take, so that the number still grows with the date. A month's
    // or a year's end then looks like a jump: one frame waits for the next.
    std::int64_t value = Fields.Year;
    value = value * 256 + Fields.Month;
    value = value * 256 + Fields.Day;
    value = value * 24 + Fields.Hours;
    value = value * 60 + Fields.Minutes;
    return value * 60 + Fields.Seconds;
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
