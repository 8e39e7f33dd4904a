#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A recording of the serial byte stream with the time each piece arrived, so
// that a replay can reproduce the panel's pacing.
//
// A timed capture starts with the line MAGIC and holds records back to back:
//   time   uint64 little-endian, microseconds since the recording started
//   length uint32 little-endian
//   bytes  `length` bytes as received
// Any file that does not start with MAGIC is a raw capture: the bytes alone,
// without timing.
//
// Encoding works on memory only; the caller owns the file. TCaptureReader reads captures as
// they come; Parse is the same reader over a whole capture held in memory.
class TTimedCapture {
public:
    static constexpr std::string_view MAGIC = "RXP4417 timed capture 1\n";
    static constexpr std::size_t RECORD_HEADER_SIZE = 12;
    // No recording spans more than 100 years: a later time is damage, and so that a replay's
    // schedule (microseconds added to a clock of nanoseconds) never overflows.
    static constexpr std::uint64_t MAX_TIME_US = 3'155'760'000'000'000; // 100 years of 365.25 days

    struct TRecord {
        std::uint64_t TimeUs = 0;
        std::vector<std::uint8_t> Bytes;

        bool operator==(const TRecord&) const = default;
    };

    struct TContents {
        bool Timed = false;
        // A raw capture is one record at time 0 (none when the file is empty).
        std::vector<TRecord> Records;
        // Empty when the whole file was well formed. Otherwise what was wrong
        // and where; Records then keeps every byte that could be read.
        std::string Problem;
    };

    // Appends the encoded record to Out. Pieces longer than a record can hold
    // become several records with the same time.
    static void AppendRecord(std::string& Out, std::uint64_t TimeUs, const std::uint8_t* Data,
                             std::size_t Count);

    // The whole capture at once, by way of TCaptureReader.
    static TContents Parse(const std::uint8_t* Data, std::size_t Size);
};
