#pragma once

#include <string>
#include <string_view>

// The trends window's own texts (UTF-8); the items keep the monitor's captions
// (ItemCaptions.h) and the decoder's texts.
namespace TrendTexts {
inline constexpr std::string_view WindowTitle = "Тренды RXP4417";
inline constexpr std::string_view ZoneVoltages = "Напряжение зон (В)";
inline constexpr std::string_view GsmLevel = "Уровень сигнала (%)";
inline constexpr std::string_view WholeRange = "Весь диапазон";
inline constexpr std::string_view Frames = "Кадров";
inline constexpr std::string_view CrcErrors = "Ошибок CRC";
inline constexpr std::string_view Damaged = "Запись повреждена, показано прочитанное";
inline constexpr std::string_view Until = "до";
inline constexpr std::string_view DeviceLost = "Устройство отключено";

// "Зона 3"; Zone counts from 0.
inline std::string ZoneName(int Zone) {
    return "Зона " + std::to_string(Zone + 1);
}
} // namespace TrendTexts
