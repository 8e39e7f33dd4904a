/*
 * Encodes received byte pieces as timed records and reads a whole capture back into a list.
 * AppendRecord splits and frames one piece; Parse gathers what TCaptureReader reports through two
 * callbacks that fill the same record list.
 */
#include "TimedCapture.h"

#include "CaptureReader.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t MaxRecordLength = std::numeric_limits<std::uint32_t>::max();

void AppendLittleEndian(std::string& Out, std::uint64_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i) {
        Out.push_back(static_cast<char>((Value >> (8 * i)) & 0xFF));
    }
}

} // namespace

void TTimedCapture::AppendRecord(std::string& Out, std::uint64_t TimeUs, const std::uint8_t* Data,
                                 std::size_t Count) {
    // Runs at least once, so a Count of 0 still writes a header with length 0, and Data may then
    // be null.
    do {
        const std::size_t length = std::min(Count, MaxRecordLength);
        AppendLittleEndian(Out, TimeUs, 8);
        AppendLittleEndian(Out, length, 4);
        if (length > 0) {
            Out.append(reinterpret_cast<const char*>(Data), length);
        }
        Data += length;
        Count -= length;
    } while (Count > 0);
}

TTimedCapture::TContents TTimedCapture::Parse(const std::uint8_t* Data, std::size_t Size) {
    TContents contents;
    TCaptureReader reader(
        [&contents](std::optional<std::uint64_t> TimeUs, const std::uint8_t* Bytes,
                    std::size_t Count) {
            // Raw bytes carry no time: the first piece opens the single record at time 0 and later
            // pieces join it. Timed bytes go to the record the other callback opened.
            if (!TimeUs && contents.Records.empty()) {
                contents.Records.push_back({0, {}});
            }
            contents.Records.back().Bytes.insert(contents.Records.back().Bytes.end(), Bytes,
                                                 Bytes + Count);
            return true;
        },
        [&contents](std::uint64_t TimeUs, std::uint32_t) {
            contents.Records.push_back({TimeUs, {}});
        });
    reader.Feed(Data, Size);
    reader.End();
    contents.Timed = reader.Timed();
    contents.Problem = reader.Problem();
    return contents;
}
