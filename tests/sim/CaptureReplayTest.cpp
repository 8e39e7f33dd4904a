#include "CaptureReplay.h"
#include "LineTiming.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TRecords = std::vector<TTimedCapture::TRecord>;

TRecords Replay(TTimedCapture::TContents Contents, bool Loop = false, std::size_t Limit = 100) {
    TCaptureReplay replay(std::move(Contents), Loop);
    TRecords records;
    TTimedCapture::TRecord record;
    while (records.size() < Limit && replay.Next(record)) {
        records.push_back(record);
    }
    return records;
}

} // namespace

TEST(CaptureReplayTest, ATimedCaptureKeepsItsSpacingFromTheFirstRecord) {
    TTimedCapture::TContents capture;
    capture.Timed = true;
    capture.Records = {{5'000'000, {0x49, 1}},
                       {5'001'000, {2}},
                       {5'300'000, {3, 4, 5}},
                       {5'200'000, {6}}, // stamped too early: goes straight after
                       {5'400'000, {}}};
    const TRecords expected = {
        {0, {0x49, 1}}, {1'000, {2}}, {300'000, {3, 4, 5}}, {300'000, {6}}, {400'000, {}}};
    EXPECT_EQ(Replay(capture), expected);
}

TEST(CaptureReplayTest, ARawCaptureGoesOutInFramesAsFastAsTheLineAllows) {
    TTimedCapture::TContents capture;
    std::vector<std::uint8_t> bytes(200);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    capture.Records = {{0, bytes}};
    const TRecords records = Replay(capture);
    ASSERT_EQ(records.size(), 3u);
    const std::uint64_t frameTime = TLineTiming::AirtimeUs(80);
    EXPECT_EQ(records[0], (TTimedCapture::TRecord{0, {bytes.begin(), bytes.begin() + 80}}));
    EXPECT_EQ(records[1],
              (TTimedCapture::TRecord{frameTime, {bytes.begin() + 80, bytes.begin() + 160}}));
    EXPECT_EQ(records[2],
              (TTimedCapture::TRecord{2 * frameTime, {bytes.begin() + 160, bytes.end()}}));
}

TEST(CaptureReplayTest, ALoopStartsOverOnceTheLastPieceIsOnTheLine) {
    TTimedCapture::TContents capture;
    capture.Timed = true;
    capture.Records = {{100, {1}}, {10'100, std::vector<std::uint8_t>(80, 2)}};
    const TRecords records = Replay(capture, true, 5);
    ASSERT_EQ(records.size(), 5u);
    const std::uint64_t pass = 10'000 + TLineTiming::AirtimeUs(80);
    EXPECT_EQ(records[2], (TTimedCapture::TRecord{pass, {1}}));
    EXPECT_EQ(records[3].TimeUs, pass + 10'000);
    EXPECT_EQ(records[4].TimeUs, 2 * pass);

    TTimedCapture::TContents empty;
    empty.Timed = true;
    empty.Records = {{0, {}}, {10, {}}};
    EXPECT_TRUE(Replay(empty, true).empty()) << "nothing to send must not loop for ever";
}
