#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Windows Cyrillic code page 1251 <-> UTF-8, through the system's iconv.
// The 128 upper byte values are converted once in the program's life, when the
// first converter is made, so that the per-frame work is a table look-up and
// making another converter costs nothing. A byte the code page leaves
// undefined becomes U+FFFD.
class TCp1251 {
public:
    // Throws std::runtime_error when the system has no converter for the code page.
    TCp1251();

    // No byte of the code page takes more in UTF-8.
    static constexpr std::size_t MAX_UTF8_PER_BYTE = 3;

    // Writes the UTF-8 text of Data to Out, which has room for MAX_UTF8_PER_BYTE bytes
    // per byte of Data; returns the end of what was written.
    char* WriteUtf8(const std::uint8_t* Data, std::size_t Length, char* Out) const;
    // UTF-8 -> code page 1251; characters the code page lacks become '?'.
    std::string FromUtf8(std::string_view Text) const;

private:
    using TUpperHalf = std::array<std::string, 128>;
    static const TUpperHalf& UpperHalf();

    const TUpperHalf& FUpperHalf;
};
