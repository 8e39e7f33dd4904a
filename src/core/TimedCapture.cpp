#include "TimedCapture.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t MaxRecordLength = std::numeric_limits<std::uint32_t>::max();

void AppendLittleEndian(std::string& Out, std::uint64_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i) {
        Out.push_back(static_cast<char>((Value >> (8 * i)) & 0xFF));
    }
}

std::uint64_t ReadLittleEndian(const std::uint8_t* Data, int Bytes) {
    std::uint64_t value = 0;
    for (int i = Bytes - 1; i >= 0; --i) {
        value = (value << 8) | Data[i];
    }
    return value;
}

void AddProblem(std::string& Problems, const std::string& Problem) {
    if (!Problems.empty()) {
        Problems += "; ";
    }
    Problems += Problem;
}

} // namespace

void TTimedCapture::AppendRecord(std::string& Out, std::uint64_t TimeUs, const std::uint8_t* Data,
                                 std::size_t Count) {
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
    if (Size < MAGIC.size() || std::memcmp(Data, MAGIC.data(), MAGIC.size()) != 0) {
        if (Size > 0) {
            contents.Records.push_back({0, std::vector<std::uint8_t>(Data, Data + Size)});
        }
        return contents;
    }

    contents.Timed = true;
    std::size_t offset = MAGIC.size();
    std::uint64_t previousTime = 0;
    bool wentBack = false; // reported once, not again for every record after it
    while (offset < Size) {
        if (Size - offset < RECORD_HEADER_SIZE) {
            AddProblem(contents.Problem,
                       "the capture ends inside a record header at byte " + std::to_string(offset));
            break;
        }
        const std::uint64_t time = ReadLittleEndian(Data + offset, 8);
        const std::uint64_t length = ReadLittleEndian(Data + offset + 8, 4);
        const std::size_t recordOffset = offset;
        offset += RECORD_HEADER_SIZE;
        if (time < previousTime && !wentBack) {
            wentBack = true;
            AddProblem(contents.Problem,
                       "the record at byte " + std::to_string(recordOffset) + " goes back in time");
        }
        previousTime = std::max(previousTime, time);
        const std::size_t available = std::min<std::uint64_t>(length, Size - offset);
        contents.Records.push_back(
            {time, std::vector<std::uint8_t>(Data + offset, Data + offset + available)});
        offset += available;
        if (available < length) {
            AddProblem(contents.Problem, "the record at byte " + std::to_string(recordOffset) +
                                             " is cut short: " + std::to_string(available) +
                                             " of " + std::to_string(length) + " bytes");
        }
    }
    return contents;
}
