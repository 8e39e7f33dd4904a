#include "StatusJson.h"
#include "PlainText.h"
#include "StatusDecoder.h"
#include "StatusFields.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TEscapeCase {
    const char* Name;
    std::string Text;
    std::string Json;
};

void PrintTo(const TEscapeCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class JsonString : public testing::TestWithParam<TEscapeCase> {};

TEST_P(JsonString, IsEscaped) {
    std::string out = "prefix ";
    AppendJsonString(out, GetParam().Text);
    EXPECT_EQ(out, "prefix " + GetParam().Json);
}

const TEscapeCase EscapeCases[] = {
    {"empty", "", R"("")"},
    {"plain", "12.5", R"("12.5")"},
    {"quote", R"(say "hi")", R"("say \"hi\"")"},
    {"backslash", R"(a\b)", R"("a\\b")"},
    {"line_feed_and_tab", "a\nb\tc\r", R"("a\u000ab\u0009c\u000d")"},
    {"nul", std::string("a\0b", 3), R"("a\u0000b")"},
    {"lowest_and_highest_control", "\x01\x1f", R"("\u0001\u001f")"},
    {"delete", "\x7f", R"("\u007f")"},
    {"space_and_tilde_kept", " ~/", R"(" ~/")"},
    {"cyrillic_kept", "123,45р Норма", R"("123,45р Норма")"},
    {"three_and_four_byte_sequences_kept", "€\U0001F600", "\"€\U0001F600\""},
    {"replacement_character_kept", "\uFFFD", "\"\uFFFD\""},
    {"last_code_point_kept", "\U0010FFFF", "\"\U0010FFFF\""},
    {"stray_continuation_byte", "a\x80z", "\"a\uFFFDz\""},
    {"invalid_lead_bytes", "\xc0\xc1\xf5\xff", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},
    {"overlong_two_bytes", "\xc0\xaf", "\"\uFFFD\uFFFD\""},
    {"overlong_three_bytes", "\xe0\x80\xaf", "\"\uFFFD\uFFFD\uFFFD\""},
    {"surrogate", "\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
    {"past_last_code_point", "\xf4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},
    {"cut_short_at_the_end", "ok\xd0", "\"ok\uFFFD\""},
    {"cut_short_before_a_quote", "\xe2\x82\"", "\"\uFFFD\uFFFD\\\"\""},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonString, testing::ValuesIn(EscapeCases),
                         [](const testing::TestParamInfo<TEscapeCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// The escaping written the plain way: one character at a time, by code point.
std::string ReferenceJson(std::string_view Text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < Text.size();) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        if (c < 0x80) {
            char escape[8];
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || c == 0x7F) {
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        std::uint32_t codePoint = c & (0x7F >> length);
        bool valid = length > 0 && i + length <= Text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(Text[i + k]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && codePoint >= smallest[length] && codePoint <= 0x10FFFF &&
                !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        if (valid) {
            out.append(Text.substr(i, length));
            i += length;
        } else {
            out += "\uFFFD";
            ++i;
        }
    }
    return out + "\"";
}

// Texts of every length made of pieces that each take a different way
// through the escaper, placed at every offset of its blocks.
std::vector<std::string> MixedTexts() {
    const std::string_view pieces[] = {
        "a",
        "Z",
        " ",
        "7",
        "р",
        "Н",
        "€",
        "\U0001F600",
        "\"",
        "\\",
        "\n",
        "\x01",
        "\x1f",
        "\x7f",
        std::string_view("\0", 1),
        "\x80",
        "\xbf",
        "\xc1\x81",
        "\xed\xa0\x80",
        "\xd0",
        "\xe2\x82",
        "\xf4\x90\x80\x80",
        "\xf8",
        "\xff",
    };
    std::mt19937 random(4417);
    std::vector<std::string> texts;
    for (int round = 0; round < 3000; ++round) {
        // Mostly letters, as real texts are, with now and then something else.
        const std::size_t count = round < 20 ? 1500 : random() % 40;
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t pick =
                random() % 4 != 0 ? random() % 6 : random() % std::size(pieces);
            text += pieces[pick];
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

TEST(JsonString, MatchesThePlainWayForMixedTexts) {
    const std::vector<std::string> texts = MixedTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string out;
        AppendJsonString(out, texts[i]);
        ASSERT_EQ(out, ReferenceJson(texts[i])) << "text " << i;
    }
}

// A plain text is one the escaper leaves as it is, so a writer may skip it.
TEST(JsonString, PlainTextsAreThoseTheEscaperLeavesAlone) {
    std::vector<std::string> texts = MixedTexts();
    for (const TEscapeCase& row : EscapeCases) {
        texts.push_back(row.Text);
    }
    int plain = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string out;
        AppendJsonString(out, texts[i]);
        const bool unchanged = out == "\"" + texts[i] + "\"";
        ASSERT_EQ(IsPlainText(texts[i]), unchanged) << "text " << i;
        plain += unchanged ? 1 : 0;
    }
    // Both kinds are well represented.
    EXPECT_GT(plain, 100);
    EXPECT_GT(static_cast<int>(texts.size()) - plain, 100);
}

TEST(JsonString, EveryLengthOfPlainAndCyrillicText) {
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string ascii(length, 'x');
        std::string cyrillic;
        for (std::size_t i = 0; i < length; ++i) {
            cyrillic += i % 3 == 0 ? "ж" : "о";
        }
        for (const std::string& text : {ascii, cyrillic, ascii + "\"", "\"" + cyrillic}) {
            std::string out;
            AppendJsonString(out, text);
            ASSERT_EQ(out, ReferenceJson(text)) << "length " << length;
        }
    }
}

TEST(StatusJson, OneFrameAsOneLine) {
    TStatusFields f;
    f.Seconds = 0;
    f.Minutes = 5;
    f.Hours = 7;
    f.Day = 1;
    f.Month = 2;
    f.Year = 9;
    f.ZoneFaultMask = 0x03;
    f.ZoneBreakMask = 0x02;
    f.ZoneAlarmMask = 0x01;
    f.ZoneEnabledMask = 0x3B;
    f.ZoneVoltage = {0, 9, 18, 216, 225, 255};
    f.Troubles = 0x01;
    f.Temperature = -5;
    f.ModemState = 17;
    f.GsmLevel = 75;
    f.SupplyVoltage = 225;
    f.TimeToEnd = 30;
    f.LogBegin = 10;
    f.LogEnd = 25;
    f.StateFlags = 0x40;
    f.SmsRecipient = 0;
    f.ExtFlags = 0x88;
    f.BalanceLength = 7;
    f.BalanceText = {'1', '2', '3', ',', '4', '5', 0xF0};
    const auto frame = f.ToFrame();

    std::string line;
    AppendStatusJson(line, TStatusDecoder(".").Decode(frame.data()));
    EXPECT_EQ(line, R"({"time":"07:05:00 01/02/2009","zones":[)"
                    R"({"state":"КЗ","alarm":"Тревога","bypass":"","voltage":"0.0"},)"
                    R"({"state":"Обрыв","alarm":"","bypass":"","voltage":"0.5"},)"
                    R"({"state":"Норма","alarm":"","bypass":"Обход","voltage":"1.0"},)"
                    R"({"state":"Норма","alarm":"","bypass":"","voltage":"12.0"},)"
                    R"({"state":"Норма","alarm":"","bypass":"","voltage":"12.5"},)"
                    R"({"state":"Норма","alarm":"","bypass":"","voltage":"14.2"}],)"
                    R"("troubles":769,"temperature":"-5","modem_state":"#17","gsm_level":"75%",)"
                    R"("supply_voltage":"12.5","time_to_end":"30","events_in_log":"15",)"
                    R"("activity":"Отправка СМС пользователю [1]","group1":"Снята с охраны",)"
                    R"("group2":"Поставлена под охрану","balance":"123,45р"})"
                    "\n");
}

// The line written from views, where plain texts are copied without a look,
// is the line written from the texts, for separators and balances that need
// escaping as well as for those that do not.
TEST(StatusJson, ViewsGiveTheLineOfTheTexts) {
    const char* separators[] = {".", ",", "\u066B", "", "\"", "\\", "\x7f", "\xff", " V "};
    std::mt19937 random(1251);
    for (const char* separator : separators) {
        const TStatusDecoder decoder(separator);
        for (int round = 0; round < 300; ++round) {
            std::array<std::uint8_t, 80> frame{};
            for (std::uint8_t& byte : frame) {
                byte = static_cast<std::uint8_t>(random());
            }
            // Now and then a quiet panel: no SMS, nothing to time, no reading.
            if (round % 3 == 0) {
                frame[TStatusFields::SMS_RECIPIENT] = TStatusFields::NO_SMS_RECIPIENT;
                frame[TStatusFields::TIME_TO_END] = 0;
                frame[TStatusFields::TEMPERATURE] = 0x80;
            }
            std::string expected;
            AppendStatusJson(expected, decoder.Decode(frame.data()));

            TStatusViews views;
            decoder.Decode(frame.data(), views);
            std::vector<char> room(StatusJsonRoom(views));
            const char* end = WriteStatusJson(room.data(), views);
            ASSERT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())),
                      expected)
                << "separator \"" << separator << "\" round " << round;
        }
    }
}

} // namespace
