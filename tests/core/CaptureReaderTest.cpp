#include "CaptureReader.h"
#include "TimedCapture.h"

#include <gtest/gtest.h>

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

// What TTimedCapture::Parse finds in Capture (the reader fed at once), as pieces.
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

// Well formed or damaged, a capture reads the same however its bytes are cut.
TEST(CaptureReader, ReadsTheSameHoweverTheBytesAreCut) {
    const std::string timed = SampleTimedCapture();
    const std::size_t magic = TTimedCapture::MAGIC.size();
    std::string raw = "RXP4417 timed capture 2\n"; // a raw capture that starts much like one
    raw += "\x49\x01\x02";
    std::string backwards(TTimedCapture::MAGIC);
    const std::uint8_t byte = 0x49;
    for (const std::uint64_t time : {20, 10, 30, 5}) {
        TTimedCapture::AppendRecord(backwards, time, &byte, 1);
    }
    struct TCase {
        const char* Name;
        std::string Capture;
        bool Timed;
        std::string Problem;
    };
    const TCase cases[] = {
        {"timed", timed, true, ""},
        {"raw like the magic line", raw, false, ""},
        {"raw shorter than the magic line", "RXP44", false, ""},
        {"one raw byte", "\x49", false, ""},
        {"cut inside the first header", timed.substr(0, magic + 5), true,
         "the capture ends inside a record header at byte 24"},
        {"cut inside the first record", timed.substr(0, magic + 14), true,
         "the record at byte 24 is cut short: 2 of 4 bytes"},
        {"cut inside the last header", timed.substr(0, magic + 12 + 4 + 12 + 12 + 3 + 7), true,
         "the capture ends inside a record header at byte 67"},
        {"time going back twice", backwards, true, "the record at byte 37 goes back in time"},
        {"time going back, then cut", backwards.substr(0, backwards.size() - 1), true,
         "the record at byte 37 goes back in time; the record at byte 63 is cut short: 0 of 1 "
         "bytes"},
    };
    for (const TCase& row : cases) {
        for (std::size_t piece = 1; piece <= row.Capture.size(); ++piece) {
            SCOPED_TRACE(std::string(row.Name) + ", pieces of " + std::to_string(piece));
            TPieceLog log;
            TCaptureReader reader(log.Handler());
            for (std::size_t at = 0; at < row.Capture.size(); at += piece) {
                const std::string part = row.Capture.substr(at, piece);
                ASSERT_TRUE(
                    reader.Feed(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
            }
            ASSERT_TRUE(reader.End());
            EXPECT_EQ(log.Pieces(), Parsed(row.Capture)) << "every byte that could be read";
            EXPECT_EQ(reader.Timed(), row.Timed);
            EXPECT_EQ(reader.Problem(), row.Problem);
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

} // namespace

// No recording spans a century: a later time is damage, named once, and the record's bytes come
// with the time of the record before, as those of a record that goes back in time do.
TEST(CaptureReader, ATimePastACenturyIsDamageAndKeepsTheTimeBefore) {
    std::string capture(TTimedCapture::MAGIC);
    const std::uint8_t byte = 0x49;
    for (const std::uint64_t time : {std::uint64_t{20}, TTimedCapture::MAX_TIME_US + 1,
                                     std::uint64_t{30}, UINT64_MAX, TTimedCapture::MAX_TIME_US}) {
        TTimedCapture::AppendRecord(capture, time, &byte, 1);
    }
    std::vector<std::uint64_t> times;
    TCaptureReader reader(
        [&times](std::optional<std::uint64_t> TimeUs, const std::uint8_t*, std::size_t) {
            times.push_back(TimeUs.value_or(0));
            return true;
        });
    ASSERT_TRUE(reader.Feed(reinterpret_cast<const std::uint8_t*>(capture.data()), capture.size()));
    ASSERT_TRUE(reader.End());
    EXPECT_EQ(times, (std::vector<std::uint64_t>{20, 20, 30, 30, TTimedCapture::MAX_TIME_US}));
    EXPECT_EQ(reader.Problem(), "the record at byte 37 is timed more than 100 years into the "
                                "recording");
}
