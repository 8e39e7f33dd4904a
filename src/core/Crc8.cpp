#include "Crc8.h"

#include <array>
#include <cassert>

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

using TTable = std::array<std::uint8_t, 256>;

// The table is the bitwise definition evaluated for every value of (Crc ^ Value),
// so both forms agree by construction.
constexpr TTable MakeTable() {
    TTable table{};
    for (int i = 0; i < 256; ++i) {
        table[i] = UpdateBitwise(static_cast<std::uint8_t>(i), 0);
    }
    return table;
}

constexpr TTable Table = MakeTable();

// The checksum is linear, so a block's checksum is the XOR of what each of its
// bytes contributes alone and of what the running value before it contributes;
// each contribution depends only on the value and on how many bytes follow it.
// Trailing[k][x] is the checksum of the byte x followed by k zero bytes: the
// running value x carried through k + 1 more bytes of zero.
constexpr std::array<TTable, CRC8_FRONT_LIMIT> MakeTrailing() {
    std::array<TTable, CRC8_FRONT_LIMIT> trailing{};
    trailing[0] = Table;
    for (std::size_t k = 1; k < trailing.size(); ++k) {
        for (int i = 0; i < 256; ++i) {
            trailing[k][i] = Table[trailing[k - 1][i]];
        }
    }
    return trailing;
}

constexpr std::array<TTable, CRC8_FRONT_LIMIT> Trailing = MakeTrailing();

} // namespace

void UpdateCrc8(std::uint8_t Value, std::uint8_t& Crc) {
    Crc = Table[Crc ^ Value];
}

void UpdateCrc8(const std::uint8_t* Data, std::size_t Length, std::uint8_t& Crc) {
    std::uint8_t crc = Crc;
    // Slicing by eight down to the last CRC8_FRONT_LIMIT bytes: the eight look-ups of a
    // block do not wait on each other, where the byte-wise loop waits on the previous
    // look-up every byte.
    for (; Length > CRC8_FRONT_LIMIT; Length -= 8, Data += 8) {
        crc = Trailing[7][crc ^ Data[0]] ^ Trailing[6][Data[1]] ^ Trailing[5][Data[2]] ^
              Trailing[4][Data[3]] ^ Trailing[3][Data[4]] ^ Trailing[2][Data[5]] ^
              Trailing[1][Data[6]] ^ Trailing[0][Data[7]];
    }
    // The rest, a frame at the most, as the XOR of what each byte contributes alone:
    // no look-up waits on another. The frame assembler checks every frame this way,
    // so this is its main cost.
    if (Length > 0) {
        std::uint8_t lanes[4] = {Trailing[Length - 1][crc], 0, 0, 0};
        std::size_t i = 0;
        for (; i + 4 <= Length; i += 4) {
            lanes[0] ^= Trailing[Length - 1 - i][Data[i]];
            lanes[1] ^= Trailing[Length - 2 - i][Data[i + 1]];
            lanes[2] ^= Trailing[Length - 3 - i][Data[i + 2]];
            lanes[3] ^= Trailing[Length - 4 - i][Data[i + 3]];
        }
        for (; i < Length; ++i) {
            lanes[0] ^= Trailing[Length - 1 - i][Data[i]];
        }
        crc = static_cast<std::uint8_t>(lanes[0] ^ lanes[1] ^ lanes[2] ^ lanes[3]);
    }
    Crc = crc;
}

std::uint8_t Crc8(const std::uint8_t* Data, std::uint8_t Length) {
    std::uint8_t crc = 0;
    UpdateCrc8(Data, Length, crc);
    return crc;
}

std::uint8_t Crc8WithoutFront(std::uint8_t Crc, const std::uint8_t* Data, std::size_t Count,
                              std::size_t Length) {
    assert(Count <= Length && Length <= CRC8_FRONT_LIMIT);
    for (std::size_t i = 0; i < Count; ++i) {
        Crc ^= Trailing[Length - 1 - i][Data[i]];
    }
    return Crc;
}
