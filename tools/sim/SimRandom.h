#pragma once

#include <cstdint>
#include <functional>
#include <random>

// The simulator's only source of chance. The engine's sequence is fixed by the
// C++ standard and the mappings below are our own (the standard
// distributions may differ between libraries), so one seed gives the same
// run everywhere. A test may script the answers instead.
class TSimRandom {
public:
    // Answers a test gives in place of the generator's.
    struct TScript {
        std::function<int(int Low, int High)> Between;
        std::function<bool(double Rate)> Chance;
    };

    explicit TSimRandom(std::uint64_t Seed) : FEngine(Seed) {}
    explicit TSimRandom(TScript Script) : FScript(std::move(Script)) {}

    // Uniform in Low..High, both included.
    int Between(int Low, int High) {
        if (FScript.Between) {
            return FScript.Between(Low, High);
        }
        return Low + static_cast<int>(FEngine() % static_cast<std::uint64_t>(High - Low + 1));
    }

    // True with probability Rate (0 never, 1 always).
    bool Chance(double Rate) {
        if (FScript.Chance) {
            return FScript.Chance(Rate);
        }
        return static_cast<double>(FEngine() >> 11) * 0x1.0p-53 < Rate;
    }

private:
    std::mt19937_64 FEngine;
    TScript FScript;
};
