#include "CaptureReader.h"
#include "CaptureRecorder.h"
#include "TempDir.h"
#include "TimedCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

struct TPiece {
    std::optional<std::uint64_t> TimeUs;
    TBytes Bytes;
};

// The pieces a reader hands on, joined while their time stays the same (the pieces of one
// record, or the whole of a raw capture), so that readings cut differently compare equal.
class TPieceLog {
public:
    TCaptureReader::TPieceHandler Handler() {
        return [this](std::optional<std::uint64_t> TimeUs, const std::uint8_t* Data,
                      std::size_t Count) {
            ++FCalls;
            if (FPieces.empty() || FPieces.back().TimeUs != TimeUs) {
                FPieces.push_back({TimeUs, {}});
            }
            FPieces.back().Bytes.insert(FPieces.back().Bytes.end(), Data, Data + Count);
            return true;
        };
    }
    const std::vector<TPiece>& Pieces() const { return FPieces; }
    int Calls() const { return FCalls; }

private:
    std::vector<TPiece> FPieces;
    int FCalls = 0;
};

TBytes Bytes(const std::string& Text) {
    return TBytes(Text.begin(), Text.end());
}

// Frames, noise and a record of no bytes, with times that repeat.
std::string SampleTimedCapture() {
    std::string capture(TTimedCapture::MAGIC);
    const TBytes first = {0x49, 0x01, 0x02, 0x03};
    const TBytes second = {0x00, 0xFF, 0x49};
    TTimedCapture::AppendRecord(capture, 500'000, first.data(), first.size());
    TTimedCapture::AppendRecord(capture, 750'000, nullptr, 0);
    TTimedCapture::AppendRecord(capture, 1'000'000, second.data(), second.size());
    TTimedCapture::AppendRecord(capture, 0x1'0000'0000ULL, first.data(), first.size());
    return capture;
}

// What TTimedCapture::Parse finds in Capture, as pieces.
std::vector<TPiece> Parsed(const std::string& Capture) {
    const TBytes bytes = Bytes(Capture);
    const TTimedCapture::TContents contents = TTimedCapture::Parse(bytes.data(), bytes.size());
    std::vector<TPiece> pieces;
    for (const TTimedCapture::TRecord& record : contents.Records) {
        if (!record.Bytes.empty()) {
            pieces.push_back(
                {contents.Timed ? std::optional(record.TimeUs) : std::nullopt, record.Bytes});
        }
    }
    return pieces;
}

bool operator==(const TPiece& Left, const TPiece& Right) {
    return Left.TimeUs == Right.TimeUs && Left.Bytes == Right.Bytes;
}

TEST(CaptureReader, ReadsWhatTheParserReadsHoweverTheBytesAreCut) {
    const std::string timed = SampleTimedCapture();
    std::string raw = "RXP4417 timed capture 2\n"; // a raw capture that starts much like one
    raw += "\x49\x01\x02";
    for (const std::string& capture : {timed, raw, std::string("RXP44"), std::string("\x49")}) {
        for (std::size_t piece = 1; piece <= capture.size(); ++piece) {
            SCOPED_TRACE("capture of " + std::to_string(capture.size()) + " bytes, pieces of " +
                         std::to_string(piece));
            TPieceLog log;
            TCaptureReader reader(log.Handler());
            for (std::size_t at = 0; at < capture.size(); at += piece) {
                const std::string part = capture.substr(at, piece);
                ASSERT_TRUE(
                    reader.Feed(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
            }
            ASSERT_TRUE(reader.End());
            EXPECT_EQ(log.Pieces(), Parsed(capture));
            EXPECT_EQ(reader.Timed(), capture == timed);
            EXPECT_EQ(reader.Problem(), "");
        }
    }
}

TEST(CaptureReader, RawBytesAreHandedOnAtOnce) {
    TPieceLog log;
    TCaptureReader reader(log.Handler());
    const std::uint8_t sync = 0x49;
    reader.Feed(&sync, 1);
    EXPECT_EQ(log.Calls(), 1) << "a byte that cannot start the magic line is not held back";

    TPieceLog prefixLog;
    TCaptureReader prefixReader(prefixLog.Handler());
    const std::string start = "RXP4417 ";
    prefixReader.Feed(reinterpret_cast<const std::uint8_t*>(start.data()), start.size());
    EXPECT_EQ(prefixLog.Calls(), 0) << "still the start of the magic line";
    const std::uint8_t other = 'x';
    prefixReader.Feed(&other, 1);
    ASSERT_EQ(prefixLog.Pieces().size(), 1u);
    EXPECT_EQ(prefixLog.Pieces()[0].Bytes, Bytes("RXP4417 x"));
}

TEST(CaptureReader, ADamagedCaptureSaysWhereAsTheParserDoes) {
    const std::string whole = SampleTimedCapture();
    const std::size_t magic = TTimedCapture::MAGIC.size();
    // Inside the first header, inside the first record's bytes, inside the last header,
    // and one byte short of the end.
    for (const std::size_t cut :
         {magic + 5, magic + 14, magic + 12 + 4 + 12 + 12 + 3 + 7, whole.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string capture = whole.substr(0, cut);
        const TBytes bytes = Bytes(capture);
        const std::string expected = TTimedCapture::Parse(bytes.data(), bytes.size()).Problem;
        ASSERT_NE(expected, "");
        TPieceLog log;
        TCaptureReader reader(log.Handler());
        reader.Feed(bytes.data(), bytes.size());
        reader.End();
        EXPECT_EQ(reader.Problem(), expected);
        EXPECT_EQ(log.Pieces(), Parsed(capture)) << "every byte that could be read";
    }
}

TEST(CaptureReader, TheHandlerStopsTheReading) {
    const std::string capture = SampleTimedCapture();
    int calls = 0;
    TCaptureReader reader([&](std::optional<std::uint64_t>, const std::uint8_t*, std::size_t) {
        ++calls;
        return false;
    });
    EXPECT_FALSE(
        reader.Feed(reinterpret_cast<const std::uint8_t*>(capture.data()), capture.size()));
    EXPECT_FALSE(reader.End());
    EXPECT_EQ(calls, 1);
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
