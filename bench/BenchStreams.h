#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Byte streams for the benchmarks, the same on every run.

// As many valid frames as fit in Bytes, back to back, their fields varied
// the way a live panel varies them.
std::vector<std::uint8_t> ValidFrames(std::size_t Bytes);
// Line noise: uniformly random bytes, so a sync byte every 256 bytes on average.
std::vector<std::uint8_t> RandomBytes(std::size_t Bytes);
// Nothing but sync bytes: every byte completes a candidate frame that fails.
std::vector<std::uint8_t> AllSyncBytes(std::size_t Bytes);
