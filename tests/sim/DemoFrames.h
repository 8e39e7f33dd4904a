#pragma once

#include <array>
#include <cstdint>
#include <vector>

using TFrame = std::array<std::uint8_t, 80>;

// The first Count frames of the demonstration for Seed, from its default start time.
std::vector<TFrame> DemoFrames(std::uint64_t Seed, int Count);
