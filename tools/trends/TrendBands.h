#pragma once

#include "StatusFields.h"

#include <cstdint>

// The states the bands show, one bit each in a 64-bit word: for every zone its line open,
// its line shorted, its alarm and its bypass, then the ten troubles.
struct TTrendBands {
    static constexpr int Open(int Zone) { return Zone; }
    static constexpr int Short(int Zone) { return 6 + Zone; }
    static constexpr int Alarm(int Zone) { return 12 + Zone; }
    static constexpr int Bypass(int Zone) { return 18 + Zone; }
    static constexpr int Trouble(int Bit) { return 24 + Bit; }

    static std::uint64_t Of(const TStatusFields& Fields);
    static bool Has(std::uint64_t Bands, int Bit) { return (Bands >> Bit) & 1; }
};
