#include "TrendTimeColumn.h"

void TTrendTimeColumn::Append(std::int64_t TimeMs) {
    const std::size_t index = FOffsets.Size();
    if (index % Chunk == 0) {
        FBases.push_back(TimeMs);
    }
    const std::int64_t offset = TimeMs - FBases.back();
    if (offset < FarOffset) {
        FOffsets.Append(static_cast<std::uint32_t>(offset));
    } else {
        FOffsets.Append(FarOffset);
        FFar.emplace(index, TimeMs);
    }
}

std::size_t TTrendTimeColumn::FirstAtOrAfter(double TimeMs) const {
    std::size_t low = 0;
    std::size_t high = Size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (static_cast<double>((*this)[middle]) < TimeMs) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

std::size_t TTrendTimeColumn::MemoryBytes() const {
    return FBases.capacity() * sizeof(std::int64_t) + FOffsets.MemoryBytes() +
           FFar.size() * (sizeof(std::size_t) + sizeof(std::int64_t) + 2 * sizeof(void*));
}
