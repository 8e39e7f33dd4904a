#pragma once

#include <QColor>
#include <QPalette>

#include <vector>

// Desktops' palettes for the tests of the window's looks, each from its window, text and
// disabled text colours, the rest derived from them; the buttons a shade apart from the
// window, as a dark desktop has them.
inline QPalette DesktopPalette(QColor Window, QColor Text, QColor DisabledText) {
    const QColor button = Window.lightness() < 128 ? Window.lighter(180) : Window.darker(110);
    QPalette palette(Text, button, button.lighter(150), button.darker(150), button.darker(120),
                     Text, Qt::white, Window, Window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, DisabledText);
    }
    return palette;
}

// Fusion's light colours, and qt6ct's dark scheme «darker».
inline QPalette LightDesktop() {
    return DesktopPalette(QColor(0xef, 0xef, 0xef), Qt::black, QColor(0xbe, 0xbe, 0xbe));
}
inline QPalette DarkDesktop() {
    return DesktopPalette(QColor(0x22, 0x20, 0x20), Qt::white, QColor(0x80, 0x80, 0x80));
}

struct TDesktop {
    const char* Name;
    QPalette Palette;
};

inline std::vector<TDesktop> LightAndDarkDesktops() {
    return {{.Name = "light", .Palette = LightDesktop()},
            {.Name = "dark", .Palette = DarkDesktop()}};
}
