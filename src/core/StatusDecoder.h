#pragma once

#include "Cp1251.h"
#include "StatusTexts.h"
#include "StatusViews.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Turns a checksum-valid status frame into the texts of every display item.
// Stateless between frames: each frame is decoded on its own.
class TStatusDecoder {
public:
    // DecimalSeparator: the user's locale's separator, used by every voltage text.
    explicit TStatusDecoder(std::string DecimalSeparator = ".");
    // Views of a decoding point into the decoder's tables.
    TStatusDecoder(const TStatusDecoder&) = delete;
    TStatusDecoder& operator=(const TStatusDecoder&) = delete;

    // Raw / 18 volts, one digit after DecimalSeparator ("12.5"), whatever the process's locale.
    static std::string FormatVoltage(std::uint8_t Raw, std::string_view DecimalSeparator);

    // Fills Out with the texts of the 80-byte Frame, reusing its storage.
    void Decode(const std::uint8_t* Frame, TStatusTexts& Out) const;
    TStatusTexts Decode(const std::uint8_t* Frame) const;
    // The same texts as views, copying none of them.
    void Decode(const std::uint8_t* Frame, TStatusViews& Out) const;

private:
    struct TTableText {
        std::string Text;
        bool Plain = false;

        TStatusView View() const { return {Text, Plain}; }
    };
    using TByteTable = std::array<TTableText, 256>;

    // The texts that depend on one byte alone, made once for each of its values.
    TByteTable FVoltageTexts;
    TByteTable FTemperatureTexts;
    TByteTable FModemStateTexts;
    TByteTable FGsmLevelTexts;
    TByteTable FTimeToEndTexts;
    TByteTable FUserSmsTexts;
    TByteTable FAccessSmsTexts;
    TCp1251 FCodePage;
};
