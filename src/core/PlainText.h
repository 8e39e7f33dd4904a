#pragma once

#include <cstddef>
#include <string_view>

// Length of the well-formed UTF-8 sequence of two to four bytes that Text starts with,
// or 0: overlong forms, surrogates and code points past U+10FFFF are not well formed.
constexpr std::size_t Utf8SequenceLength(std::string_view Text) {
    if (Text.empty()) {
        return 0;
    }
    const auto byte = [&Text](std::size_t At) { return static_cast<unsigned char>(Text[At]); };
    const unsigned char lead = byte(0);
    // The second byte's range rules out the forms that are not well formed; every later
    // byte is a plain continuation.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (Text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// Whether every byte of Text is printable ASCII other than the quote and the
// backslash, or belongs to a well-formed UTF-8 sequence beyond ASCII: text that
// can stand between quotes as it is, with nothing to escape or to replace.
constexpr bool IsPlainText(std::string_view Text) {
    for (std::size_t i = 0; i < Text.size();) {
        const auto lead = static_cast<unsigned char>(Text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F || lead == '"' || lead == '\\') {
                return false;
            }
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(Text.substr(i));
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}
