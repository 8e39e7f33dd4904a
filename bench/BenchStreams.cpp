/*
 * Builds the benchmark inputs in memory. The random generators are local and start from a constant
 * seed on every call, so the same size gives the same bytes. ValidFrames fills a TStatusFields
 * with bounded random values and lets ToFrame encode it; the other two write raw bytes and fill
 * the requested size exactly.
 */
#include "BenchStreams.h"

#include "FrameAssembler.h"
#include "StatusFields.h"

#include <random>

std::vector<std::uint8_t> ValidFrames(std::size_t Bytes) {
    std::mt19937 random(4417);
    const auto pick = [&random](unsigned Limit) {
        return static_cast<std::uint8_t>(random() % Limit);
    };
    std::vector<std::uint8_t> stream;
    stream.reserve(Bytes);
    // Only whole frames are added, so the result can be shorter than Bytes, and is empty when
    // Bytes is below one frame. Every pick advances the one generator, so adding, removing or
    // reordering a draw changes all the values after it.
    while (stream.size() + TFrameAssembler::FRAME_SIZE <= Bytes) {
        TStatusFields f;
        f.Seconds = pick(60);
        f.Minutes = pick(60);
        f.Hours = pick(24);
        // Stopping at 28 keeps the day valid in every month.
        f.Day = static_cast<std::uint8_t>(1 + pick(28));
        f.Month = static_cast<std::uint8_t>(1 + pick(12));
        f.Year = 24;
        f.ZoneFaultMask = pick(64);
        f.ZoneBreakMask = pick(64);
        f.ZoneAlarmMask = pick(64);
        f.ZoneEnabledMask = pick(64);
        for (std::uint8_t& voltage : f.ZoneVoltage) {
            voltage = pick(256);
        }
        f.Troubles = pick(256);
        // Values from 128 up wrap to negative temperatures, for example 200 becomes -56.
        f.Temperature = static_cast<std::int8_t>(pick(256));
        f.ModemState = pick(20);
        f.GsmLevel = pick(101);
        f.SupplyVoltage = pick(256);
        f.TimeToEnd = pick(256);
        f.LogBegin = static_cast<std::uint16_t>(random());
        f.LogEnd = static_cast<std::uint16_t>(random());
        f.StateFlags = pick(256);
        f.SmsRecipient = random() % 2 ? 255 : pick(8);
        f.ExtFlags = pick(256);
        f.BalanceLength = 7;
        f.BalanceText = {'1', '2', '3', ',', '4', '5', 0xF0}; // "123,45р"
        const auto frame = f.ToFrame();
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

std::vector<std::uint8_t> RandomBytes(std::size_t Bytes) {
    std::mt19937 random(1251);
    std::vector<std::uint8_t> stream(Bytes);
    for (std::uint8_t& byte : stream) {
        byte = static_cast<std::uint8_t>(random());
    }
    return stream;
}

std::vector<std::uint8_t> AllSyncBytes(std::size_t Bytes) {
    return std::vector<std::uint8_t>(Bytes, TFrameAssembler::FRAME_SYNC);
}
