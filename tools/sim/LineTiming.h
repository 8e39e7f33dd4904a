#pragma once

#include <cstddef>
#include <cstdint>

// How long the panel's serial line (19200 bit/s, 8N1) is busy with a number of bytes.
struct TLineTiming {
    static constexpr std::uint64_t BAUD_RATE = 19200;
    // A start bit, eight data bits and a stop bit.
    static constexpr std::uint64_t BITS_PER_BYTE = 10;

    // Rounded up to whole microseconds: an 80-byte frame takes 41667 us.
    static constexpr std::uint64_t AirtimeUs(std::size_t Count) {
        return (Count * BITS_PER_BYTE * 1'000'000 + BAUD_RATE - 1) / BAUD_RATE;
    }
};
