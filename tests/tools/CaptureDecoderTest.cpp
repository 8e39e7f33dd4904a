#include "CaptureDecoder.h"
#include "StatusFields.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string SampleCapture = RXP4417_SOURCE_DIR "/samples/sample-capture.bin";

std::vector<std::uint8_t> SampleBytes() {
    const std::string bytes = ReadFile(SampleCapture);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Everything a decoder writes, collected in memory.
class TMemoryOutput {
public:
    TMemoryOutput() : FFile(open_memstream(&FData, &FSize)) {}
    ~TMemoryOutput() {
        std::fclose(FFile);
        std::free(FData);
    }
    TMemoryOutput(const TMemoryOutput&) = delete;
    TMemoryOutput& operator=(const TMemoryOutput&) = delete;

    std::FILE* File() const { return FFile; }
    std::string Text() {
        std::fflush(FFile);
        return std::string(FData, FSize);
    }

private:
    char* FData = nullptr;
    std::size_t FSize = 0;
    std::FILE* FFile;
};

TEST(CaptureDecoder, OutputDoesNotDependOnHowTheInputIsCut) {
    const std::vector<std::uint8_t> capture = SampleBytes();
    TMemoryOutput whole;
    TCaptureDecoder reference(whole.File(), ".");
    reference.Feed(capture.data(), capture.size());
    ASSERT_EQ(reference.Flush(), 0);
    ASSERT_EQ(whole.Text(), ReadFile(RXP4417_SOURCE_DIR "/samples/sample-capture.jsonl"));

    for (std::size_t piece = 1; piece <= 97; ++piece) {
        TMemoryOutput output;
        TCaptureDecoder decoder(output.File(), ".");
        for (std::size_t at = 0; at < capture.size(); at += piece) {
            decoder.Feed(capture.data() + at, std::min(piece, capture.size() - at));
        }
        ASSERT_EQ(decoder.Flush(), 0);
        ASSERT_EQ(output.Text(), whole.Text()) << "pieces of " << piece;
        EXPECT_EQ(decoder.LineCount(), reference.LineCount());
        EXPECT_EQ(decoder.Assembler().PacketCount(), reference.Assembler().PacketCount());
        EXPECT_EQ(decoder.Assembler().ByteCount(), reference.Assembler().ByteCount());
    }
}

TEST(CaptureDecoder, LinesLeaveInBlocksWhileTheInputIsLong) {
    TStatusFields fields;
    fields.SmsRecipient = 255;
    const auto frame = fields.ToFrame();
    TMemoryOutput output;
    TCaptureDecoder decoder(output.File(), ".");
    int frames = 0;
    while (output.Text().empty()) {
        decoder.Feed(frame.data(), frame.size());
        ASSERT_LT(++frames, 1000) << "nothing written before the end";
    }
    EXPECT_GT(frames, 10);
    EXPECT_EQ(decoder.LineCount(), frames);
}

TEST(CaptureDecoder, FailingOutputIsReported) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    TStatusFields fields;
    const auto frame = fields.ToFrame();
    TCaptureDecoder decoder(full, ".");
    for (int i = 0; i < 2000; ++i) { // past one block, so a write fails before the end
        decoder.Feed(frame.data(), frame.size());
    }
    EXPECT_EQ(decoder.Flush(), ENOSPC);
    std::fclose(full);
}

TEST(CaptureDecoder, ReadsAFileToItsEnd) {
    const int input = open(SampleCapture.c_str(), O_RDONLY);
    ASSERT_GE(input, 0);
    TMemoryOutput output;
    TCaptureDecoder decoder(output.File(), ".");
    EXPECT_EQ(decoder.FeedFrom(input), 0);
    close(input);
    EXPECT_EQ(decoder.Flush(), 0);
    EXPECT_EQ(decoder.Assembler().ByteCount(), static_cast<std::int64_t>(SampleBytes().size()));
    EXPECT_EQ(output.Text(), ReadFile(RXP4417_SOURCE_DIR "/samples/sample-capture.jsonl"));
}

TEST(CaptureDecoder, ReadFailureIsReported) {
    const TTempDir dir;
    const int input = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(input, 0);
    TMemoryOutput output;
    TCaptureDecoder decoder(output.File(), ".");
    EXPECT_EQ(decoder.FeedFrom(input), EISDIR);
    close(input);
}

} // namespace
