#include "TrendStore.h"

#include "Crc8.h"
#include "FrameAssembler.h"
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

std::array<std::uint8_t, 80> TTrendStore::Frame(std::size_t Index) const {
    std::array<std::uint8_t, 80> frame{};
    frame[0] = TFrameAssembler::FRAME_SYNC;
    FHistory.Restore(Index, frame.data());
    const TTrendSample& sample = FSamples[Index];
    for (int zone = 0; zone < TStatusFields::ZONE_COUNT; ++zone) {
        frame[static_cast<std::size_t>(TStatusFields::ZONE_VOLTAGE + zone)] =
            sample.ZoneVoltage[static_cast<std::size_t>(zone)];
    }
    frame[TStatusFields::TEMPERATURE] = static_cast<std::uint8_t>(sample.Temperature);
    frame[TStatusFields::GSM_LEVEL] = sample.GsmLevel;
    frame[TStatusFields::SUPPLY_VOLTAGE] = sample.SupplyVoltage;
    frame[79] = Crc8(frame.data(), TFrameAssembler::CHECKSUM_LENGTH);
    return frame;
}

std::size_t TTrendStore::MemoryBytes() const {
    return FTimes.MemoryBytes() + FSamples.MemoryBytes() + FHistory.MemoryBytes() +
           FBlocks.MemoryBytes() + FBandRunStart.MemoryBytes() + FBandRunBands.MemoryBytes();
}
