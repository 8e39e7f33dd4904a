/*
 * Checks the timed capture format from both ends: records are encoded with AppendRecord behind the
 * magic and read back with Parse, and damaged or foreign input is built by cutting or altering
 * such text. Encode and ParseText carry the tests between record lists and file text. Parse
 * answers with the records it could read, a flag telling a timed file from a raw one, and a
 * problem text that stays empty when nothing is wrong. The exact wording and byte offsets of the
 * problems are part of what is checked.
 */
#include "TimedCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// The size goes along with the pointer, so zero bytes inside the text don't end it early.
TTimedCapture::TContents ParseText(const std::string& Text) {
    return TTimedCapture::Parse(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size());
}

// An empty list gives the magic alone.
std::string Encode(const std::vector<TTimedCapture::TRecord>& Records) {
    std::string file(TTimedCapture::MAGIC);
    for (const auto& record : Records) {
        TTimedCapture::AppendRecord(file, record.TimeUs, record.Bytes.data(), record.Bytes.size());
    }
    return file;
}

} // namespace

TEST(TimedCaptureTest, RecordsComeBackAsWritten) {
    const std::vector<TTimedCapture::TRecord> records = {
        {0, {0x49, 0x00, 0xFF}},
        {41'667, {}},
        {0x1'0000'0001ull, TBytes(300, 0x49)}, // a time past 32 bits, a length past one byte
        {0x1'0000'0001ull, {0x0A, 0x0D, 0x1A}},
    };
    const std::string file = Encode(records);
    // The payloads add up to 3 + 0 + 300 + 3 = 306 bytes; the record without bytes still costs a
    // header.
    EXPECT_EQ(file.size(),
              TTimedCapture::MAGIC.size() + 4 * TTimedCapture::RECORD_HEADER_SIZE + 306);

    const auto contents = ParseText(file);
    EXPECT_TRUE(contents.Timed);
    EXPECT_EQ(contents.Problem, "");
    EXPECT_EQ(contents.Records, records);
}

TEST(TimedCaptureTest, FieldsAreLittleEndian) {
    std::string file(TTimedCapture::MAGIC);
    const std::uint8_t byte = 0x49;
    TTimedCapture::AppendRecord(file, 0x0102030405060708ull, &byte, 1);
    const std::string record = file.substr(TTimedCapture::MAGIC.size());
    // The length 13 is given because the literal holds zero bytes, at which a plain C string would
    // stop: 8 bytes of time, 4 of length, 1 of data.
    EXPECT_EQ(record, std::string("\x08\x07\x06\x05\x04\x03\x02\x01"
                                  "\x01\x00\x00\x00"
                                  "\x49",
                                  13));
}

TEST(TimedCaptureTest, AFileWithoutTheMagicIsRaw) {
    struct TCase {
        const char* Name;
        std::string Text;
    };
    const std::string magic(TTimedCapture::MAGIC);
    const TCase cases[] = {
        {"frame bytes", std::string("I\x01\x02\x03", 4)},
        {"magic cut short", magic.substr(0, magic.size() - 1)},
        {"magic in the wrong case", "rxp4417 TIMED capture 1\n" + std::string(12, '\0')},
        {"magic not at the start", " " + magic},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        const auto contents = ParseText(row.Text);
        EXPECT_FALSE(contents.Timed);
        EXPECT_EQ(contents.Problem, "");
        // Raw input becomes one record at time 0 holding the whole text, a partial magic included,
        // and that is no problem to report.
        ASSERT_EQ(contents.Records.size(), 1u);
        EXPECT_EQ(contents.Records[0].TimeUs, 0u);
        EXPECT_EQ(contents.Records[0].Bytes, TBytes(row.Text.begin(), row.Text.end()));
    }
    // Empty input gives no record at all, not one record without bytes.
    EXPECT_TRUE(ParseText("").Records.empty());
    EXPECT_FALSE(ParseText("").Timed);
    EXPECT_TRUE(TTimedCapture::Parse(nullptr, 0).Records.empty()) << "no bytes, no buffer";
}

TEST(TimedCaptureTest, ADamagedCaptureKeepsEveryReadableByteAndSaysWhere) {
    const std::string whole = Encode({{10, {1, 2, 3}}, {20, {4, 5, 6, 7}}});
    // The first record takes a 12 byte header and 3 bytes of data, so the second starts 15 bytes
    // after the magic.
    const std::size_t secondRecord = TTimedCapture::MAGIC.size() + 12 + 3;

    {
        SCOPED_TRACE("last record cut inside its bytes");
        const auto contents = ParseText(whole.substr(0, whole.size() - 2));
        ASSERT_EQ(contents.Records.size(), 2u);
        EXPECT_EQ(contents.Records[1].Bytes, (TBytes{4, 5}));
        EXPECT_EQ(contents.Problem, "the record at byte " + std::to_string(secondRecord) +
                                        " is cut short: 2 of 4 bytes");
    }
    {
        SCOPED_TRACE("cut inside a record header");
        // Only 5 of the second header's 12 bytes are left, so there is no length to go by and no
        // second record.
        const auto contents = ParseText(whole.substr(0, secondRecord + 5));
        ASSERT_EQ(contents.Records.size(), 1u);
        EXPECT_EQ(contents.Records[0].Bytes, (TBytes{1, 2, 3}));
        EXPECT_EQ(contents.Problem, "the capture ends inside a record header at byte " +
                                        std::to_string(secondRecord));
    }
    {
        SCOPED_TRACE("time going backwards, reported once");
        const auto contents = ParseText(Encode({{30, {1}}, {20, {2}}, {10, {3}}}));
        ASSERT_EQ(contents.Records.size(), 3u);
        EXPECT_EQ(contents.Records[2], (TTimedCapture::TRecord{10, {3}}));
        // Both 20 after 30 and 10 after 20 go back; only the first is named, at 12 + 1 = 13 bytes
        // past the magic, and all three records are kept.
        EXPECT_EQ(contents.Problem, "the record at byte " +
                                        std::to_string(TTimedCapture::MAGIC.size() + 13) +
                                        " goes back in time");
    }
}
