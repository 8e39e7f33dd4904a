#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A sequence that only grows, held in chunks of a fixed size. Appending never moves what is
// already there, so a day of frames never needs twice its memory for a moment, as the
// doubling of one vector would, and no more than one chunk stands unused.
template <typename T, std::size_t ChunkShift = 16> class TChunkedVector {
public:
    static constexpr std::size_t CHUNK_SIZE = std::size_t{1} << ChunkShift;

    void Append(const T& Value) {
        if (FSize % CHUNK_SIZE == 0) {
            FChunks.push_back(std::make_unique_for_overwrite<T[]>(CHUNK_SIZE));
        }
        FChunks.back()[FSize % CHUNK_SIZE] = Value;
        ++FSize;
    }

    const T& operator[](std::size_t Index) const {
        return FChunks[Index >> ChunkShift][Index & (CHUNK_SIZE - 1)];
    }
    std::size_t Size() const { return FSize; }
    std::size_t MemoryBytes() const { return FChunks.size() * CHUNK_SIZE * sizeof(T); }

private:
    std::vector<std::unique_ptr<T[]>> FChunks;
    std::size_t FSize = 0;
};
