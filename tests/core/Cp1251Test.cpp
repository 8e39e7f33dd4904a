#include "Cp1251.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string ToUtf8(const TCp1251& CodePage, const std::uint8_t* Data, std::size_t Length) {
    std::string text(TCp1251::MAX_UTF8_PER_BYTE * Length, '\0');
    char* const end = CodePage.WriteUtf8(Data, Length, text.data());
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

TEST(Cp1251, KnownCharacters) {
    struct TCase {
        std::uint8_t Byte;
        const char* Utf8;
    };
    const TCase cases[] = {
        {0xC0, "А"}, {0xDF, "Я"}, {0xE0, "а"}, {0xFF, "я"}, {0xA8, "Ё"},
        {0xB8, "ё"}, {0xB9, "№"}, {0x88, "€"}, {0xF0, "р"}, {0x98, "\uFFFD"},
    };
    const TCp1251 codePage;
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Byte));
        EXPECT_EQ(ToUtf8(codePage, &c.Byte, 1), c.Utf8);
    }
}

TEST(Cp1251, AsciiPassesThroughUnchanged) {
    const TCp1251 codePage;
    for (int byte = 0; byte < 0x80; ++byte) {
        const std::uint8_t value = static_cast<std::uint8_t>(byte);
        EXPECT_EQ(ToUtf8(codePage, &value, 1), std::string(1, static_cast<char>(byte)));
    }
}

TEST(Cp1251, CyrillicBalance) {
    const std::uint8_t balance[] = {'1', '2', '3', ',', '4', '5', 0xF0};
    const TCp1251 codePage;
    EXPECT_EQ(ToUtf8(codePage, balance, sizeof balance), "123,45р");
}

TEST(Cp1251, FromUtf8ReversesEveryDefinedByte) {
    const TCp1251 codePage;
    for (int byte = 1; byte <= 0xFF; ++byte) {
        const std::uint8_t value = static_cast<std::uint8_t>(byte);
        if (value == 0x98) {
            continue; // undefined: it has no character to come back from
        }
        EXPECT_EQ(codePage.FromUtf8(ToUtf8(codePage, &value, 1)),
                  std::string(1, static_cast<char>(value)))
            << "byte 0x" << std::hex << byte;
    }
}

TEST(Cp1251, FromUtf8MarksWhatTheCodePageLacks) {
    const TCp1251 codePage;
    EXPECT_EQ(codePage.FromUtf8("123,45р"), "123,45\xF0");
    EXPECT_EQ(codePage.FromUtf8("a日b"), "a?b");
    EXPECT_EQ(codePage.FromUtf8("\xFF"), "?");
    EXPECT_EQ(codePage.FromUtf8("\xD1"), "?"); // sequence cut short
}

} // namespace
