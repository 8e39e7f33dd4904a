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
inline constexpr std::string_view DeviceLost = "Устройство отключено, ожидание его возвращения";
inline constexpr std::string_view Bands = "Состояния зон и неисправности";
inline constexpr std::string_view Crosshair = "Значения в точке перекрестия";

// The empty window's words, and those of a recording without a frame.
inline constexpr std::string_view OpenACapture =
    "Откройте запись: Файл → Открыть (Ctrl+O), или перетащите её в окно";
inline constexpr std::string_view NoFrames = "В записи нет ни одного кадра";
inline constexpr std::string_view WaitingForFrames = "Ожидание кадров";

// The menus.
inline constexpr std::string_view FileMenu = "&Файл";
inline constexpr std::string_view Open = "&Открыть…";
inline constexpr std::string_view SaveImage = "&Сохранить изображение…";
inline constexpr std::string_view RecentFiles = "&Недавние файлы";
inline constexpr std::string_view ClearRecentFiles = "О&чистить список";
inline constexpr std::string_view Quit = "В&ыход";
inline constexpr std::string_view ViewMenu = "&Вид";
inline constexpr std::string_view ZoomIn = "&Крупнее";
inline constexpr std::string_view ZoomOut = "&Мельче";
inline constexpr std::string_view PanLeft = "&Раньше";
inline constexpr std::string_view PanRight = "&Позже";

// The dialogs.
inline constexpr std::string_view OpenTitle = "Открыть запись";
inline constexpr std::string_view CaptureFilter =
    "Записи RXP4417 (*.capture *.cap *.bin);;Все файлы (*)";
inline constexpr std::string_view SaveTitle = "Сохранить изображение";
inline constexpr std::string_view PngFilter = "Изображение PNG (*.png)";
inline constexpr std::string_view SvgFilter = "Рисунок SVG (*.svg)";

// "Зона 3"; Zone counts from 0.
inline std::string ZoneName(int Zone) {
    return "Зона " + std::to_string(Zone + 1);
}
} // namespace TrendTexts
