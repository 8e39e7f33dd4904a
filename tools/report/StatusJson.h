#pragma once

#include "StatusTexts.h"
#include "StatusViews.h"

#include <string>
#include <string_view>

// The decoder's output format: one JSON object per status frame, on one line.

// Appends Text as a JSON string literal. Quotes, backslashes and control
// characters are escaped; a byte that does not belong to well-formed UTF-8
// becomes U+FFFD, so the output is valid JSON whatever Text holds.
void AppendJsonString(std::string& Out, std::string_view Text);

// Appends the texts of one frame as a JSON object and a line feed.
void AppendStatusJson(std::string& Out, const TStatusTexts& Texts);
// The same line from the views of the texts, written in place: Out has room for
// StatusJsonRoom(Views) bytes; returns the end of the line. Plain texts are
// copied without a look.
std::size_t StatusJsonRoom(const TStatusViews& Views);
char* WriteStatusJson(char* Out, const TStatusViews& Views);
