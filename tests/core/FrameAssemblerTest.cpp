#include "FrameAssembler.h"
#include "Crc8.h"
#include "StatusFields.h"
#include "TypicalPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int FrameSize = TFrameAssembler::FRAME_SIZE;
constexpr std::uint8_t Sync = TFrameAssembler::FRAME_SYNC;

using TFrame = std::array<std::uint8_t, FrameSize>;
using TBytes = std::vector<std::uint8_t>;

bool HasInnerSync(const TFrame& Frame) {
    return std::find(Frame.begin() + 1, Frame.end(), Sync) != Frame.end();
}

std::uint8_t Checksum(const std::uint8_t* Frame) {
    return Crc8(Frame, TFrameAssembler::CHECKSUM_LENGTH);
}

// A valid frame whose only sync byte is the first; Seconds tells frames apart.
TFrame PlainFrame(std::uint8_t Seconds) {
    TStatusFields fields = TypicalPanel();
    fields.Seconds = Seconds;
    TFrame frame = fields.ToFrame();
    while (HasInnerSync(frame)) { // only the checksum can be 0x49 here
        ++fields.Minutes;
        frame = fields.ToFrame();
    }
    return frame;
}

// A valid frame with the sync value in many of its status bytes.
TFrame FrameFullOfSyncBytes() {
    TStatusFields fields;
    fields.Seconds = Sync;
    fields.ZoneVoltage.fill(Sync);
    fields.Temperature = Sync;
    fields.GsmLevel = Sync;
    fields.BalanceLength = 7;
    fields.BalanceText.fill(Sync);
    return fields.ToFrame();
}

// The same frame with a checksum that fails and is not itself a sync byte.
TFrame WithWrongChecksum(TFrame Frame) {
    const std::uint8_t good = Checksum(Frame.data());
    Frame[FrameSize - 1] = static_cast<std::uint8_t>(good ^ ((good ^ 1) == Sync ? 2 : 1));
    return Frame;
}

// A valid frame, the first from Seconds on, whose checksum with bit Bit inverted is not a
// sync byte; that bit inverted.
TFrame WithChecksumBitInverted(std::uint8_t Seconds, int Bit) {
    for (;; ++Seconds) {
        TFrame frame = PlainFrame(Seconds);
        frame[FrameSize - 1] ^= static_cast<std::uint8_t>(1u << Bit);
        if (frame[FrameSize - 1] != Sync) {
            return frame;
        }
    }
}

// Sets Frame[Index] to the first value (not a sync byte) that makes the checksum fail.
void BreakChecksum(std::uint8_t* Frame, int Index) {
    for (int value = 0; value < 256; ++value) {
        Frame[Index] = static_cast<std::uint8_t>(value);
        if (value != Sync && Checksum(Frame) != Frame[FrameSize - 1]) {
            return;
        }
    }
}

void Append(TBytes& Stream, const std::uint8_t* Data, std::size_t Count) {
    Stream.insert(Stream.end(), Data, Data + Count);
}
void Append(TBytes& Stream, const TFrame& Frame) {
    Append(Stream, Frame.data(), Frame.size());
}

// Noise without a sync byte among it.
TBytes Garbage(std::size_t Count) {
    TBytes bytes;
    for (std::size_t i = 0; i < Count; ++i) {
        const std::uint8_t value = static_cast<std::uint8_t>(i * 53 + 7);
        bytes.push_back(value == Sync ? 0x48 : value);
    }
    return bytes;
}

// A failed frame that holds Target's first 75 bytes from index 5 on:
// the assembler must resume there and complete Target with 5 more bytes.
TFrame FailedFrameWithSyncAt5(const TFrame& Target) {
    TFrame frame{};
    frame[0] = Sync;
    frame[2] = 2;
    frame[3] = 3;
    frame[4] = 4;
    std::copy(Target.begin(), Target.begin() + 75, frame.begin() + 5);
    BreakChecksum(frame.data(), 1);
    return frame;
}

// Everything observable about an assembler after a stream.
struct TOutcome {
    std::vector<TFrame> Frames;
    std::vector<bool> AfterDiscard; // FollowedDiscard as each frame was handed over
    std::int64_t PacketCount = 0;
    std::int64_t ByteCount = 0;
    std::int64_t ValidCount = 0;
    std::int64_t ResyncCount = 0;
    std::int64_t SkippedCount = 0;
    int BufPos = 0;
    TBytes Pending; // the first BufPos bytes of the buffer

    bool operator==(const TOutcome&) const = default;
};

void PrintTo(const TOutcome& Outcome, std::ostream* Out) {
    *Out << "{frames " << Outcome.Frames.size() << ", packets " << Outcome.PacketCount << ", bytes "
         << Outcome.ByteCount << ", valid " << Outcome.ValidCount << ", resyncs "
         << Outcome.ResyncCount << ", skipped " << Outcome.SkippedCount << ", bufpos "
         << Outcome.BufPos << "}";
}

class TRecordingAssembler {
public:
    TFrameAssembler Assembler{[this](const std::uint8_t* Frame) {
        TFrame copy;
        std::copy(Frame, Frame + FrameSize, copy.begin());
        FFrames.push_back(copy);
        FAfterDiscard.push_back(Assembler.FollowedDiscard());
        // The window reads the frame from the buffer, not from the handler's argument.
        std::copy(Assembler.Buffer(), Assembler.Buffer() + FrameSize, copy.begin());
        FBuffered.push_back(copy);
    }};

    const std::vector<TFrame>& Frames() const { return FFrames; }
    const std::vector<bool>& AfterDiscard() const { return FAfterDiscard; }
    const std::vector<TFrame>& Buffered() const { return FBuffered; }

    TOutcome Outcome() const {
        TOutcome outcome;
        outcome.Frames = FFrames;
        outcome.AfterDiscard = FAfterDiscard;
        outcome.PacketCount = Assembler.PacketCount();
        outcome.ByteCount = Assembler.ByteCount();
        outcome.ValidCount = Assembler.ValidCount();
        outcome.ResyncCount = Assembler.ResyncCount();
        outcome.SkippedCount = Assembler.SkippedCount();
        outcome.BufPos = Assembler.BufPos();
        outcome.Pending.assign(Assembler.Buffer(), Assembler.Buffer() + Assembler.BufPos());
        return outcome;
    }

private:
    std::vector<TFrame> FFrames;
    std::vector<bool> FAfterDiscard;
    std::vector<TFrame> FBuffered;
};

// A stream and what the assembler makes of it; a field left out expects none (zero, nothing).
struct TStreamCase {
    std::string Name;
    TBytes Stream{};
    std::vector<TFrame> Frames{}; // reported, in order
    std::int64_t Packets = 0;
    int BufPos = 0;
    std::int64_t Resyncs = 0;
    std::int64_t Skipped = 0;
    std::vector<bool> AfterDiscard{}; // for each frame reported
};

std::vector<TStreamCase> StreamCases() {
    const TFrame a = PlainFrame(1);
    const TFrame b = PlainFrame(2);
    const TFrame c = PlainFrame(3);
    std::vector<TStreamCase> cases;

    cases.push_back({.Name = "empty"});
    {
        TStreamCase row{.Name = "back_to_back",
                        .Frames = {a, b, c},
                        .Packets = 3,
                        .AfterDiscard = {false, false, false}};
        Append(row.Stream, a);
        Append(row.Stream, b);
        Append(row.Stream, c);
        cases.push_back(row);
    }
    {
        TStreamCase row{.Name = "garbage_before_first_frame",
                        .Stream = Garbage(23),
                        .Frames = {a},
                        .Packets = 1,
                        .Skipped = 23,
                        .AfterDiscard = {true}};
        Append(row.Stream, a);
        cases.push_back(row);
    }
    {
        TStreamCase row{.Name = "garbage_between_frames",
                        .Frames = {a, b},
                        .Packets = 2,
                        .Skipped = 9,
                        .AfterDiscard = {false, true}};
        Append(row.Stream, a);
        const TBytes noise = Garbage(9);
        Append(row.Stream, noise.data(), noise.size());
        Append(row.Stream, b);
        cases.push_back(row);
    }
    {
        TStreamCase row{.Name = "bad_frame_without_inner_sync_is_dropped_whole",
                        .Frames = {b},
                        .Packets = 2,
                        .AfterDiscard = {true}};
        Append(row.Stream, WithWrongChecksum(a));
        Append(row.Stream, b);
        cases.push_back(row);
    }
    {
        // Every bit of the checksum counts, the highest too.
        TStreamCase row{.Name = "checksum_wrong_in_its_top_bit_only",
                        .Frames = {b},
                        .Packets = 2,
                        .AfterDiscard = {true}};
        Append(row.Stream, WithChecksumBitInverted(1, 7));
        Append(row.Stream, b);
        cases.push_back(row);
    }
    {
        // Only the first frame after the loss came after discarded bytes.
        TStreamCase row{.Name = "frames_after_a_bad_frame",
                        .Frames = {b, c},
                        .Packets = 3,
                        .AfterDiscard = {true, false}};
        Append(row.Stream, WithWrongChecksum(a));
        Append(row.Stream, b);
        Append(row.Stream, c);
        cases.push_back(row);
    }
    {
        // After the dropped frame the assembler hunts again: the noise is skipped.
        TStreamCase row{.Name = "hunt_after_bad_frame",
                        .Frames = {b},
                        .Packets = 2,
                        .Skipped = 5,
                        .AfterDiscard = {true}};
        Append(row.Stream, WithWrongChecksum(a));
        const TBytes noise = Garbage(5);
        Append(row.Stream, noise.data(), noise.size());
        Append(row.Stream, b);
        cases.push_back(row);
    }
    {
        TStreamCase row{.Name = "sync_at_index_5_resumes_there",
                        .Frames = {c},
                        .Packets = 2,
                        .Resyncs = 1,
                        .AfterDiscard = {true}};
        Append(row.Stream, FailedFrameWithSyncAt5(c));
        Append(row.Stream, c.data() + 75, 5);
        cases.push_back(row);
    }
    {
        // The resumed candidate fails too and holds no sync byte: back to hunting.
        TStreamCase row{.Name = "resumed_candidate_fails_again",
                        .Frames = {a},
                        .Packets = 3,
                        .Resyncs = 1,
                        .AfterDiscard = {true}};
        TFrame failed = FailedFrameWithSyncAt5(c);
        Append(row.Stream, failed);
        const TBytes noise = Garbage(5);
        Append(row.Stream, noise.data(), noise.size());
        Append(row.Stream, a);
        cases.push_back(row);
    }
    {
        // Sync bytes at 5 and at 20, the valid frame starting at 20: only the first
        // later sync byte is tried, so reaching the frame takes a second failure.
        TFrame failed{};
        failed[0] = Sync;
        failed[5] = Sync;
        for (int i = 6; i < 20; ++i) {
            failed[i] = static_cast<std::uint8_t>(i);
        }
        std::copy(c.begin(), c.begin() + 60, failed.begin() + 20);
        TBytes candidate(failed.begin() + 5, failed.end());
        Append(candidate, c.data() + 60, 5);
        BreakChecksum(candidate.data(), 1); // the byte at 6 of the failed frame
        failed[6] = candidate[1];
        BreakChecksum(failed.data(), 1);
        TStreamCase row{.Name = "first_later_sync_only",
                        .Frames = {c},
                        .Packets = 3,
                        .Resyncs = 2,
                        .AfterDiscard = {true}};
        Append(row.Stream, failed);
        Append(row.Stream, c.data() + 60, 20);
        cases.push_back(row);
    }
    {
        // Only the checksum byte is a sync byte: one byte is kept.
        TFrame failed = a;
        failed[FrameSize - 1] = Sync;
        TStreamCase row{.Name = "checksum_byte_is_the_next_sync",
                        .Frames = {b},
                        .Packets = 2,
                        .Resyncs = 1,
                        .AfterDiscard = {true}};
        Append(row.Stream, failed);
        Append(row.Stream, b.data() + 1, FrameSize - 1);
        cases.push_back(row);
    }
    {
        const TFrame full = FrameFullOfSyncBytes();
        TStreamCase row{.Name = "sync_bytes_inside_valid_frames",
                        .Frames = {full, a, full},
                        .Packets = 3,
                        .AfterDiscard = {false, false, false}};
        Append(row.Stream, full);
        Append(row.Stream, a);
        Append(row.Stream, full);
        cases.push_back(row);
    }
    {
        TStreamCase row{
            .Name = "ten_corrupted_frames", .Frames = {}, .Packets = 10, .AfterDiscard = {}};
        for (int i = 0; i < 10; ++i) {
            Append(row.Stream, WithWrongChecksum(PlainFrame(static_cast<std::uint8_t>(10 + i))));
        }
        cases.push_back(row);
    }
    {
        // The candidate after the stray sync byte keeps 79 bytes, and with them
        // the checksum of 78; the frame it completes is valid.
        TStreamCase row{.Name = "stray_sync_byte_before_a_frame",
                        .Stream = {Sync},
                        .Frames = {a},
                        .Packets = 2,
                        .Resyncs = 1,
                        .AfterDiscard = {true}};
        Append(row.Stream, a);
        cases.push_back(row);
    }
    {
        // Every sync byte of the run starts a candidate that fails, one byte apart.
        constexpr int Run = 120;
        TStreamCase row{.Name = "run_of_sync_bytes_before_a_frame",
                        .Stream = TBytes(Run, Sync),
                        .Frames = {a, b},
                        .Packets = Run + 2,
                        .Resyncs = Run,
                        .AfterDiscard = {true, false}};
        Append(row.Stream, a);
        Append(row.Stream, b);
        cases.push_back(row);
    }
    {
        TStreamCase row{.Name = "partial_frame_is_kept",
                        .Frames = {a},
                        .Packets = 1,
                        .BufPos = 30,
                        .AfterDiscard = {false}};
        Append(row.Stream, a);
        Append(row.Stream, b.data(), 30);
        cases.push_back(row);
    }
    return cases;
}

void PrintTo(const TStreamCase& Row, std::ostream* Out) {
    *Out << Row.Name;
}

class FrameAssemblerStream : public testing::TestWithParam<TStreamCase> {
protected:
    void ExpectOutcome(const TRecordingAssembler& Recorder) const {
        const TStreamCase& row = GetParam();
        const TFrameAssembler& assembler = Recorder.Assembler;
        EXPECT_EQ(Recorder.Frames(), row.Frames);
        EXPECT_EQ(Recorder.Buffered(), row.Frames);
        EXPECT_EQ(Recorder.AfterDiscard(), row.AfterDiscard);
        EXPECT_EQ(assembler.PacketCount(), row.Packets);
        EXPECT_EQ(assembler.ByteCount(), static_cast<std::int64_t>(row.Stream.size()));
        EXPECT_EQ(assembler.BufPos(), row.BufPos);
        EXPECT_EQ(assembler.ValidCount(), static_cast<std::int64_t>(row.Frames.size()));
        EXPECT_EQ(assembler.CrcErrorCount(),
                  row.Packets - static_cast<std::int64_t>(row.Frames.size()));
        EXPECT_EQ(assembler.ResyncCount(), row.Resyncs);
        EXPECT_EQ(assembler.SkippedCount(), row.Skipped);
    }
};

TEST_P(FrameAssemblerStream, ByteAtATime) {
    TRecordingAssembler recorder;
    for (std::uint8_t byte : GetParam().Stream) {
        recorder.Assembler.ProcessByte(byte);
    }
    ExpectOutcome(recorder);
}

TEST_P(FrameAssemblerStream, WholeBuffer) {
    TRecordingAssembler recorder;
    recorder.Assembler.ProcessBytes(GetParam().Stream.data(), GetParam().Stream.size());
    ExpectOutcome(recorder);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameAssemblerStream, testing::ValuesIn(StreamCases()),
                         [](const testing::TestParamInfo<TStreamCase>& Info) {
                             return Info.param.Name;
                         });

TEST(FrameAssembler, FailedFrameWithSyncAtIndex5KeepsItsTail) {
    const TFrame target = PlainFrame(4);
    const TFrame failed = FailedFrameWithSyncAt5(target);
    TRecordingAssembler recorder;
    TFrameAssembler& assembler = recorder.Assembler;

    assembler.ProcessBytes(failed.data(), failed.size());
    EXPECT_EQ(assembler.PacketCount(), 1);
    EXPECT_TRUE(recorder.Frames().empty());
    ASSERT_EQ(assembler.BufPos(), 75);
    EXPECT_TRUE(std::equal(failed.begin() + 5, failed.end(), assembler.Buffer()));

    assembler.ProcessBytes(target.data() + 75, 4);
    EXPECT_EQ(assembler.BufPos(), 79);
    EXPECT_TRUE(recorder.Frames().empty());
    assembler.ProcessByte(target[79]);
    EXPECT_EQ(assembler.BufPos(), 0);
    EXPECT_EQ(assembler.PacketCount(), 2);
    EXPECT_EQ(recorder.Frames(), std::vector<TFrame>{target});
}

TEST(FrameAssembler, HandlerThatThrowsLeavesTheAssemblerHunting) {
    int calls = 0;
    TFrameAssembler assembler([&calls](const std::uint8_t*) {
        if (++calls == 1) {
            throw std::runtime_error("display failed");
        }
    });
    const TFrame a = PlainFrame(5);
    EXPECT_THROW(assembler.ProcessBytes(a.data(), a.size()), std::runtime_error);
    EXPECT_EQ(assembler.BufPos(), 0);
    for (std::uint8_t byte : a) {
        assembler.ProcessByte(byte);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(assembler.PacketCount(), 2);
}

// One stream with every case above plus noise rich in sync bytes, fed in many
// different pieces: the outcome must not depend on where the pieces break.
class FrameAssemblerSplit : public testing::Test {
protected:
    static TBytes MixedStream() {
        TBytes stream;
        for (const TStreamCase& row : StreamCases()) {
            stream.insert(stream.end(), row.Stream.begin(), row.Stream.end());
        }
        const TBytes noise = Garbage(100);
        Append(stream, noise.data(), noise.size());
        std::mt19937 random(4417);
        for (int i = 0; i < 3000; ++i) {
            stream.push_back(random() % 8 == 0 ? Sync : static_cast<std::uint8_t>(random()));
        }
        // Valid frames behind false starts of every length: each one is reached
        // only after resynchronisations that keep part of a failed frame.
        for (int lead = 0; lead < 48; lead += 2) {
            for (int i = 0; i < lead; ++i) {
                stream.push_back(random() % 2 == 0 ? Sync : static_cast<std::uint8_t>(random()));
            }
            Append(stream, PlainFrame(static_cast<std::uint8_t>(20 + lead)));
        }
        Append(stream, PlainFrame(6));
        Append(stream, PlainFrame(7).data(), 41);
        return stream;
    }

    // The frame rules read literally: every completed frame checked in full,
    // the buffer moved down at a resynchronisation.
    static TOutcome LiteralReading(const TBytes& Stream) {
        TOutcome outcome;
        TFrame buffer{};
        bool discarded = false;
        for (std::uint8_t byte : Stream) {
            ++outcome.ByteCount;
            if (outcome.BufPos == 0 && byte != Sync) {
                ++outcome.SkippedCount;
                discarded = true;
                continue;
            }
            buffer[static_cast<std::size_t>(outcome.BufPos++)] = byte;
            if (outcome.BufPos < FrameSize) {
                continue;
            }
            ++outcome.PacketCount;
            if (Checksum(buffer.data()) == buffer[FrameSize - 1]) {
                ++outcome.ValidCount;
                outcome.Frames.push_back(buffer);
                outcome.AfterDiscard.push_back(discarded);
                discarded = false;
            } else {
                discarded = true;
                for (int i = 1; i < FrameSize; ++i) {
                    if (buffer[static_cast<std::size_t>(i)] == Sync) {
                        std::copy(buffer.begin() + i, buffer.end(), buffer.begin());
                        outcome.BufPos = FrameSize - i;
                        ++outcome.ResyncCount;
                        break;
                    }
                }
            }
            if (outcome.BufPos == FrameSize) {
                outcome.BufPos = 0;
            }
        }
        outcome.Pending.assign(buffer.begin(), buffer.begin() + outcome.BufPos);
        return outcome;
    }

    void SetUp() override {
        TRecordingAssembler reference;
        for (std::uint8_t byte : FStream) {
            reference.Assembler.ProcessByte(byte);
        }
        FReference = reference.Outcome();
        // The stream must exercise every path for the comparisons to mean something.
        ASSERT_GT(FReference.Frames.size(), 10u);
        ASSERT_GT(FReference.ResyncCount, 10);
        ASSERT_GT(FReference.SkippedCount, 100);
        ASSERT_GT(FReference.PacketCount, FReference.ValidCount + 10);
        ASSERT_EQ(FReference.BufPos, 41);
    }

    const TBytes FStream = MixedStream();
    TOutcome FReference;
};

TEST_F(FrameAssemblerSplit, ByteAtATimeMatchesTheLiteralReading) {
    EXPECT_EQ(FReference, LiteralReading(FStream));
}

TEST_F(FrameAssemblerSplit, WholeBufferMatchesByteAtATime) {
    TRecordingAssembler recorder;
    recorder.Assembler.ProcessBytes(FStream.data(), FStream.size());
    EXPECT_EQ(recorder.Outcome(), FReference);
}

TEST_F(FrameAssemblerSplit, EveryTwoPieceSplitMatches) {
    for (std::size_t split = 0; split <= FStream.size(); ++split) {
        TRecordingAssembler recorder;
        recorder.Assembler.ProcessBytes(FStream.data(), split);
        recorder.Assembler.ProcessBytes(FStream.data() + split, FStream.size() - split);
        ASSERT_EQ(recorder.Outcome(), FReference) << "split at " << split;
    }
}

TEST_F(FrameAssemblerSplit, RandomChunksMatch) {
    std::mt19937 random(20240315);
    for (int round = 0; round < 50; ++round) {
        const std::size_t longest = round % 2 == 0 ? 8 : 300;
        TRecordingAssembler recorder;
        for (std::size_t at = 0; at < FStream.size();) {
            const std::size_t chunk =
                std::min<std::size_t>(1 + random() % longest, FStream.size() - at);
            recorder.Assembler.ProcessBytes(FStream.data() + at, chunk);
            at += chunk;
        }
        ASSERT_EQ(recorder.Outcome(), FReference) << "round " << round;
    }
}

TEST_F(FrameAssemblerSplit, MixingSingleBytesAndChunksMatches) {
    std::mt19937 random(1251);
    for (int round = 0; round < 20; ++round) {
        TRecordingAssembler recorder;
        for (std::size_t at = 0; at < FStream.size();) {
            const std::size_t chunk = std::min<std::size_t>(random() % 120, FStream.size() - at);
            if (random() % 2 == 0) {
                for (std::size_t i = 0; i < chunk; ++i) {
                    recorder.Assembler.ProcessByte(FStream[at + i]);
                }
            } else {
                recorder.Assembler.ProcessBytes(FStream.data() + at, chunk);
            }
            at += chunk;
        }
        ASSERT_EQ(recorder.Outcome(), FReference) << "round " << round;
    }
}

} // namespace
