#include "CaptureDecoder.h"
#include "CaptureRecorder.h"
#include "StatusFields.h"
#include "TempDir.h"
#include "TimedCapture.h"
#include "TypicalPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <regex>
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

// The timeline, with a clock the test moves by hand and every line's PC time "T".
class CaptureDecoderTimeline : public testing::Test {
protected:
    using TFrame = std::array<std::uint8_t, 80>;

    CaptureDecoderTimeline()
        : Decoder(Output.File(), ".", TCaptureDecoder::TOutput::Changes,
                  {[] { return std::string("T"); }, [this] { return Now; }}) {}

    static TStatusFields Panel(std::uint8_t Seconds) {
        TStatusFields fields = TypicalPanel();
        fields.Seconds = Seconds;
        return fields;
    }
    void Feed(const TFrame& Frame) { Decoder.Feed(Frame.data(), Frame.size()); }
    void FeedBytes(const std::vector<std::uint8_t>& Bytes) {
        Decoder.Feed(Bytes.data(), Bytes.size());
    }
    // The lines after the first, which holds the whole state.
    std::string LinesAfterTheState() {
        const std::string text = Output.Text();
        return text.substr(text.find('\n') + 1);
    }

    TMemoryOutput Output;
    std::chrono::steady_clock::time_point Now{};
    TCaptureDecoder Decoder;
};

TEST_F(CaptureDecoderTimeline, TheStateFirstThenAChangeLineOnlyWhereAnItemChanged) {
    Feed(Panel(0).ToFrame());
    Feed(Panel(1).ToFrame());
    TStatusFields alarm = Panel(2);
    alarm.ZoneAlarmMask = 1 << 2;
    Feed(alarm.ToFrame());
    alarm.Seconds = 3;
    alarm.Troubles = 1 << 5;
    Feed(alarm.ToFrame());
    ASSERT_EQ(Decoder.Finish(), 0);

    const std::string text = Output.Text();
    EXPECT_TRUE(text.starts_with(R"({"pc_time":"T","time":"12:00:00 01/01/2024","changes":[)"
                                 R"({"item":"zone 1 state","old":"","new":"Норма"},)"))
        << text;
    EXPECT_EQ(LinesAfterTheState(), R"({"pc_time":"T","time":"12:00:02 01/01/2024","changes":[)"
                                    R"({"item":"zone 3 alarm","old":"","new":"Тревога"}]})"
                                    "\n"
                                    R"({"pc_time":"T","time":"12:00:03 01/01/2024","changes":[)"
                                    R"({"item":"trouble: Нет сети 220В","old":"0","new":"1"}]})"
                                    "\n");
    EXPECT_EQ(Decoder.LineCount(), 3);
    EXPECT_EQ(Decoder.Assembler().ValidCount(), 4);
}

TEST_F(CaptureDecoderTimeline, LinkHealthComesBeforeTheFrameThatFollowsItAndAtTheEnd) {
    Feed(Panel(0).ToFrame());
    FeedBytes({0x00, 0x01, 0x02, 0x03, 0x04}); // noise, skipped while hunting
    TFrame plain = Panel(1).ToFrame();
    plain[79] ^= 0x01;
    for (int at = 1; at < 80; ++at) {
        ASSERT_NE(plain[at], 0x49) << "the failed frame is dropped whole only without a sync byte";
    }
    Feed(plain);
    TStatusFields withSync = Panel(2);
    withSync.BalanceLength = 1;
    withSync.BalanceText[0] = 0x49; // "I": collection resumes from here, and fails again
    TFrame resync = withSync.ToFrame();
    resync[79] ^= 0x01;
    Feed(resync);
    TStatusFields alarm = Panel(3);
    alarm.ZoneAlarmMask = 1;
    Feed(alarm.ToFrame());
    FeedBytes({0x10, 0x11, 0x12});
    ASSERT_EQ(Decoder.Finish(), 0);

    EXPECT_EQ(LinesAfterTheState(),
              R"({"pc_time":"T","event":"link","crc_errors":3,"resyncs":2,"skipped":5})"
              "\n"
              R"({"pc_time":"T","time":"12:00:03 01/01/2024","changes":[)"
              R"({"item":"zone 1 alarm","old":"","new":"Тревога"}]})"
              "\n"
              R"({"pc_time":"T","event":"link","crc_errors":0,"resyncs":0,"skipped":3})"
              "\n");
    const TFrameAssembler& assembler = Decoder.Assembler();
    EXPECT_EQ(assembler.CrcErrorCount(), 3);
    EXPECT_EQ(assembler.ResyncCount(), 2);
    EXPECT_EQ(assembler.SkippedCount(), 8);
}

TEST_F(CaptureDecoderTimeline, SilenceIsReportedAndTheResumeSaysHowLongItLasted) {
    using namespace std::chrono_literals;
    Feed(Panel(0).ToFrame());
    Now += 3200ms;
    FeedBytes({0x00, 0x00});
    Decoder.ReportSilence(3);
    Now += 7300ms;
    TStatusFields later = Panel(11);
    later.TimeToEnd = 5;
    Feed(later.ToFrame());
    ASSERT_EQ(Decoder.Finish(), 0);

    EXPECT_EQ(LinesAfterTheState(),
              R"({"pc_time":"T","event":"link","crc_errors":0,"resyncs":0,"skipped":2})"
              "\n"
              R"({"pc_time":"T","event":"no frame","seconds":3})"
              "\n"
              R"({"pc_time":"T","event":"frames resumed","after_s":10.5})"
              "\n"
              R"({"pc_time":"T","time":"12:00:11 01/01/2024","changes":[)"
              R"({"item":"time_to_end","old":"","new":"5"}]})"
              "\n");
}

TEST(CaptureDecoder, SilenceIsNoFrameLine) {
    TMemoryOutput output;
    TCaptureDecoder decoder(output.File(), ".");
    decoder.ReportSilence(3);
    ASSERT_EQ(decoder.Finish(), 0);
    EXPECT_EQ(output.Text(), "");
}

// A timed capture of the sample, in pieces of 100 bytes 0.25 s apart.
std::string SampleAsTimedCapture() {
    const std::vector<std::uint8_t> bytes = SampleBytes();
    std::string capture(TTimedCapture::MAGIC);
    for (std::size_t at = 0; at < bytes.size(); at += 100) {
        TTimedCapture::AppendRecord(capture, at / 100 * 250'000, bytes.data() + at,
                                    std::min<std::size_t>(100, bytes.size() - at));
    }
    return capture;
}

int OpenForReading(const std::string& Path) {
    return open(Path.c_str(), O_RDONLY | O_CLOEXEC);
}

TEST(CaptureDecoder, ATimedCaptureIsDecodedFromItsRecordsBytes) {
    const TTempDir dir;
    const int input = OpenForReading(dir.Write("timed.bin", SampleAsTimedCapture()));
    ASSERT_GE(input, 0);
    TMemoryOutput output;
    TCaptureDecoder decoder(output.File(), ".");
    EXPECT_EQ(decoder.FeedFrom(input), 0);
    close(input);
    ASSERT_EQ(decoder.Flush(), 0);
    EXPECT_EQ(output.Text(), ReadFile(RXP4417_SOURCE_DIR "/samples/sample-capture.jsonl"));
    EXPECT_EQ(decoder.Assembler().ByteCount(), static_cast<std::int64_t>(SampleBytes().size()));
    EXPECT_EQ(decoder.InputProblem(), "");
}

TEST(CaptureDecoder, TheTimelineOfATimedCaptureGivesEachLineItsRecordsTime) {
    const TTempDir dir;
    const int input = OpenForReading(dir.Write("timed.bin", SampleAsTimedCapture()));
    ASSERT_GE(input, 0);
    TMemoryOutput output;
    TCaptureDecoder decoder(output.File(), ".", TCaptureDecoder::TOutput::Changes);
    EXPECT_EQ(decoder.FeedFrom(input), 0);
    close(input);
    ASSERT_EQ(decoder.Finish(), 0);

    // The record that completes a frame gives the line's time.
    std::vector<std::string> times;
    const std::string text = output.Text();
    static const std::regex stamp(R"re(\{"pc_time":"[^"]*","capture_s":([0-9.]+),)re");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), stamp);
         match != std::sregex_iterator(); ++match) {
        times.push_back((*match)[1]);
    }
    ASSERT_GE(times.size(), 3u) << text;
    EXPECT_EQ(times[0], "0") << "the noise before the first frame, reported with it";
    EXPECT_EQ(times[1], "0");
    EXPECT_EQ(times[2], "0.25") << "the second frame ends in the second record";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(times.size()))
        << "every line is stamped";
}

TEST(CaptureDecoder, WhatIsReadIsRecordedWithTheTimeItHas) {
    const TTempDir dir;
    const std::string timed = SampleAsTimedCapture();
    const std::string raw = ReadFile(SampleCapture);
    const std::pair<const char*, std::string> inputs[] = {{"raw", raw}, {"timed", timed}};
    for (const auto& [name, contents] : inputs) {
        SCOPED_TRACE(name);
        const int input = OpenForReading(dir.Write(name, contents));
        ASSERT_GE(input, 0);
        TMemoryOutput output;
        TCaptureDecoder decoder(output.File(), ".");
        TCaptureRecorder recorder;
        ASSERT_EQ(recorder.Create(dir.File(std::string(name) + ".recorded")), 0);
        EXPECT_EQ(decoder.FeedFrom(input, &recorder), 0);
        close(input);
        ASSERT_EQ(recorder.Close(), 0);

        const std::string recorded = ReadFile(dir.File(std::string(name) + ".recorded"));
        const auto parse = [](const std::string& Capture) {
            return TTimedCapture::Parse(reinterpret_cast<const std::uint8_t*>(Capture.data()),
                                        Capture.size());
        };
        const TTimedCapture::TContents got = parse(recorded);
        ASSERT_TRUE(got.Timed);
        if (contents == timed) {
            EXPECT_EQ(recorded, timed) << "a timed capture is recorded as it was";
        } else {
            ASSERT_EQ(got.Records.size(), 1u);
            EXPECT_EQ(got.Records[0].TimeUs, 0u) << "a file holds no timing";
            EXPECT_EQ(got.Records[0].Bytes, SampleBytes());
        }
    }
}

TEST(CaptureDecoder, ADamagedTimedCaptureIsDecodedAsFarAsItGoes) {
    const TTempDir dir;
    std::string capture = SampleAsTimedCapture();
    capture.resize(capture.size() - 10);
    const int input = OpenForReading(dir.Write("cut.bin", capture));
    ASSERT_GE(input, 0);
    TMemoryOutput output;
    TCaptureDecoder decoder(output.File(), ".");
    EXPECT_EQ(decoder.FeedFrom(input), 0);
    close(input);
    ASSERT_EQ(decoder.Flush(), 0);
    const std::string expected =
        TTimedCapture::Parse(reinterpret_cast<const std::uint8_t*>(capture.data()), capture.size())
            .Problem;
    EXPECT_EQ(decoder.InputProblem(), expected);
    EXPECT_TRUE(expected.starts_with("the record at byte ")) << expected;
    EXPECT_EQ(decoder.Assembler().ByteCount(),
              static_cast<std::int64_t>(SampleBytes().size()) - 10);
}

} // namespace
