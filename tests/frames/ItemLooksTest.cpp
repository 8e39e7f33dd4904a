#include "ItemLooks.h"
#include "ColourContrast.h"
#include "DesktopPalettes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string Name(const QColor& Colour) {
    return Colour.name().toStdString();
}

constexpr QPalette::ColorGroup Groups[] = {QPalette::Active, QPalette::Inactive,
                                           QPalette::Disabled};

// A mark reads the same in a zone text and in a trouble box's caption: both lie on the
// window's ground (a check box's own background role is the button's).
void ExpectOneInkOnTheWindowsGround(const QPalette& Desktop) {
    QWidget window;
    window.setPalette(Desktop);
    const QLabel cell(&window);
    const QCheckBox box(&window);
    for (const bool stale : {false, true}) {
        for (const TItemMark mark : {TItemMark::Plain, TItemMark::Fault}) {
            SCOPED_TRACE(static_cast<int>(mark) + (stale ? 10 : 0));
            for (const QPalette::ColorGroup group : Groups) {
                EXPECT_EQ(
                    TItemLooks::Of(cell, mark, stale).Palette.color(group, QPalette::WindowText),
                    TItemLooks::Of(box, mark, stale).Palette.color(group, QPalette::WindowText))
                    << group;
            }
        }
    }
}

// Every mark, on light and dark desktops and one of a middling grey, on each kind of item:
// its text stands out from its ground (4.5 to 1, the WCAG's ordinary text), an alarm's ground
// from the window's (3 to 1), in every colour group (the trouble boxes are drawn disabled);
// the weights say the mark too, for a reader who cannot tell the colours apart. A stale item
// loses its mark's colours but not its weight: its text is fainter than a fresh one's, yet
// still 3 to 1 from the ground.
TEST(ItemLooks, EveryMarkStaysReadableAndDistinctOnAnyPalette) {
    std::vector<TDesktop> desktops = LightAndDarkDesktops();
    // Dark enough for white text, too light for the alarm's red to stand out from it.
    desktops.push_back(
        {.Name = "grey",
         .Palette = DesktopPalette(QColor(0x55, 0x55, 0x55), QColor(0xf0, 0xf0, 0xf0),
                                   QColor(0x70, 0x70, 0x70))});
    for (const auto& desktop : desktops) {
        SCOPED_TRACE(desktop.Name);
        ExpectOneInkOnTheWindowsGround(desktop.Palette);
        QWidget window;
        window.setPalette(desktop.Palette);
        auto* cell = new QLabel(&window);
        auto* box = new QCheckBox(&window);
        // As the window's value boxes are: on the window's ground.
        auto* value = new QLineEdit(&window);
        QPalette valuePalette = value->palette();
        valuePalette.setColor(QPalette::Base, valuePalette.color(QPalette::Window));
        value->setPalette(valuePalette);
        // Each with the ground its text lies on: a check box's caption on the window's, as a
        // label's; an edit box's text on its base.
        for (const auto& [item, groundRole] :
             {std::pair<QWidget*, QPalette::ColorRole>{cell, QPalette::Window},
              {box, QPalette::Window},
              {value, QPalette::Base}}) {
            SCOPED_TRACE(item->metaObject()->className());
            const QPalette::ColorRole ink = item->foregroundRole();
            const TItemLooks::TLook plain = TItemLooks::Of(*item, TItemMark::Plain, false);
            EXPECT_EQ(plain.Palette, item->palette());
            EXPECT_FALSE(plain.Font.bold());
            EXPECT_FALSE(plain.Ground);
            const TItemLooks::TLook alarm = TItemLooks::Of(*item, TItemMark::Alarm, false);
            const TItemLooks::TLook fault = TItemLooks::Of(*item, TItemMark::Fault, false);
            const TItemLooks::TLook warning = TItemLooks::Of(*item, TItemMark::Warning, false);
            EXPECT_TRUE(alarm.Ground);
            EXPECT_FALSE(fault.Ground || warning.Ground);
            EXPECT_TRUE(alarm.Font.bold() && fault.Font.bold());
            EXPECT_FALSE(warning.Font.bold());
            for (const QPalette::ColorGroup group : Groups) {
                SCOPED_TRACE(group);
                const QColor ground = item->palette().color(group, groundRole);
                const QColor alarmGround = alarm.Palette.color(group, groundRole);
                EXPECT_GE(TColourContrast::Ratio(alarmGround, ground), TColourContrast::GRAPHICS)
                    << Name(alarmGround) << " on " << Name(ground);
                EXPECT_GE(TColourContrast::Ratio(alarm.Palette.color(group, ink), alarmGround),
                          TColourContrast::TEXT);
                for (const auto& [mark, look] :
                     {std::pair<const char*, const TItemLooks::TLook&>{"fault", fault},
                      {"warning", warning}}) {
                    const QColor text = look.Palette.color(group, ink);
                    EXPECT_GE(TColourContrast::Ratio(text, ground), TColourContrast::TEXT)
                        << mark << " " << Name(text) << " on " << Name(ground);
                    EXPECT_NE(text, plain.Palette.color(group, ink)) << mark;
                    EXPECT_EQ(look.Palette.color(group, groundRole), ground) << mark;
                }
                EXPECT_NE(fault.Palette.color(group, ink), warning.Palette.color(group, ink));
            }
            for (const TItemMark mark :
                 {TItemMark::Plain, TItemMark::Alarm, TItemMark::Fault, TItemMark::Warning}) {
                SCOPED_TRACE(static_cast<int>(mark));
                const TItemLooks::TLook stale = TItemLooks::Of(*item, mark, true);
                EXPECT_FALSE(stale.Ground);
                EXPECT_EQ(stale.Font.bold(), TItemLooks::Of(*item, mark, false).Font.bold());
                for (const QPalette::ColorGroup group : Groups) {
                    SCOPED_TRACE(group);
                    const QColor ground = item->palette().color(group, groundRole);
                    EXPECT_EQ(stale.Palette.color(group, groundRole), ground);
                    const double fresh =
                        TColourContrast::Ratio(plain.Palette.color(QPalette::Active, ink), ground);
                    // A check box's mark as well as its caption.
                    for (const QPalette::ColorRole role : {ink, QPalette::Text}) {
                        const double faded =
                            TColourContrast::Ratio(stale.Palette.color(group, role), ground);
                        EXPECT_GE(faded, TItemLooks::STALE_CONTRAST);
                        EXPECT_LT(faded, fresh * 0.75) << "not visibly fainter";
                    }
                }
            }
        }
    }
}

} // namespace
