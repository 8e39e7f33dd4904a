#include "FrameHistory.h"

#include "StatusFields.h"

const std::array<std::uint8_t, TFrameHistory::KEPT>& TFrameHistory::Offsets() {
    static const std::array<std::uint8_t, KEPT> offsets = [] {
        using F = TStatusFields;
        std::array<std::uint8_t, KEPT> kept{};
        std::size_t at = 0;
        for (int offset = 1; offset < F::BALANCE_TEXT + F::BALANCE_CAPACITY; ++offset) {
            const bool sampled =
                (offset >= F::ZONE_VOLTAGE && offset < F::ZONE_VOLTAGE + F::ZONE_COUNT) ||
                offset == F::TEMPERATURE || offset == F::GSM_LEVEL || offset == F::SUPPLY_VOLTAGE;
            if (!sampled) {
                kept.at(at++) = static_cast<std::uint8_t>(offset);
            }
        }
        return kept;
    }();
    return offsets;
}

void TFrameHistory::Append(const std::uint8_t* Frame) {
    const auto& offsets = Offsets();
    std::uint8_t changes[2 * KEPT];
    std::uint8_t count = 0;
    for (std::uint8_t slot = 0; slot < offsets.size(); ++slot) {
        const std::uint8_t value = Frame[offsets[slot]];
        if (value != FLast[slot]) {
            changes[2 * count] = slot;
            changes[2 * count + 1] = value;
            ++count;
            FLast[slot] = value;
        }
    }
    FChanges.Append(count);
    for (int i = 0; i < 2 * count; ++i) {
        FChanges.Append(changes[i]);
    }
    if (FSize % CHECKPOINT == 0) {
        FCheckpoints.push_back({FChanges.Size(), FLast});
    }
    ++FSize;
}

void TFrameHistory::Restore(std::size_t Index, std::uint8_t* Frame) const {
    const TCheckpoint& checkpoint = FCheckpoints[Index / CHECKPOINT];
    TState state = checkpoint.State;
    std::uint64_t at = checkpoint.Next;
    for (std::size_t frame = Index - Index % CHECKPOINT; frame < Index; ++frame) {
        const std::uint8_t count = FChanges[at++];
        for (std::uint8_t i = 0; i < count; ++i) {
            const std::uint8_t slot = FChanges[at++];
            state[slot] = FChanges[at++];
        }
    }
    const auto& offsets = Offsets();
    for (std::size_t slot = 0; slot < offsets.size(); ++slot) {
        Frame[offsets[slot]] = state[slot];
    }
}

std::size_t TFrameHistory::MemoryBytes() const {
    return FChanges.MemoryBytes() + FCheckpoints.capacity() * sizeof(TCheckpoint);
}
