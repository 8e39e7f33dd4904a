#include "ItemLooks.h"

#include "ColourContrast.h"

#include <QWidget>

const QColor TItemLooks::ALARM_RED(211, 47, 47);
const QColor TItemLooks::WARNING_AMBER(255, 143, 0);

namespace {

constexpr QPalette::ColorGroup Groups[] = {QPalette::Active, QPalette::Inactive,
                                           QPalette::Disabled};

// Of black and white, the one that stands further from Ground: at least 4.58 to 1 on any
// ground.
QColor InkOn(const QColor& Ground) {
    return TColourContrast::Ratio(Qt::white, Ground) >= TColourContrast::Ratio(Qt::black, Ground)
               ? QColor(Qt::white)
               : QColor(Qt::black);
}

// The ground a text drawn in Role lies on, by the palette's pairs: an edit box's text on its
// base, a label's or a check box's caption on the window's ground beneath it (a check box's
// own background role is the button's, which it does not fill).
QPalette::ColorRole GroundOf(QPalette::ColorRole Role) {
    switch (Role) {
    case QPalette::Text:
        return QPalette::Base;
    case QPalette::ButtonText:
        return QPalette::Button;
    default:
        return QPalette::Window;
    }
}

} // namespace

TItemLooks::TLook TItemLooks::Of(const QWidget& Item, TItemMark Mark, bool Stale) {
    TLook look{Item.palette(), Item.font(), false};
    if (Mark == TItemMark::Alarm || Mark == TItemMark::Fault) {
        look.Font.setBold(true);
    }
    if (Mark == TItemMark::Plain && !Stale) {
        return look;
    }
    const QPalette::ColorRole textRole = Item.foregroundRole();
    const QPalette::ColorRole groundRole = GroundOf(textRole);
    // The desktop's own colour for disabled text: the window's, since an item may have been
    // given its active colours for its disabled state (the trouble boxes, which only must not
    // take clicks).
    const QPalette& desktop = Item.window()->palette();
    for (const QPalette::ColorGroup group : Groups) {
        const QColor ground = look.Palette.color(group, groundRole);
        if (Stale) {
            // Every ink of the item, a check box's mark as well as its caption.
            const QColor faded = TColourContrast::On(desktop.color(QPalette::Disabled, textRole),
                                                     ground, STALE_CONTRAST);
            for (const QPalette::ColorRole role :
                 {textRole, QPalette::WindowText, QPalette::Text}) {
                look.Palette.setColor(group, role, faded);
            }
            continue;
        }
        switch (Mark) {
        case TItemMark::Plain:
            break;
        case TItemMark::Alarm: {
            const QColor alarm = TColourContrast::On(ALARM_RED, ground, TColourContrast::GRAPHICS);
            look.Palette.setColor(group, groundRole, alarm);
            look.Palette.setColor(group, textRole, InkOn(alarm));
            look.Ground = true;
            break;
        }
        case TItemMark::Fault:
            look.Palette.setColor(group, textRole,
                                  TColourContrast::On(ALARM_RED, ground, TColourContrast::TEXT));
            break;
        case TItemMark::Warning:
            look.Palette.setColor(
                group, textRole, TColourContrast::On(WARNING_AMBER, ground, TColourContrast::TEXT));
            break;
        }
    }
    return look;
}
