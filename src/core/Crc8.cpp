#include "Crc8.h"

#include <array>
#include <cstddef>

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

// Slicing by eight: the checksum is linear, so eight bytes can be folded at
// once. Slices[k][x] is the running value x carried through k + 1 more bytes
// of zero; the eight look-ups of a block do not wait on each other, where
// the byte-wise loop waits on the previous look-up every byte. The frame
// assembler checks every frame this way, so this is its main cost.
constexpr std::array<std::array<std::uint8_t, 256>, 8> MakeSlices() {
    std::array<std::array<std::uint8_t, 256>, 8> slices{};
    slices[0] = Table;
    for (int k = 1; k < 8; ++k) {
        for (int i = 0; i < 256; ++i) {
            slices[k][i] = Table[slices[k - 1][i]];
        }
    }
    return slices;
}

constexpr std::array<std::array<std::uint8_t, 256>, 8> Slices = MakeSlices();

} // namespace

void UpdateCrc8(std::uint8_t Value, std::uint8_t& Crc) {
    Crc = Table[Crc ^ Value];
}

std::uint8_t Crc8(const std::uint8_t* Data, std::uint8_t Length) {
    std::uint8_t crc = 0;
    std::size_t left = Length;
    for (; left >= 8; left -= 8, Data += 8) {
        crc = Slices[7][crc ^ Data[0]] ^ Slices[6][Data[1]] ^ Slices[5][Data[2]] ^
              Slices[4][Data[3]] ^ Slices[3][Data[4]] ^ Slices[2][Data[5]] ^ Slices[1][Data[6]] ^
              Slices[0][Data[7]];
    }
    for (; left > 0; --left, ++Data) {
        crc = Table[crc ^ *Data];
    }
    return crc;
}
