#pragma once

#include <QFont>
#include <QPalette>

#include <cstdint>

class QWidget;

// What an item's text says about the panel, as far as its look goes.
enum class TItemMark : std::uint8_t {
    // «Норма», a value, an empty cell: as any text of the window.
    Plain,
    // A zone in alarm («Тревога»): white or black on a strong red ground, bold.
    Alarm,
    // A zone's line shorted or open («КЗ», «Обрыв»), a trouble present: red text, bold.
    Fault,
    // A zone bypassed («Обход»): amber text, the weight of any text.
    Warning,
};

// How the window's items show what their texts say, and that they are old: the one place
// that picks the colours and weights, for every kind of item (the zone cells, the trouble
// boxes, the value boxes).
//
// The colours are taken from the item's own palette, group by group, and kept readable on
// its ground whatever the palette, light or dark, by the WCAG's contrast ratio: a mark's
// text at least 4.5 to 1 on the window's ground, the alarm's ground at least 3 to 1 from
// the window's, so that a reader who cannot tell red from green sees it as a block of its
// own, and its text at least 4.5 to 1 on it. A stale item (no valid frame for a while, or
// the port closed) keeps its text and weight but loses its mark's colours: its text takes
// the desktop's colour for disabled text, brought to at least 3 to 1 on the ground.
class TItemLooks {
public:
    // The red of an alarm's ground and of a fault's text, and the amber of a warning's text,
    // before they are kept readable on a palette.
    static const QColor ALARM_RED;
    static const QColor WARNING_AMBER;
    // The least contrast of a stale item's text with its ground.
    static constexpr double STALE_CONTRAST = 3.0;

    struct TLook {
        // The item's palette with its mark's colours in every group.
        QPalette Palette;
        QFont Font;
        // Whether the item fills its whole rectangle with its background role's brush (an
        // alarm's ground, set in the role of the ground its text lies on: a label's is the
        // window's), as a widget that fills its background does.
        bool Ground = false;
    };

    // Item's look for Mark, stale or not: made from its palette, font and roles.
    static TLook Of(const QWidget& Item, TItemMark Mark, bool Stale);
};
