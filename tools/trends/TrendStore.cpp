#include "TrendStore.h"

#include "TrendBands.h"

#include <algorithm>

void TTrendStore::Append(std::int64_t TimeMs, const std::uint8_t* Frame) {
    const std::size_t index = Size();
    FTimes.Append(index == 0 ? TimeMs : std::max(TimeMs, FTimes[index - 1]));
    const TStatusFields fields = TStatusFields::Parse(Frame);
    const TTrendSample sample = TTrendSample::From(fields);
    FSamples.Append(sample);
    const std::uint64_t bands = TTrendBands::Of(fields);
    const std::size_t runs = FBandRunStart.Size();
    if (runs == 0 || FBandRunBands[runs - 1] != bands) {
        FBandRunStart.Append(index);
        FBandRunBands.Append(bands);
    }
    FHistory.Append(Frame);
    if (FGapPending && index > 0) {
        FGapEnds.push_back(index);
    }
    FGapPending = false;

    const auto at = static_cast<std::uint8_t>(index % BLOCK);
    for (int series = 0; series < TTrendSample::SERIES_COUNT; ++series) {
        int raw = 0;
        if (!sample.Value(series, raw)) {
            continue;
        }
        TExtreme& extreme = FOpenBlock.Series[static_cast<std::size_t>(series)];
        const auto value = static_cast<std::int16_t>(raw);
        if (extreme.Min > extreme.Max) {
            extreme = {value, value, at, at};
        } else if (value < extreme.Min) {
            extreme.Min = value;
            extreme.MinAt = at;
        } else if (value > extreme.Max) {
            extreme.Max = value;
            extreme.MaxAt = at;
        }
    }
    if (at == BLOCK - 1) {
        FBlocks.Append(FOpenBlock);
        FOpenBlock = {};
    }
}

std::size_t TTrendStore::BandRun(std::size_t Index) const {
    std::size_t low = 0;
    std::size_t high = FBandRunStart.Size();
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (FBandRunStart[middle] <= Index) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

std::uint64_t TTrendStore::Bands(std::size_t Index) const {
    return FBandRunBands[BandRun(Index)];
}

std::uint64_t TTrendStore::BandsWithin(std::size_t First, std::size_t End) const {
    std::uint64_t bands = 0;
    for (std::size_t run = BandRun(First); run < FBandRunStart.Size() && FBandRunStart[run] < End;
         ++run) {
        bands |= FBandRunBands[run];
    }
    return bands;
}

void TTrendStore::MarkGap() {
    FGapPending = true;
}

bool TTrendStore::FollowsGap(std::size_t Index) const {
    return std::binary_search(FGapEnds.begin(), FGapEnds.end(), Index);
}

std::vector<std::size_t> TTrendStore::GapsWithin(std::size_t First, std::size_t End) const {
    return {std::lower_bound(FGapEnds.begin(), FGapEnds.end(), First),
            std::lower_bound(FGapEnds.begin(), FGapEnds.end(), End)};
}

std::array<std::uint8_t, 80> TTrendStore::Frame(std::size_t Index) const {
    // The history's bytes read as fields, the sample's values put in theirs; ToFrame makes
    // the rest (the sync byte, the unused bytes zeroed, the checksum).
    std::array<std::uint8_t, 80> kept{};
    FHistory.Restore(Index, kept.data());
    TStatusFields fields = TStatusFields::Parse(kept.data());
    const TTrendSample& sample = FSamples[Index];
    fields.ZoneVoltage = sample.ZoneVoltage;
    fields.Temperature = sample.Temperature;
    fields.GsmLevel = sample.GsmLevel;
    fields.SupplyVoltage = sample.SupplyVoltage;
    return fields.ToFrame();
}

std::size_t TTrendStore::MemoryBytes() const {
    return FTimes.MemoryBytes() + FSamples.MemoryBytes() + FHistory.MemoryBytes() +
           FBlocks.MemoryBytes() + FBandRunStart.MemoryBytes() + FBandRunBands.MemoryBytes() +
           FGapEnds.capacity() * sizeof(std::size_t);
}
