#include "Crc8.h"

#include <array>

namespace {

constexpr std::uint8_t ReflectedPolynomial = 0x8C;

constexpr std::uint8_t UpdateBitwise(std::uint8_t Value, std::uint8_t Crc) {
    Crc ^= Value;
    for (int bit = 0; bit < 8; ++bit) {
        Crc = (Crc & 1) ? static_cast<std::uint8_t>((Crc >> 1) ^ ReflectedPolynomial)
                        : static_cast<std::uint8_t>(Crc >> 1);
    }
    return Crc;
}

// The table is the bitwise definition evaluated for every value of (Crc ^ Value),
// so both forms agree by construction.
constexpr std::array<std::uint8_t, 256> MakeTable() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[i] = UpdateBitwise(static_cast<std::uint8_t>(i), 0);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> Table = MakeTable();

} // namespace

void UpdateCrc8(std::uint8_t Value, std::uint8_t& Crc) {
    Crc = Table[Crc ^ Value];
}

std::uint8_t Crc8(const std::uint8_t* Data, std::uint8_t Length) {
    std::uint8_t crc = 0;
    for (std::uint8_t i = 0; i < Length; ++i) {
        crc = Table[crc ^ Data[i]];
    }
    return crc;
}
