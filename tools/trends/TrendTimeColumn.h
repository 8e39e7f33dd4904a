#pragma once

#include "ChunkedVector.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The times of a recording's frames, in milliseconds, never decreasing. Four bytes a frame:
// each chunk of frames keeps the time of its first and every frame its distance from it.
// A frame too far from its chunk's first (49 days, a live run left open across a long
// silence) keeps its time aside.
class TTrendTimeColumn {
public:
    // TimeMs: at least the time appended last.
    void Append(std::int64_t TimeMs);

    std::int64_t operator[](std::size_t Index) const {
        const std::uint32_t offset = FOffsets[Index];
        if (offset == FarOffset) {
            return FFar.at(Index);
        }
        return FBases[Index / Chunk] + offset;
    }
    std::size_t Size() const { return FOffsets.Size(); }
    // The first frame whose time is at or after TimeMs; Size() when there is none.
    std::size_t FirstAtOrAfter(double TimeMs) const;
    std::size_t MemoryBytes() const;

private:
    static constexpr std::size_t Chunk = TChunkedVector<std::uint32_t>::CHUNK_SIZE;
    static constexpr std::uint32_t FarOffset = 0xFFFFFFFF;

    std::vector<std::int64_t> FBases;
    TChunkedVector<std::uint32_t> FOffsets;
    std::unordered_map<std::size_t, std::int64_t> FFar;
};
