#pragma once

#include "ChunkedVector.h"
#include "StatusFields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of every frame that the samples do not keep (the clock, the masks, the modem,
// the log, the activity, the balance, ...), so that any frame of a recording can be rebuilt
// whole for its texts. They change seldom, so each frame keeps only the bytes that differ
// from the frame before (one byte when none does); every CHECKPOINT frames the whole set is
// kept, so a frame is rebuilt from at most CHECKPOINT - 1 differences.
class TFrameHistory {
public:
    static constexpr std::size_t CHECKPOINT = 128;

    // Frame: a whole status frame.
    void Append(const std::uint8_t* Frame);
    // Writes the kept bytes of frame Index into Frame; the others stay as they are.
    void Restore(std::size_t Index, std::uint8_t* Frame) const;

    std::size_t MemoryBytes() const;

private:
    // The number of offsets kept: the field bytes after the sync byte, up to the end of the
    // balance text, but the six zone voltages, the temperature, the GSM level and the supply
    // voltage, which the samples hold.
    static constexpr std::size_t KEPT = TStatusFields::BALANCE_TEXT +
                                        TStatusFields::BALANCE_CAPACITY - 1 -
                                        TStatusFields::ZONE_COUNT - 3;
    // The frame's offsets kept here: every field byte but the values the samples hold.
    static const std::array<std::uint8_t, KEPT>& Offsets();
    using TState = std::array<std::uint8_t, KEPT>;

    struct TCheckpoint {
        std::uint64_t Next; // where in FChanges the frame after it starts
        TState State;
    };

    TState FLast{};
    // Per frame: the number of bytes that changed, then for each its place in TState and
    // its value.
    TChunkedVector<std::uint8_t> FChanges;
    std::vector<TCheckpoint> FCheckpoints;
    std::size_t FSize = 0;
};
