#include "TransmitSchedule.h"

#include "FrameAssembler.h"
#include "LineTiming.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint64_t FrameAirtimeUs = TLineTiming::AirtimeUs(TFrameAssembler::FRAME_SIZE);

// Keeps the fault generator apart from the scenario's, which uses the seed as it is.
constexpr std::uint64_t FaultStream = 0x9E3779B97F4A7C15ull;

} // namespace

TTransmitSchedule::TTransmitSchedule(TFrameSource& Frames, const TTransmitOptions& Options)
    : TTransmitSchedule(Frames, Options, TSimRandom(Options.Seed ^ FaultStream)) {}

TTransmitSchedule::TTransmitSchedule(TFrameSource& Frames, const TTransmitOptions& Options,
                                     TSimRandom Faults)
    : FFrames(Frames), FOptions(Options), FRandom(std::move(Faults)) {}

bool TTransmitSchedule::Next(TTimedCapture::TRecord& Out) {
    if (FPending.empty() && !QueueNextFrame()) {
        return false;
    }
    Out = std::move(FPending.front());
    FPending.pop_front();
    return true;
}

bool TTransmitSchedule::QueueNextFrame() {
    if (FOptions.FrameLimit > 0 && FFrameCount >= FOptions.FrameLimit) {
        return false;
    }
    TSourceFrame frame;
    if (!FFrames.Next(frame)) {
        return false;
    }
    const bool first = FFrameCount == 0;
    std::uint64_t delay = frame.DelayUs.value_or(first ? 0 : FOptions.IntervalUs);
    if (!first && delay < FrameAirtimeUs) {
        if (!FDelayRaised && FOnDelayRaised) {
            FOnDelayRaised(delay);
        }
        FDelayRaised = true;
        delay = FrameAirtimeUs;
    }
    FNominalUs += delay;
    ++FFrameCount;

    if (FOptions.GarbageRate > 0 && FRandom.Chance(FOptions.GarbageRate)) {
        QueueNoise();
    }

    auto bytes = frame.Fields.ToFrame();
    if (FOptions.CorruptRate > 0 && FRandom.Chance(FOptions.CorruptRate)) {
        // One flipped bit anywhere after the sync byte: CRC-8 catches every
        // single-bit error, so the frame fails for sure.
        const int bit = FRandom.Between(8, TFrameAssembler::FRAME_SIZE * 8 - 1);
        bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        ++FCorruptedCount;
    }

    std::uint64_t dueUs = FNominalUs;
    if (!FOptions.Split) {
        Queue(dueUs, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        return true;
    }
    std::vector<int> cuts;
    const int cutCount = FRandom.Between(1, 3);
    while (static_cast<int>(cuts.size()) < cutCount) {
        const int cut = FRandom.Between(1, TFrameAssembler::FRAME_SIZE - 1);
        if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end()) {
            cuts.push_back(cut);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(TFrameAssembler::FRAME_SIZE);
    int begin = 0;
    for (const int end : cuts) {
        Queue(dueUs, std::vector<std::uint8_t>(bytes.begin() + begin, bytes.begin() + end));
        dueUs = FLineFreeUs + static_cast<std::uint64_t>(FRandom.Between(1, SPLIT_PAUSE_MAX_US));
        begin = end;
    }
    return true;
}

void TTransmitSchedule::QueueNoise() {
    std::vector<std::uint8_t> noise(static_cast<std::size_t>(FRandom.Between(1, NOISE_BURST_MAX)));
    for (std::uint8_t& byte : noise) {
        if (FRandom.Between(1, NOISE_SYNC_ODDS) == 1) {
            byte = TFrameAssembler::FRAME_SYNC;
        } else {
            // Any of the 255 other values.
            const int value = FRandom.Between(0, 254);
            byte =
                static_cast<std::uint8_t>(value < TFrameAssembler::FRAME_SYNC ? value : value + 1);
        }
    }
    ++FNoiseBurstCount;
    FNoiseByteCount += static_cast<std::int64_t>(noise.size());
    // Straight after whatever the line carried last.
    Queue(FLineFreeUs, std::move(noise));
}

void TTransmitSchedule::Queue(std::uint64_t DueUs, std::vector<std::uint8_t> Bytes) {
    const std::uint64_t start = std::max(DueUs, FLineFreeUs);
    FLineFreeUs = start + TLineTiming::AirtimeUs(Bytes.size());
    FPending.push_back({start, std::move(Bytes)});
}
