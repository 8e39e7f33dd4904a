#include "Cp1251.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace {

constexpr const char* ReplacementCharacter = "\xEF\xBF\xBD";
constexpr const char* CodePage = "CP1251";

class TIconv {
public:
    TIconv(const char* To, const char* From) : FHandle(iconv_open(To, From)) {
        if (FHandle == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("No converter from ") + From + " to " + To + ": " +
                                     std::strerror(errno));
        }
    }
    ~TIconv() { iconv_close(FHandle); }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // Converts the whole input or returns false.
    bool Convert(std::string_view In, std::string& Out) {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* inPtr = const_cast<char*>(In.data());
        std::size_t inLeft = In.size();
        Out.clear();
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(FHandle, &inPtr, &inLeft, &outPtr, &outLeft);
            Out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                return false;
            }
        }
        return true;
    }

private:
    iconv_t FHandle;
};

// Length of the UTF-8 sequence that starts with Lead (1 for a stray byte).
std::size_t SequenceLength(unsigned char Lead) {
    if (Lead >= 0xF0) {
        return 4;
    }
    if (Lead >= 0xE0) {
        return 3;
    }
    if (Lead >= 0xC0) {
        return 2;
    }
    return 1;
}

} // namespace

TCp1251::TCp1251() : FUpperHalf(UpperHalf()) {}

const TCp1251::TUpperHalf& TCp1251::UpperHalf() {
    // Made by the first thread to ask, while any other waits; a failure is thrown to each.
    static const TUpperHalf upperHalf = [] {
        TUpperHalf table;
        TIconv toUtf8("UTF-8", CodePage);
        for (std::size_t i = 0; i < table.size(); ++i) {
            const char byte = static_cast<char>(0x80 + i);
            if (!toUtf8.Convert(std::string_view(&byte, 1), table[i]) || table[i].empty() ||
                table[i].size() > MAX_UTF8_PER_BYTE) {
                table[i] = ReplacementCharacter;
            }
        }
        return table;
    }();
    return upperHalf;
}

char* TCp1251::WriteUtf8(const std::uint8_t* Data, std::size_t Length, char* Out) const {
    for (std::size_t i = 0; i < Length; ++i) {
        const std::uint8_t byte = Data[i];
        if (byte < 0x80) {
            *Out++ = static_cast<char>(byte);
        } else {
            const std::string& utf8 = FUpperHalf[byte - 0x80];
            std::memcpy(Out, utf8.data(), utf8.size());
            Out += utf8.size();
        }
    }
    return Out;
}

std::string TCp1251::FromUtf8(std::string_view Text) const {
    TIconv fromUtf8(CodePage, "UTF-8");
    std::string result;
    std::string converted;
    for (std::size_t i = 0; i < Text.size();) {
        const std::size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(Text[i])), Text.size() - i);
        if (fromUtf8.Convert(Text.substr(i, length), converted) && converted.size() == 1) {
            result += converted;
        } else {
            result.push_back('?');
        }
        i += length;
    }
    return result;
}
