#pragma once

#include "StatusDecoder.h"

#include <cstddef>
#include <string>

class TTrendStore;

// What the crosshair tells of one frame: its time, then every item in the texts and
// captions of the monitor's window (the same decoding, the locale's decimal separator).
class TTrendTooltip {
public:
    explicit TTrendTooltip(std::string DecimalSeparator);

    // Lines of UTF-8 text, "\n" between them.
    std::string Text(const TTrendStore& Store, std::size_t Index) const;

private:
    TStatusDecoder FDecoder;
};
