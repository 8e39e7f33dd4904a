#pragma once

#include "Cp1251.h"
#include "StatusTexts.h"

#include <array>
#include <cstdint>
#include <string>

// Turns a checksum-valid status frame into the texts of every display item.
// Stateless between frames: each frame is decoded on its own.
class TStatusDecoder {
public:
    // DecimalSeparator: the user's locale's separator, used by every voltage text.
    explicit TStatusDecoder(std::string DecimalSeparator = ".");

    // Raw / 18 volts, one digit after the decimal separator ("12.5").
    const std::string& FormatVoltage(std::uint8_t Raw) const { return FVoltageTexts[Raw]; }

    // Fills Out with the texts of the 80-byte Frame, reusing its storage.
    void Decode(const std::uint8_t* Frame, TStatusTexts& Out) const;
    TStatusTexts Decode(const std::uint8_t* Frame) const;

private:
    std::array<std::string, 256> FVoltageTexts;
    TCp1251 FCodePage;
};
