#pragma once

#include "StatusFields.h"

#include <cstdint>
#include <optional>

// One status frame a scenario wants sent.
struct TSourceFrame {
    TStatusFields Fields;
    // Time from the previous frame to this one; when absent, the cadence
    // chosen on the command line (and no wait before the very first frame).
    std::optional<std::uint64_t> DelayUs;
};

// Where the frames to send come from: the built-in demonstration or a scenario file.
class TFrameSource {
public:
    virtual ~TFrameSource() = default;
    // False when the scenario has ended.
    virtual bool Next(TSourceFrame& Out) = 0;
};
