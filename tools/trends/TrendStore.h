#pragma once

#include "ChunkedVector.h"
#include "FrameHistory.h"
#include "TrendSample.h"
#include "TrendTimeColumn.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Every valid frame of a recording with its time, held compactly enough for a day at the
// line rate (two million frames in about 40 MB): the time, the values the charts draw, the
// bands' states where they change, and the rest of the frame as changes. Over each block of
// BLOCK frames it keeps the least and greatest value of every series, so that a chart of
// any span is drawn from the blocks inside it and the frames at its ends only.
class TTrendStore {
public:
    static constexpr std::size_t BLOCK = 64;

    struct TExtreme {
        std::int16_t Min = 1; // Min > Max: no value in the block
        std::int16_t Max = 0;
        std::uint8_t MinAt = 0; // the first frame in the block that holds Min
        std::uint8_t MaxAt = 0;
    };
    struct TBlock {
        std::array<TExtreme, TTrendSample::SERIES_COUNT> Series;
    };

    // TimeMs: the frame's time; a time before the last frame's is taken as the last frame's,
    // so that the times never go back. Frame: a whole, checksum-valid status frame.
    void Append(std::int64_t TimeMs, const std::uint8_t* Frame);

    std::size_t Size() const { return FTimes.Size(); }
    std::int64_t TimeMs(std::size_t Index) const { return FTimes[Index]; }
    const TTrendTimeColumn& Times() const { return FTimes; }
    const TTrendSample& Sample(std::size_t Index) const { return FSamples[Index]; }
    // The band bits (TTrendBands) of frame Index, and of every frame in [First, End) together.
    std::uint64_t Bands(std::size_t Index) const;
    std::uint64_t BandsWithin(std::size_t First, std::size_t End) const;
    // The frames stopped coming for a while (a live port's device went away): the next frame
    // appended follows a gap, across which the charts draw no line and the bands hold no state.
    void MarkGap();
    // Whether frame Index is the first after a gap.
    bool FollowsGap(std::size_t Index) const;
    // The first frames after the gaps within [First, End), in order.
    std::vector<std::size_t> GapsWithin(std::size_t First, std::size_t End) const;
    // Frame Index rebuilt: every field as it came (the bytes no field reads are zero).
    std::array<std::uint8_t, 80> Frame(std::size_t Index) const;
    // The summary of the frames Block * BLOCK ... + BLOCK - 1; only whole blocks have one.
    const TBlock& Block(std::size_t Block) const { return FBlocks[Block]; }
    std::size_t BlockCount() const { return FBlocks.Size(); }

    std::size_t MemoryBytes() const;

private:
    // The run of equal bands that frame Index belongs to.
    std::size_t BandRun(std::size_t Index) const;

    TTrendTimeColumn FTimes;
    TChunkedVector<TTrendSample> FSamples;
    TFrameHistory FHistory;
    TChunkedVector<TBlock, 12> FBlocks;
    TBlock FOpenBlock;
    // The bands change seldom: each run of frames with the same bands, by its first frame.
    TChunkedVector<std::size_t, 12> FBandRunStart;
    TChunkedVector<std::uint64_t, 12> FBandRunBands;
    // The first frame after each gap, in order; few (one per unplugging).
    std::vector<std::size_t> FGapEnds;
    bool FGapPending = false;
};
