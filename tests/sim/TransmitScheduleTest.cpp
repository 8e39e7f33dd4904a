#include "TransmitSchedule.h"
#include "DemoFrames.h"
#include "DemoScenario.h"
#include "FrameAssembler.h"
#include "LineTiming.h"
#include "PanelClock.h"
#include "TypicalPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace {

using TRecords = std::vector<TTimedCapture::TRecord>;

constexpr std::uint64_t FrameAirtimeUs = 41'667;

// Frames with given delays; Seconds numbers them.
class TListSource : public TFrameSource {
public:
    explicit TListSource(std::vector<std::optional<std::uint64_t>> Delays)
        : FDelays(std::move(Delays)) {}

    bool Next(TSourceFrame& Out) override {
        if (FNext == FDelays.size()) {
            return false;
        }
        Out.Fields = TypicalPanel();
        Out.Fields.Seconds = static_cast<std::uint8_t>(FNext);
        Out.DelayUs = FDelays[FNext++];
        return true;
    }

private:
    std::vector<std::optional<std::uint64_t>> FDelays;
    std::size_t FNext = 0;
};

TRecords Drain(TTransmitSchedule& Schedule) {
    TRecords records;
    TTimedCapture::TRecord record;
    while (Schedule.Next(record)) {
        records.push_back(record);
    }
    return records;
}

std::vector<std::uint8_t> Stream(const TRecords& Records) {
    std::vector<std::uint8_t> bytes;
    for (const auto& record : Records) {
        bytes.insert(bytes.end(), record.Bytes.begin(), record.Bytes.end());
    }
    return bytes;
}

TTransmitOptions WithLimit(TTransmitOptions Options, int Frames) {
    Options.FrameLimit = Frames;
    return Options;
}

// The demonstration's first frames through the schedule with these options.
struct TDemoRun {
    TDemoRun(const TTransmitOptions& Options, int Frames)
        : Demo(*TPanelClock::Parse(QStringLiteral("2024-01-01T12:00:00")), Options.Seed),
          Schedule(Demo, WithLimit(Options, Frames)), Records(Drain(Schedule)) {}

    TDemoScenario Demo;
    TTransmitSchedule Schedule;
    TRecords Records;
};

struct TReceived {
    std::vector<TFrame> Frames;
    std::int64_t Packets = 0;
    std::int64_t CrcErrors = 0;
    std::int64_t Resyncs = 0;
    std::int64_t Skipped = 0;
};

TReceived Receive(const std::vector<std::uint8_t>& Bytes) {
    TReceived received;
    TFrameAssembler assembler([&received](const std::uint8_t* Frame) {
        TFrame frame;
        std::copy(Frame, Frame + 80, frame.begin());
        received.Frames.push_back(frame);
    });
    assembler.ProcessBytes(Bytes.data(), Bytes.size());
    received.Packets = assembler.PacketCount();
    received.CrcErrors = assembler.CrcErrorCount();
    received.Resyncs = assembler.ResyncCount();
    received.Skipped = assembler.SkippedCount();
    return received;
}

} // namespace

TEST(TransmitScheduleTest, FramesKeepTheirDelaysButNeverCrowdTheLine) {
    TListSource source({std::nullopt, std::nullopt, 250'000, 0, 41'666, std::nullopt, 5'000'000});
    TTransmitOptions options;
    options.IntervalUs = 100'000;
    TTransmitSchedule schedule(source, options);
    std::vector<std::uint64_t> raised;
    schedule.SetOnDelayRaised([&raised](std::uint64_t Requested) { raised.push_back(Requested); });

    const TRecords records = Drain(schedule);
    std::vector<std::uint64_t> times;
    for (const auto& record : records) {
        times.push_back(record.TimeUs);
        EXPECT_EQ(record.Bytes.size(), 80u);
    }
    const std::uint64_t crowded = 350'000 + 2 * FrameAirtimeUs;
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 100'000, 350'000, 350'000 + FrameAirtimeUs,
                                                 crowded, crowded + 100'000, crowded + 5'100'000}));
    EXPECT_EQ(raised, (std::vector<std::uint64_t>{0})) << "said once, for the first crowded frame";
    EXPECT_EQ(schedule.FrameCount(), 7);
    EXPECT_EQ(TLineTiming::AirtimeUs(80), FrameAirtimeUs);
}

TEST(TransmitScheduleTest, AFirstFrameMayWaitAndTheLimitStopsTheRun) {
    TListSource source({2'000, std::nullopt, std::nullopt, std::nullopt});
    TTransmitOptions options;
    options.IntervalUs = 0;
    options.FrameLimit = 2;
    TTransmitSchedule schedule(source, options);
    const TRecords records = Drain(schedule);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].TimeUs, 2'000u);
    EXPECT_EQ(records[1].TimeUs, 2'000u + FrameAirtimeUs);
}

TEST(TransmitScheduleTest, SplitFramesArriveWhole) {
    TTransmitOptions options;
    // Room for the pauses: an 80-byte frame and three 5 ms pauses take 57 ms.
    options.IntervalUs = 60'000;
    options.Split = true;
    options.Seed = 5;
    const TRecords records = TDemoRun(options, 100).Records;
    const auto frames = DemoFrames(5, 100);

    std::vector<std::uint8_t> expected;
    for (const auto& frame : frames) {
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(Stream(records), expected);
    EXPECT_GE(records.size(), 200u);
    EXPECT_LE(records.size(), 400u);

    std::size_t offset = 0;
    std::uint64_t lineFree = 0;
    std::vector<int> piecesPerFrame(100);
    for (const auto& record : records) {
        EXPECT_GE(record.TimeUs, lineFree) << "pieces never overlap on the line";
        if (offset % 80 != 0) {
            EXPECT_GT(record.TimeUs, lineFree) << "a pause between the pieces of a frame";
            EXPECT_LE(record.TimeUs, lineFree + TTransmitSchedule::SPLIT_PAUSE_MAX_US);
        } else {
            EXPECT_EQ(record.TimeUs, offset / 80 * 60'000) << "each frame starts on time";
        }
        ++piecesPerFrame[offset / 80];
        EXPECT_LE(offset % 80 + record.Bytes.size(), 80u) << "a piece holds one frame's bytes";
        lineFree = record.TimeUs + TLineTiming::AirtimeUs(record.Bytes.size());
        offset += record.Bytes.size();
    }
    for (const int pieces : piecesPerFrame) {
        EXPECT_GE(pieces, 2);
        EXPECT_LE(pieces, 4);
    }
    EXPECT_EQ(Receive(Stream(records)).Frames, frames);
}

TEST(TransmitScheduleTest, CorruptedFramesFailTheirChecksumAndTheRestArrive) {
    TTransmitOptions options;
    options.CorruptRate = 0.25;
    options.Seed = 11;
    const TDemoRun run(options, 400);
    const TRecords& records = run.Records;
    const auto plain = DemoFrames(11, 400);

    ASSERT_EQ(records.size(), 400u);
    std::vector<TFrame> intact;
    int corrupted = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TFrame sent = [&] {
            TFrame f;
            std::copy(records[i].Bytes.begin(), records[i].Bytes.end(), f.begin());
            return f;
        }();
        if (sent == plain[i]) {
            intact.push_back(sent);
            continue;
        }
        ++corrupted;
        int flippedBits = 0;
        for (int b = 0; b < 80; ++b) {
            flippedBits += std::popcount(unsigned(sent[b] ^ plain[i][b]));
        }
        EXPECT_EQ(flippedBits, 1) << "frame " << i;
        EXPECT_EQ(sent[0], 0x49) << "the sync byte is left alone";
    }
    EXPECT_EQ(corrupted, run.Schedule.CorruptedCount());
    EXPECT_GT(corrupted, 70);
    EXPECT_LT(corrupted, 130);

    const TReceived received = Receive(Stream(records));
    EXPECT_EQ(received.Frames, intact);
    EXPECT_GE(received.CrcErrors, corrupted);
}

TEST(TransmitScheduleTest, NoiseMakesTheReceiverHuntAndResynchroniseWithoutLosingFrames) {
    TTransmitOptions options;
    options.GarbageRate = 0.5;
    options.Seed = 12;
    const TDemoRun run(options, 400);
    const TRecords& records = run.Records;

    EXPECT_GT(run.Schedule.NoiseBurstCount(), 160);
    EXPECT_LT(run.Schedule.NoiseBurstCount(), 240);
    std::int64_t noise = 0;
    for (const auto& record : records) {
        if (record.Bytes.size() != 80) {
            EXPECT_GE(record.Bytes.size(), 1u);
            EXPECT_LE(record.Bytes.size(), 16u);
            noise += static_cast<std::int64_t>(record.Bytes.size());
        }
    }
    EXPECT_EQ(noise, run.Schedule.NoiseByteCount());
    EXPECT_EQ(Stream(records).size(), 400u * 80 + noise);

    // A false start passes its checksum about once in 256; the frame it
    // swallowed is then lost. Everything else arrives, in order.
    const TReceived received = Receive(Stream(records));
    const auto plain = DemoFrames(12, 400);
    std::size_t next = 0;
    int bogus = 0;
    for (const auto& frame : received.Frames) {
        const auto found = std::find(plain.begin() + next, plain.end(), frame);
        if (found == plain.end()) {
            ++bogus;
        } else {
            next = static_cast<std::size_t>(found - plain.begin()) + 1;
        }
    }
    const int arrived = static_cast<int>(received.Frames.size()) - bogus;
    EXPECT_LE(bogus, 3);
    EXPECT_GE(arrived, 400 - bogus);
    EXPECT_GT(received.Resyncs, 20) << "false frame starts in the noise";
    EXPECT_GT(received.Skipped, 100) << "noise skipped while hunting";
    EXPECT_EQ(received.CrcErrors, received.Packets - 400);
}

TEST(TransmitScheduleTest, TheSeedRepeatsEveryFaultAndTheScenarioIgnoresThem) {
    TTransmitOptions options;
    options.CorruptRate = 0.2;
    options.GarbageRate = 0.3;
    options.Split = true;
    options.Seed = 77;
    const TDemoRun first(options, 300);
    EXPECT_EQ(TDemoRun(options, 300).Records, first.Records);
    TTransmitOptions otherSeed = options;
    otherSeed.Seed = 78;
    EXPECT_NE(TDemoRun(otherSeed, 300).Records, first.Records);

    // The valid frames are the demonstration's own: faults draw on another generator.
    // (No false start in this run's noise happens to pass its checksum.)
    const TReceived received = Receive(Stream(first.Records));
    const auto plain = DemoFrames(77, 300);
    EXPECT_EQ(static_cast<std::int64_t>(received.Frames.size()),
              300 - first.Schedule.CorruptedCount());
    std::size_t next = 0;
    for (const auto& frame : received.Frames) {
        while (next < plain.size() && plain[next] != frame) {
            ++next;
        }
        ASSERT_LT(next, plain.size())
            << "a received frame the scenario never sent, or out of order";
        ++next;
    }
}

// Every corrupted frame has one bit flipped after its sync byte: enough of them that a bit of
// every other byte is flipped somewhere, the checksum's included, and none of the sync byte.
TEST(TransmitScheduleTest, ACorruptedFrameKeepsItsSyncByte) {
    constexpr int Frames = 4000;
    TListSource source{std::vector<std::optional<std::uint64_t>>(Frames)};
    TTransmitOptions options;
    options.CorruptRate = 1;
    options.Seed = 13;
    TTransmitSchedule schedule(source, options);
    const TRecords records = Drain(schedule);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(Frames));
    std::array<int, 80> flipsPerByte = {};
    for (int i = 0; i < Frames; ++i) {
        TStatusFields fields = TypicalPanel();
        fields.Seconds = static_cast<std::uint8_t>(i);
        const TFrame plain = fields.ToFrame();
        const auto& sent = records[static_cast<std::size_t>(i)].Bytes;
        ASSERT_EQ(sent.size(), 80u);
        ASSERT_EQ(sent[0], 0x49) << "frame " << i;
        int flippedBits = 0;
        for (std::size_t b = 0; b < 80; ++b) {
            const int bits = std::popcount(unsigned(sent[b] ^ plain[b]));
            flippedBits += bits;
            flipsPerByte[b] += bits;
        }
        ASSERT_EQ(flippedBits, 1) << "frame " << i;
    }
    EXPECT_EQ(flipsPerByte[0], 0);
    for (std::size_t b = 1; b < 80; ++b) {
        EXPECT_GT(flipsPerByte[b], 0) << "byte " << b;
    }
}

// A noise byte is the sync byte only when the draw for it says so; otherwise it is any of the
// other 255 values, never 0x49. The draws are scripted: a burst of the longest length before
// every frame, the values in turn.
TEST(TransmitScheduleTest, NoiseIsTheSyncByteOnlyWhenDrawnAsSuch) {
    for (const bool syncDrawn : {false, true}) {
        SCOPED_TRACE(syncDrawn ? "every draw for the sync byte" : "no draw for the sync byte");
        int nextValue = 0;
        TSimRandom::TScript script;
        script.Chance = [](double) { return true; };
        script.Between = [&](int Low, int High) {
            if (Low == 1 && High == TTransmitSchedule::NOISE_SYNC_ODDS) {
                return syncDrawn ? 1 : 2;
            }
            if (Low == 1 && High == TTransmitSchedule::NOISE_BURST_MAX) {
                return High;
            }
            EXPECT_EQ(Low, 0);
            EXPECT_EQ(High, 254);
            return nextValue++ % 255;
        };
        TListSource source{std::vector<std::optional<std::uint64_t>>(20)};
        TTransmitOptions options;
        options.GarbageRate = 1;
        TTransmitSchedule schedule(source, options, TSimRandom(script));
        std::set<int> values;
        for (const auto& record : Drain(schedule)) {
            if (record.Bytes.size() == 80) {
                continue;
            }
            EXPECT_EQ(record.Bytes.size(), std::size_t{TTransmitSchedule::NOISE_BURST_MAX});
            for (const std::uint8_t byte : record.Bytes) {
                values.insert(byte);
            }
        }
        if (syncDrawn) {
            EXPECT_EQ(values, std::set<int>{0x49});
        } else {
            EXPECT_EQ(values.size(), 255u) << "every other value";
            EXPECT_FALSE(values.contains(0x49));
        }
    }
}
