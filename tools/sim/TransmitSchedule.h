#pragma once

#include "ChunkSource.h"
#include "FrameSource.h"
#include "SimRandom.h"

#include <cstdint>
#include <deque>
#include <functional>

struct TTransmitOptions {
    std::uint64_t IntervalUs = 1'000'000;
    // Share of frames sent with one bit flipped, so that the checksum fails.
    double CorruptRate = 0;
    // Chance, before each frame, of a burst of noise on the line.
    double GarbageRate = 0;
    // Each frame written in two to four pieces with short pauses between them.
    bool Split = false;
    std::uint64_t Seed = 0;
    // Frames to send at most; 0 for no limit.
    std::int64_t FrameLimit = 0;
};

// Turns scenario frames into timed pieces of the byte stream: frames paced by
// their delays, never closer than the line can carry them, with the faults
// the options ask for.
//
// A noise burst is 1..NOISE_BURST_MAX bytes sent straight after the previous
// frame. One noise byte in NOISE_SYNC_ODDS is the sync byte 0x49, so that the
// receiver not only skips noise while hunting but also starts false frames
// and has to resynchronise from them; the rest are any other value.
class TTransmitSchedule : public TChunkSource {
public:
    static constexpr int NOISE_BURST_MAX = 16;
    static constexpr int NOISE_SYNC_ODDS = 8;
    static constexpr int SPLIT_PAUSE_MAX_US = 5000;

    TTransmitSchedule(TFrameSource& Frames, const TTransmitOptions& Options);
    // Faults drawn from Faults instead of a generator seeded from the options (tests).
    TTransmitSchedule(TFrameSource& Frames, const TTransmitOptions& Options, TSimRandom Faults);

    bool Next(TTimedCapture::TRecord& Out) override;

    // Called once, the first time a frame is due sooner after the previous one
    // than an 80-byte frame takes on the line; the frame then waits for the line.
    void SetOnDelayRaised(std::function<void(std::uint64_t RequestedUs)> Handler) {
        FOnDelayRaised = std::move(Handler);
    }

    std::int64_t FrameCount() const { return FFrameCount; }
    std::int64_t CorruptedCount() const { return FCorruptedCount; }
    std::int64_t NoiseBurstCount() const { return FNoiseBurstCount; }
    std::int64_t NoiseByteCount() const { return FNoiseByteCount; }

private:
    bool QueueNextFrame();
    void QueueNoise();
    void Queue(std::uint64_t DueUs, std::vector<std::uint8_t> Bytes);

    TFrameSource& FFrames;
    TTransmitOptions FOptions;
    // Faults draw from their own generator, so the scenario's wandering readings
    // do not change when faults are switched on.
    TSimRandom FRandom;
    std::function<void(std::uint64_t)> FOnDelayRaised;
    bool FDelayRaised = false;
    std::deque<TTimedCapture::TRecord> FPending;
    std::uint64_t FNominalUs = 0;
    std::uint64_t FLineFreeUs = 0;
    std::int64_t FFrameCount = 0;
    std::int64_t FCorruptedCount = 0;
    std::int64_t FNoiseBurstCount = 0;
    std::int64_t FNoiseByteCount = 0;
};
