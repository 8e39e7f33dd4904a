#include "StatusJson.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace {

enum TByteKind : std::uint8_t { Plain, Escaped, MultiByte };

constexpr std::array<TByteKind, 256> MakeKinds() {
    std::array<TByteKind, 256> kinds{};
    for (int byte = 0; byte < 256; ++byte) {
        if (byte < 0x20 || byte == '"' || byte == '\\' || byte == 0x7F) {
            kinds[byte] = Escaped;
        } else if (byte >= 0x80) {
            kinds[byte] = MultiByte;
        } else {
            kinds[byte] = Plain;
        }
    }
    return kinds;
}

constexpr std::array<TByteKind, 256> Kinds = MakeKinds();

bool InRange(unsigned char Byte, unsigned char Low, unsigned char High) {
    return Byte >= Low && Byte <= High;
}

// Length of the well-formed UTF-8 sequence at Text (at most End), or 0.
// Rejects overlong forms, surrogates and code points past U+10FFFF.
std::size_t SequenceLength(const unsigned char* Text, const unsigned char* End) {
    const unsigned char lead = Text[0];
    const std::size_t available = static_cast<std::size_t>(End - Text);
    std::size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (available < length || !InRange(Text[1], low, high)) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!InRange(Text[i], 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

void AppendEscape(std::string& Out, unsigned char Byte) {
    if (Byte == '"' || Byte == '\\') {
        Out.push_back('\\');
        Out.push_back(static_cast<char>(Byte));
        return;
    }
    constexpr char Hex[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', '0', '0', Hex[Byte >> 4], Hex[Byte & 0xF]};
    Out.append(escape, sizeof escape);
}

void AppendMember(std::string& Out, std::string_view Key, const std::string& Value) {
    Out.append(Key);
    AppendJsonString(Out, Value);
}

} // namespace

void AppendJsonString(std::string& Out, std::string_view Text) {
    const auto* text = reinterpret_cast<const unsigned char*>(Text.data());
    const auto* end = text + Text.size();
    const auto* run = text; // start of the bytes not yet copied
    Out.push_back('"');
    while (text < end) {
        switch (Kinds[*text]) {
        case Plain:
            ++text;
            break;
        case Escaped:
            Out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(text - run));
            AppendEscape(Out, *text);
            run = ++text;
            break;
        case MultiByte:
            if (const std::size_t length = SequenceLength(text, end)) {
                text += length;
            } else {
                Out.append(reinterpret_cast<const char*>(run),
                           static_cast<std::size_t>(text - run));
                Out.append("\xEF\xBF\xBD");
                run = ++text;
            }
            break;
        }
    }
    Out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(end - run));
    Out.push_back('"');
}

void AppendStatusJson(std::string& Out, const TStatusTexts& Texts) {
    AppendMember(Out, "{\"time\":", Texts.Time);
    Out.append(",\"zones\":[");
    for (std::size_t zone = 0; zone < Texts.Zones.size(); ++zone) {
        const TZoneTexts& z = Texts.Zones[zone];
        AppendMember(Out, zone == 0 ? "{\"state\":" : ",{\"state\":", z.State);
        AppendMember(Out, ",\"alarm\":", z.Alarm);
        AppendMember(Out, ",\"bypass\":", z.Masked);
        AppendMember(Out, ",\"voltage\":", z.Voltage);
        Out.push_back('}');
    }
    Out.append("],\"troubles\":");
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, Texts.Troubles);
    Out.append(digits, result.ptr);
    AppendMember(Out, ",\"temperature\":", Texts.Temperature);
    AppendMember(Out, ",\"modem_state\":", Texts.ModemState);
    AppendMember(Out, ",\"gsm_level\":", Texts.GsmLevel);
    AppendMember(Out, ",\"supply_voltage\":", Texts.Voltage);
    AppendMember(Out, ",\"time_to_end\":", Texts.TimeToEndOperation);
    AppendMember(Out, ",\"events_in_log\":", Texts.EventsInLog);
    AppendMember(Out, ",\"activity\":", Texts.State);
    AppendMember(Out, ",\"group1\":", Texts.Group1);
    AppendMember(Out, ",\"group2\":", Texts.Group2);
    AppendMember(Out, ",\"balance\":", Texts.Balance);
    Out.append("}\n");
}
