#include "QuotedText.h"

#include "PlainText.h"

namespace {

void AppendEscaped(std::string& Out, unsigned char Byte) {
    switch (Byte) {
    case '\t':
        Out += "\\t";
        return;
    case '\n':
        Out += "\\n";
        return;
    case '\r':
        Out += "\\r";
        return;
    case '\'':
    case '\\':
        Out += '\\';
        Out += static_cast<char>(Byte);
        return;
    default:
        break;
    }
    constexpr char Hex[] = "0123456789abcdef";
    Out += "\\x";
    Out += Hex[Byte >> 4];
    Out += Hex[Byte & 0xF];
}

} // namespace

std::string TQuotedText::Of(std::string_view Text) {
    std::string quoted = "'";
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < Text.size() && characters < Limit) {
        const auto byte = static_cast<unsigned char>(Text[at]);
        if (byte >= 0x80) {
            if (const std::size_t length = Utf8SequenceLength(Text.substr(at))) {
                quoted += Text.substr(at, length);
                at += length;
            } else {
                AppendEscaped(quoted, byte);
                ++at;
            }
        } else if (byte < 0x20 || byte == 0x7F || byte == '\'' || byte == '\\') {
            AppendEscaped(quoted, byte);
            ++at;
        } else {
            quoted += static_cast<char>(byte);
            ++at;
        }
        ++characters;
    }
    if (at < Text.size()) {
        return quoted + "…' (" + std::to_string(Text.size()) + " bytes)";
    }
    return quoted + "'";
}
