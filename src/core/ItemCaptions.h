#pragma once

#include <string_view>

// The captions the monitor's window gives its display items (UTF-8), so that every window
// showing the same items names them alike.
namespace ItemCaptions {
inline constexpr std::string_view Troubles = "Неисправности";
inline constexpr std::string_view Temperature = "Температура (°C)";
inline constexpr std::string_view Balance = "Баланс";
inline constexpr std::string_view ModemState = "Состояние модема";
inline constexpr std::string_view GsmLevel = "Уровень сигнала";
inline constexpr std::string_view PanelState = "Состояние централи";
inline constexpr std::string_view SupplyVoltage = "Напряжение питания (В)";
inline constexpr std::string_view TimeToEndOperation = "Время до конца операции (сек)";
inline constexpr std::string_view EventsInLog = "Событий в журнале";
inline constexpr std::string_view Time = "Время";
inline constexpr std::string_view Zones = "Зоны";
inline constexpr std::string_view Group1 = "Группа 1";
inline constexpr std::string_view Group2 = "Группа 2";
} // namespace ItemCaptions
