#pragma once

#include <string_view>

// Whether a text is one JSON object (RFC 8259), blanks around it allowed, without building it:
// the fuzz targets check every line they make, and a document of each would cost them most of
// their time. The bytes of strings are not looked into beyond the escapes: whether they are
// UTF-8 is a check of its own. It is the fuzz targets' checker, not what they fuzz: built
// without coverage and sanitizers, which would slow every byte it reads down and send the
// fuzzer after the checker's own branches; it only reads the text it is given.
#define RXP4417_CHECKER __attribute__((no_sanitize("coverage", "address", "undefined")))

class TJsonSyntax {
public:
    RXP4417_CHECKER static bool IsObject(std::string_view Text) {
        TJsonSyntax syntax(Text);
        syntax.SkipBlanks();
        if (!syntax.Peek('{') || !syntax.Value(0)) {
            return false;
        }
        syntax.SkipBlanks();
        return syntax.FAt == Text.size();
    }

private:
    static constexpr int MaxDepth = 64;

    RXP4417_CHECKER explicit TJsonSyntax(std::string_view Text) : FText(Text) {}

    RXP4417_CHECKER bool Peek(char C) const { return FAt < FText.size() && FText[FAt] == C; }
    RXP4417_CHECKER bool Take(char C) {
        if (!Peek(C)) {
            return false;
        }
        ++FAt;
        return true;
    }
    RXP4417_CHECKER bool TakeWord(std::string_view Word) {
        if (FText.substr(FAt, Word.size()) != Word) {
            return false;
        }
        FAt += Word.size();
        return true;
    }
    RXP4417_CHECKER void SkipBlanks() {
        while (FAt < FText.size() && (FText[FAt] == ' ' || FText[FAt] == '\t' ||
                                      FText[FAt] == '\n' || FText[FAt] == '\r')) {
            ++FAt;
        }
    }
    RXP4417_CHECKER bool TakeDigits() {
        const std::size_t start = FAt;
        while (FAt < FText.size() && FText[FAt] >= '0' && FText[FAt] <= '9') {
            ++FAt;
        }
        return FAt > start;
    }

    RXP4417_CHECKER bool Value(int Depth) {
        if (Depth > MaxDepth || FAt >= FText.size()) {
            return false;
        }
        switch (FText[FAt]) {
        case '{':
            return Members(Depth);
        case '[':
            return Elements(Depth);
        case '"':
            return String();
        case 't':
            return TakeWord("true");
        case 'f':
            return TakeWord("false");
        case 'n':
            return TakeWord("null");
        default:
            return Number();
        }
    }

    RXP4417_CHECKER bool Members(int Depth) {
        Take('{');
        SkipBlanks();
        if (Take('}')) {
            return true;
        }
        do {
            SkipBlanks();
            if (!Peek('"') || !String()) {
                return false;
            }
            SkipBlanks();
            if (!Take(':')) {
                return false;
            }
            SkipBlanks();
            if (!Value(Depth + 1)) {
                return false;
            }
            SkipBlanks();
        } while (Take(','));
        return Take('}');
    }

    RXP4417_CHECKER bool Elements(int Depth) {
        Take('[');
        SkipBlanks();
        if (Take(']')) {
            return true;
        }
        do {
            SkipBlanks();
            if (!Value(Depth + 1)) {
                return false;
            }
            SkipBlanks();
        } while (Take(','));
        return Take(']');
    }

    RXP4417_CHECKER bool String() {
        Take('"');
        while (FAt < FText.size()) {
            const unsigned char c = static_cast<unsigned char>(FText[FAt++]);
            if (c == '"') {
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c != '\\') {
                continue;
            }
            if (FAt >= FText.size()) {
                return false;
            }
            const char escape = FText[FAt++];
            if (escape == 'u') {
                for (int i = 0; i < 4; ++i, ++FAt) {
                    if (FAt >= FText.size() || !IsHexDigit(FText[FAt])) {
                        return false;
                    }
                }
            } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos) {
                return false;
            }
        }
        return false;
    }

    RXP4417_CHECKER static bool IsHexDigit(char C) {
        return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
    }

    RXP4417_CHECKER bool Number() {
        Take('-');
        if (!Take('0') &&
            !(FAt < FText.size() && FText[FAt] >= '1' && FText[FAt] <= '9' && TakeDigits())) {
            return false;
        }
        if (Take('.') && !TakeDigits()) {
            return false;
        }
        if (Take('e') || Take('E')) {
            if (!Take('+')) {
                Take('-');
            }
            return TakeDigits();
        }
        return true;
    }

    std::string_view FText;
    std::size_t FAt = 0;
};
