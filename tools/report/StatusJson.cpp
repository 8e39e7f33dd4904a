#include "StatusJson.h"

#include "PlainText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// ASCII bytes that JSON needs escaped: the control characters (DEL too, so
// that the output is safe on a terminal), the quote and the backslash.
constexpr std::array<bool, 128> MakeEscaped() {
    std::array<bool, 128> escaped{};
    for (int byte = 0; byte < 128; ++byte) {
        escaped[byte] = byte < 0x20 || byte == '"' || byte == '\\' || byte == 0x7F;
    }
    return escaped;
}

constexpr std::array<bool, 128> Escaped = MakeEscaped();

constexpr char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD

char* WriteEscape(char* Out, unsigned char Byte) {
    *Out++ = '\\';
    if (Byte == '"' || Byte == '\\') {
        *Out++ = static_cast<char>(Byte);
        return Out;
    }
    constexpr char Hex[] = "0123456789abcdef";
    *Out++ = 'u';
    *Out++ = '0';
    *Out++ = '0';
    *Out++ = Hex[Byte >> 4];
    *Out++ = Hex[Byte & 0xF];
    return Out;
}

// No byte grows to more than six ("\\u001f"); two quotes around, and room
// for the sixteen bytes that the fast path below stores at a time.
constexpr std::size_t WorstLength(std::size_t Length) {
    return 2 + 6 * Length + 16;
}

#if defined(__SSE2__)

// The fast path: sixteen bytes at a time, where they need nothing done.

constexpr std::uint64_t Spaces = 0x2020202020202020;

// Up to eight bytes from Text, Left of them (2..8), as one little-endian
// word padded with spaces. Short rests are read as two overlapping loads, not
// byte by byte into memory, which would stall the load of the whole word.
std::uint64_t LoadWord(const unsigned char* Text, std::size_t Left) {
    std::uint64_t word;
    if (Left >= sizeof word) {
        std::memcpy(&word, Text, sizeof word);
        return word;
    }
    if (Left >= 4) {
        std::uint32_t low;
        std::uint32_t high;
        std::memcpy(&low, Text, sizeof low);
        std::memcpy(&high, Text + Left - 4, sizeof high);
        return low | (std::uint64_t{high} << (8 * (Left - 4))) | (Spaces << (8 * Left));
    }
    std::uint16_t low;
    std::uint16_t high;
    std::memcpy(&low, Text, sizeof low);
    std::memcpy(&high, Text + Left - 2, sizeof high);
    return low | (std::uint64_t{high} << (8 * (Left - 2))) | (Spaces << (8 * Left));
}

// Up to sixteen bytes from Text, Left of them (at least one), padded with
// spaces, without reading a byte past them.
__m128i LoadBlock(const unsigned char* Text, std::size_t Left) {
    if (Left >= 16) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text));
    }
    std::uint64_t low;
    std::uint64_t high = Spaces;
    if (Left >= 8) {
        low = LoadWord(Text, 8);
        if (Left > 8) {
            high =
                (LoadWord(Text + Left - 8, 8) >> (8 * (16 - Left))) | (Spaces << (8 * (Left - 8)));
        }
    } else if (Left >= 2) {
        low = LoadWord(Text, Left);
    } else {
        low = Text[0] | (Spaces << 8);
    }
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// How many of the sixteen bytes of Block can be copied as they are, from the
// first: ASCII that needs no escape, and two-byte sequences (a lead
// 0xC2..0xDF, then a continuation byte) wholly inside the block. That is
// nearly every byte of the decoder's texts.
std::size_t PlainPrefix(__m128i Block) {
    const auto mask = [](__m128i Flags) { return static_cast<unsigned>(_mm_movemask_epi8(Flags)); };
    const auto bytes = [](int Value) { return _mm_set1_epi8(static_cast<char>(Value)); };
    const unsigned high = mask(Block);
    // The signed comparison takes bytes from 0x80 up as below 0x20: masked off.
    const __m128i controls = _mm_cmplt_epi8(Block, bytes(0x20));
    const __m128i quotes = _mm_cmpeq_epi8(Block, bytes('"'));
    const __m128i backslashes = _mm_cmpeq_epi8(Block, bytes('\\'));
    const __m128i deletes = _mm_cmpeq_epi8(Block, bytes(0x7F));
    const unsigned escaped =
        mask(_mm_or_si128(_mm_or_si128(controls, quotes), _mm_or_si128(backslashes, deletes))) &
        ~high;
    const __m128i top3 = _mm_and_si128(Block, bytes(0xE0));
    const unsigned leads = mask(_mm_cmpeq_epi8(top3, bytes(0xC0)));
    const unsigned longLeads = mask(_mm_cmpeq_epi8(top3, bytes(0xE0)));
    const unsigned continuations =
        mask(_mm_cmpeq_epi8(_mm_and_si128(Block, bytes(0xC0)), bytes(0x80)));
    const unsigned overlong = mask(_mm_cmpeq_epi8(_mm_and_si128(Block, bytes(0xFE)), bytes(0xC0)));
    // A bit for each byte that cannot be copied. A byte before the first of
    // them never is a lead whose continuation lies beyond.
    const unsigned bad = (escaped | longLeads | overlong | (continuations & ~(leads << 1)) |
                          (leads & ~(continuations >> 1))) &
                         0xFFFF;
    return bad == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(bad));
}

#endif

// Escapes Text..End for a JSON string literal, without its quotes, into Out,
// which has room for WorstLength bytes; returns the end of what was written.
// Kept out of line, so that its constants stay loaded and its code is shared.
[[gnu::noinline]] char* WriteEscaped(char* Out, const unsigned char* Text,
                                     const unsigned char* End) {
    while (Text < End) {
        const std::size_t left = static_cast<std::size_t>(End - Text);
#if defined(__SSE2__)
        const __m128i block = LoadBlock(Text, left);
        if (const std::size_t plain = std::min(PlainPrefix(block), left)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), block);
            Out += plain;
            Text += plain;
            continue;
        }
#endif
        // One character the slow way.
        const unsigned char byte = *Text;
        if (byte < 0x80) {
            if (Escaped[byte]) {
                Out = WriteEscape(Out, byte);
            } else {
                *Out++ = static_cast<char>(byte);
            }
            ++Text;
        } else if (const std::size_t length =
                       Utf8SequenceLength({reinterpret_cast<const char*>(Text), left})) {
            std::memcpy(Out, Text, length);
            Out += length;
            Text += length;
        } else {
            std::memcpy(Out, Replacement, 3);
            Out += 3;
            ++Text;
        }
    }
    return Out;
}

char* WriteJsonString(char* Out, const unsigned char* Text, const unsigned char* End) {
    *Out++ = '"';
    Out = WriteEscaped(Out, Text, End);
    *Out++ = '"';
    return Out;
}

// What comes before a text in the line: its key with the punctuation around
// it (the quotes that close the text before and open this one among them),
// padded so that it is copied as one block of fixed size.
struct TKey {
    char Bytes[24];
    std::size_t Length;
};

template <std::size_t Size> constexpr TKey Key(const char (&Text)[Size]) {
    static_assert(Size - 1 <= sizeof(TKey::Bytes));
    TKey key{};
    for (std::size_t i = 0; i + 1 < Size; ++i) {
        key.Bytes[i] = Text[i];
    }
    key.Length = Size - 1;
    return key;
}

constexpr TKey TimeKey = Key("{\"time\":\"");
constexpr TKey FirstZoneKey = Key("\",\"zones\":[{\"state\":\"");
constexpr TKey NextZoneKey = Key("\"},{\"state\":\"");
constexpr TKey AlarmKey = Key("\",\"alarm\":\"");
constexpr TKey BypassKey = Key("\",\"bypass\":\"");
constexpr TKey VoltageKey = Key("\",\"voltage\":\"");
constexpr TKey TroublesKey = Key("\"}],\"troubles\":");
constexpr TKey TemperatureKey = Key(",\"temperature\":\""); // after the trouble number
constexpr TKey ModemStateKey = Key("\",\"modem_state\":\"");
constexpr TKey GsmLevelKey = Key("\",\"gsm_level\":\"");
constexpr TKey SupplyVoltageKey = Key("\",\"supply_voltage\":\"");
constexpr TKey TimeToEndKey = Key("\",\"time_to_end\":\"");
constexpr TKey EventsInLogKey = Key("\",\"events_in_log\":\"");
constexpr TKey ActivityKey = Key("\",\"activity\":\"");
constexpr TKey Group1Key = Key("\",\"group1\":\"");
constexpr TKey Group2Key = Key("\",\"group2\":\"");
constexpr TKey BalanceKey = Key("\",\"balance\":\"");
constexpr TKey LineEnd = Key("\"}\n");

constexpr std::size_t ZoneCount = std::tuple_size_v<decltype(TStatusTexts::Zones)>;
// The time, four texts for each zone, the troubles, then ten more texts.
constexpr std::size_t TextCount = 1 + 4 * ZoneCount + 10;

// A whole block for each key, the troubles' and the line's end among them, and
// room for the trouble number.
constexpr std::size_t FixedPart = (TextCount + 2) * sizeof(TKey::Bytes) + 16;

// Copies Length bytes that need no escaping. Whole words, overlapping where
// the length is not a multiple of one, cost fewer steps than bytes.
inline char* WritePlain(char* Out, const char* Text, std::size_t Length) {
    if (Length >= 16) {
        for (std::size_t at = 0; at + 16 < Length; at += 16) {
            std::memcpy(Out + at, Text + at, 16);
        }
        std::memcpy(Out + Length - 16, Text + Length - 16, 16);
    } else if (Length >= 8) {
        std::memcpy(Out, Text, 8);
        std::memcpy(Out + Length - 8, Text + Length - 8, 8);
    } else if (Length >= 4) {
        std::memcpy(Out, Text, 4);
        std::memcpy(Out + Length - 4, Text + Length - 4, 4);
    } else if (Length > 0) {
        Out[0] = Text[0];
        Out[Length / 2] = Text[Length / 2];
        Out[Length - 1] = Text[Length - 1];
    }
    return Out + Length;
}

// The room a text can take between its quotes.
std::size_t WorstTextLength(const std::string& Text) {
    return WorstLength(Text.size());
}
std::size_t WorstTextLength(const TStatusView& View) {
    return View.Plain ? View.Text.size() : WorstLength(View.Text.size());
}

// Writes a text between quotes that are already there.
char* WriteText(char* Out, const std::string& Text) {
    const auto* text = reinterpret_cast<const unsigned char*>(Text.data());
    return WriteEscaped(Out, text, text + Text.size());
}
char* WriteText(char* Out, const TStatusView& View) {
    if (View.Plain) {
        return WritePlain(Out, View.Text.data(), View.Text.size());
    }
    const auto* text = reinterpret_cast<const unsigned char*>(View.Text.data());
    return WriteEscaped(Out, text, text + View.Text.size());
}

// Calls Visit(Key, Text) on each member of TStatusTexts or TStatusViews in
// the line's order; the troubles come as Visit(TroublesKey).
template <typename TTexts, typename TVisit> void ForEachMember(const TTexts& Texts, TVisit Visit) {
    static_assert(std::tuple_size_v<decltype(Texts.Zones)> == ZoneCount);
    Visit(TimeKey, Texts.Time);
    for (std::size_t zone = 0; zone < ZoneCount; ++zone) {
        const auto& z = Texts.Zones[zone];
        Visit(zone == 0 ? FirstZoneKey : NextZoneKey, z.State);
        Visit(AlarmKey, z.Alarm);
        Visit(BypassKey, z.Masked);
        Visit(VoltageKey, z.Voltage);
    }
    Visit(TroublesKey);
    Visit(TemperatureKey, Texts.Temperature);
    Visit(ModemStateKey, Texts.ModemState);
    Visit(GsmLevelKey, Texts.GsmLevel);
    Visit(SupplyVoltageKey, Texts.Voltage);
    Visit(TimeToEndKey, Texts.TimeToEndOperation);
    Visit(EventsInLogKey, Texts.EventsInLog);
    Visit(ActivityKey, Texts.State);
    Visit(Group1Key, Texts.Group1);
    Visit(Group2Key, Texts.Group2);
    Visit(BalanceKey, Texts.Balance);
}

char* WriteKey(char* Out, const TKey& Key) {
    std::memcpy(Out, Key.Bytes, sizeof Key.Bytes);
    return Out + Key.Length;
}

// Writes through Write(char* Room) -> end into Out, given the worst length:
// on the stack when that is small (no zero-filling of room that goes
// unused), else in room made in Out itself.
template <typename TWrite> void AppendWritten(std::string& Out, std::size_t Worst, TWrite Write) {
    constexpr std::size_t StackRoom = 8192;
    if (Worst <= StackRoom) {
        char room[StackRoom];
        Out.append(room, static_cast<std::size_t>(Write(room) - room));
    } else {
        const std::size_t start = Out.size();
        Out.resize(start + Worst);
        char* const end = Write(Out.data() + start);
        Out.resize(static_cast<std::size_t>(end - Out.data()));
    }
}

// The room the line of TStatusTexts or TStatusViews can take.
template <typename TTexts> std::size_t LineRoom(const TTexts& Texts) {
    std::size_t room = FixedPart;
    ForEachMember(Texts, [&room](const TKey&, const auto&... Text) {
        ((room += WorstTextLength(Text)), ...);
    });
    return room;
}

// Writes the line of TStatusTexts or TStatusViews into Room, which has LineRoom
// bytes; only texts that are not plain go through the escaper.
template <typename TTexts> char* WriteLine(char* Room, const TTexts& Texts) {
    ForEachMember(Texts, [&Room, &Texts](const TKey& Key, const auto&... Text) {
        Room = WriteKey(Room, Key);
        if constexpr (sizeof...(Text) == 0) {
            Room = std::to_chars(Room, Room + 8, Texts.Troubles).ptr;
        } else {
            ((Room = WriteText(Room, Text)), ...);
        }
    });
    return WriteKey(Room, LineEnd);
}

} // namespace

void AppendJsonString(std::string& Out, std::string_view Text) {
    const auto* text = reinterpret_cast<const unsigned char*>(Text.data());
    AppendWritten(Out, WorstLength(Text.size()),
                  [&](char* Room) { return WriteJsonString(Room, text, text + Text.size()); });
}

void AppendStatusJson(std::string& Out, const TStatusTexts& Texts) {
    AppendWritten(Out, LineRoom(Texts), [&Texts](char* Room) { return WriteLine(Room, Texts); });
}

std::size_t StatusJsonRoom(const TStatusViews& Views) {
    return LineRoom(Views);
}

char* WriteStatusJson(char* Out, const TStatusViews& Views) {
    return WriteLine(Out, Views);
}
