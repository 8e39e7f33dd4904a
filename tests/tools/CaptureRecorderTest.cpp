#include "CaptureRecorder.h"
#include "TempDir.h"
#include "TimedCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Bytes(const std::string& Text) {
    return TBytes(Text.begin(), Text.end());
}

TEST(CaptureRecorder, WritesATimedCaptureThatTheParserReads) {
    const TTempDir dir;
    const std::string path = dir.Write("capture.bin", "old contents, longer than the new");
    TCaptureRecorder recorder;
    ASSERT_EQ(recorder.Create(path), 0);
    const TBytes first = {0x49, 0x00, 0x0A};
    const TBytes second(70'000, 0x55); // past one block
    recorder.Append(0, first.data(), first.size());
    recorder.Append(41'667, second.data(), second.size());
    recorder.Append(50'000, nullptr, 0);
    ASSERT_EQ(recorder.Close(), 0);

    const TBytes bytes = Bytes(ReadFile(path));
    const TTimedCapture::TContents contents = TTimedCapture::Parse(bytes.data(), bytes.size());
    EXPECT_TRUE(contents.Timed);
    EXPECT_EQ(contents.Problem, "");
    const std::vector<TTimedCapture::TRecord> expected = {{0, first}, {41'667, second}};
    EXPECT_EQ(contents.Records, expected) << "an empty piece is not recorded";
}

TEST(CaptureRecorder, FailuresAreReported) {
    const TTempDir dir;
    TCaptureRecorder missing;
    EXPECT_EQ(missing.Create(dir.File("no/such/dir/capture.bin")), ENOENT);

    TCaptureRecorder full;
    EXPECT_EQ(full.Create("/dev/full"), ENOSPC) << "the first line is written at once";
    const std::uint8_t byte = 0x49;
    full.Append(0, &byte, 1);
    EXPECT_EQ(full.Flush(), ENOSPC);
    EXPECT_EQ(full.Close(), ENOSPC);
}

} // namespace
