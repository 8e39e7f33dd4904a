#pragma once

#include <cstdint>
#include <random>

// The simulator's only source of chance. The engine's sequence is fixed by the
// C++ standard and the mappings below are our own (the standard
// distributions may differ between libraries), so one seed gives the same
// run everywhere.
class TSimRandom {
public:
    explicit TSimRandom(std::uint64_t Seed) : FEngine(Seed) {}

    // Uniform in Low..High, both included.
    int Between(int Low, int High) {
        return Low + static_cast<int>(FEngine() % static_cast<std::uint64_t>(High - Low + 1));
    }

    // True with probability Rate (0 never, 1 always).
    bool Chance(double Rate) { return static_cast<double>(FEngine() >> 11) * 0x1.0p-53 < Rate; }

private:
    std::mt19937_64 FEngine;
};
