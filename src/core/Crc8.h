#pragma once

#include <cstdint>

// CRC-8/MAXIM (Dallas 1-Wire): polynomial x^8 + x^5 + x^4 + 1, reflected,
// initial value 0, no final XOR. "123456789" gives 0xA1.

// Folds one byte into a running checksum held by the caller.
void UpdateCrc8(std::uint8_t Value, std::uint8_t& Crc);

// Checksum of Length bytes starting at Data.
std::uint8_t Crc8(const std::uint8_t* Data, std::uint8_t Length);
