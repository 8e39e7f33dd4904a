#pragma once

#include <cstddef>
#include <cstdint>

// CRC-8/MAXIM (Dallas 1-Wire): polynomial x^8 + x^5 + x^4 + 1, reflected,
// initial value 0, no final XOR. "123456789" gives 0xA1.

// Folds one byte into a running checksum held by the caller.
void UpdateCrc8(std::uint8_t Value, std::uint8_t& Crc);
// Folds Length bytes at Data into a running checksum, as many single folds would.
void UpdateCrc8(const std::uint8_t* Data, std::size_t Length, std::uint8_t& Crc);

// Checksum of Length bytes starting at Data.
std::uint8_t Crc8(const std::uint8_t* Data, std::uint8_t Length);

// The longest block whose leading bytes Crc8WithoutFront can take off.
constexpr std::size_t CRC8_FRONT_LIMIT = 80;

// From Crc, the checksum of the Length bytes at Data (Length at most
// CRC8_FRONT_LIMIT), the checksum of the same block without its first Count
// bytes, at the cost of Count look-ups whatever the length.
std::uint8_t Crc8WithoutFront(std::uint8_t Crc, const std::uint8_t* Data, std::size_t Count,
                              std::size_t Length);
