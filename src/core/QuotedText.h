#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from the user (a key or a value of the configuration file, an argument) as a message
// repeats it: between single quotes, at most Limit characters of it, so that a file of one
// long line cannot flood the log; control characters, the quote, the backslash and bytes that
// are not UTF-8 escaped, so that what shows is what the file holds ('a\tb', 'caf\xe9').
// Longer text ends in "…" and says its length in bytes.
class TQuotedText {
public:
    static constexpr std::size_t Limit = 60;

    static std::string Of(std::string_view Text);
};
