/*
 * Checks how a capture, timed or raw, comes out of TCaptureReplay as pieces with send times in
 * microseconds. Timed builds a capture in memory, and Replay pulls pieces from it until the replay
 * ends or a limit is reached. Both kinds go in through TMemoryInput, whose read size is varied to
 * show that the cuts do not change what is sent. Times that depend on the line speed are worked
 * out with TLineTiming, not written as numbers.
 */
#include "CaptureReplay.h"
#include "LineTiming.h"
#include "MemoryInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TRecords = std::vector<TTimedCapture::TRecord>;

QByteArray Timed(const TRecords& Records) {
    // The mark at the front makes the capture a timed one; the raw test below leaves it out and
    // gets 80-byte pieces instead.
    std::string file(TTimedCapture::MAGIC);
    for (const auto& record : Records) {
        TTimedCapture::AppendRecord(file, record.TimeUs, record.Bytes.data(), record.Bytes.size());
    }
    return QByteArray::fromStdString(file);
}

// The pieces a replay hands out, the input read at most MaxRead bytes at a time.
TRecords Replay(const QByteArray& Capture, bool Loop = false, std::size_t Limit = 100,
                std::size_t MaxRead = 1 << 20) {
    TMemoryInput input(Capture, MaxRead);
    TCaptureReplay replay(input, Loop);
    TRecords records;
    TTimedCapture::TRecord record;
    // Limit is tested first, so a looped replay, which has no end of its own, is left as soon as
    // enough pieces are in.
    while (records.size() < Limit && replay.Next(record)) {
        records.push_back(record);
    }
    return records;
}

} // namespace

TEST(CaptureReplayTest, ATimedCaptureKeepsItsSpacingFromTheFirstRecord) {
    // Times count from the first stamp: 5'001'000 - 5'000'000 gives 1'000. The early 5'200'000 is
    // held at 300'000, but the record after it still counts from the first one and lands on
    // 400'000.
    const QByteArray capture = Timed({{5'000'000, {0x49, 1}},
                                      {5'001'000, {2}},
                                      {5'300'000, {3, 4, 5}},
                                      {5'200'000, {6}}, // stamped too early: goes straight after
                                      {5'400'000, {}}});
    const TRecords expected = {
        {0, {0x49, 1}}, {1'000, {2}}, {300'000, {3, 4, 5}}, {300'000, {6}}, {400'000, {}}};
    EXPECT_EQ(Replay(capture), expected);
}

TEST(CaptureReplayTest, ARawCaptureGoesOutInFramesAsFastAsTheLineAllows) {
    // 200 bytes make two pieces of 80 and a last one of 40, and their values differ, so a lost or
    // repeated byte shows.
    std::vector<std::uint8_t> bytes(200);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    const QByteArray capture(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
    const std::uint64_t frameTime = TLineTiming::AirtimeUs(80);
    const TRecords expected = {
        {0, {bytes.begin(), bytes.begin() + 80}},
        {frameTime, {bytes.begin() + 80, bytes.begin() + 160}},
        {2 * frameTime, {bytes.begin() + 160, bytes.end()}},
    };
    // 7 does not divide 80, so its reads straddle the piece borders; 200 takes the capture in one
    // read.
    for (const std::size_t maxRead : {1, 7, 80, 200}) {
        SCOPED_TRACE("reads of " + std::to_string(maxRead));
        EXPECT_EQ(Replay(capture, false, 100, maxRead), expected);
    }
}

// However the reads cut it, a timed capture goes out with the same bytes at the same times.
TEST(CaptureReplayTest, ReadsCutAnywhereSendTheSameStream) {
    const QByteArray capture = Timed({{100, {0x49, 1, 2}}, {2'000, {}}, {3'000, {3, 4, 5, 6}}});
    // Flattens the pieces to (time, byte) pairs, so the borders between pieces and the empty
    // records drop out of the comparison.
    const auto joined = [](const TRecords& Records) {
        std::vector<std::pair<std::uint64_t, std::uint8_t>> bytes;
        for (const auto& record : Records) {
            for (const std::uint8_t byte : record.Bytes) {
                bytes.emplace_back(record.TimeUs, byte);
            }
        }
        return bytes;
    };
    const auto whole = joined(Replay(capture));
    for (std::size_t maxRead = 1; maxRead <= static_cast<std::size_t>(capture.size()); ++maxRead) {
        SCOPED_TRACE("reads of " + std::to_string(maxRead));
        EXPECT_EQ(joined(Replay(capture, false, 100, maxRead)), whole);
    }
}

TEST(CaptureReplayTest, ALoopStartsOverOnceTheLastPieceIsOnTheLine) {
    const QByteArray capture = Timed({{100, {1}}, {10'100, std::vector<std::uint8_t>(80, 2)}});
    // Five pieces are two whole passes and the start of a third.
    const TRecords records = Replay(capture, true, 5);
    ASSERT_EQ(records.size(), 5u);
    // A pass lasts to the start of its last piece, 10'100 - 100 = 10'000, plus the time that
    // piece's 80 bytes need on the line.
    const std::uint64_t pass = 10'000 + TLineTiming::AirtimeUs(80);
    EXPECT_EQ(records[2], (TTimedCapture::TRecord{pass, {1}}));
    EXPECT_EQ(records[3].TimeUs, pass + 10'000);
    EXPECT_EQ(records[4].TimeUs, 2 * pass);

    const QByteArray empty = Timed({{0, {}}, {10, {}}});
    EXPECT_TRUE(Replay(empty, true).empty()) << "nothing to send must not loop for ever";
    TMemoryInput input(empty);
    EXPECT_FALSE(TCaptureReplay(input, true).HasBytes());
}

TEST(CaptureReplayTest, DamageIsToldOnceAsItIsMet) {
    const std::uint8_t byte = 0x49;
    std::string file(TTimedCapture::MAGIC);
    TTimedCapture::AppendRecord(file, 20, &byte, 1);
    TTimedCapture::AppendRecord(file, 10, &byte, 1);
    TTimedCapture::AppendRecord(file, 30, &byte, 1);
    // Takes away the third record's one data byte but leaves its header, which still announces it.
    file.pop_back();
    TMemoryInput input(QByteArray::fromStdString(file), 16);
    TCaptureReplay replay(input, true);
    std::vector<std::string> problems;
    replay.SetOnProblem([&problems](const std::string& Problem) { problems.push_back(Problem); });
    // Asking for bytes must not use up a piece: the times below still start with 0.
    ASSERT_TRUE(replay.HasBytes());
    TTimedCapture::TRecord record;
    std::vector<std::uint64_t> times;
    for (int i = 0; i < 6 && replay.Next(record); ++i) {
        times.push_back(record.TimeUs);
    }
    // The two bytes sent in a pass take two byte times, so the passes start at 0, 2 and 4 byte
    // times.
    const std::uint64_t byteTime = TLineTiming::AirtimeUs(1);
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 0, byteTime * 2, byteTime * 2, byteTime * 4,
                                                 byteTime * 4}))
        << "a record back in time goes straight after the one before; the cut one sends nothing";
    // A one-byte record takes 50 - 37 = 13 bytes here, so the three start at 24, 37 and 50.
    EXPECT_EQ(problems,
              (std::vector<std::string>{"the record at byte 37 goes back in time",
                                        "the record at byte 50 is cut short: 0 of 1 bytes"}))
        << "told in the first pass only";
}
