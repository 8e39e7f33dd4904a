#include "WindowFixture.h"

#include "BitmaskEditorUnit.h"
#include "ColourContrast.h"
#include "DesktopPalettes.h"
#include "ItemLooks.h"
#include "StatusFields.h"
#include "TypicalPanel.h"
#include "ZoneFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The colour group an item is drawn in now.
QPalette::ColorGroup GroupOf(const QWidget& Item) {
    return !Item.isEnabled()       ? QPalette::Disabled
           : Item.isActiveWindow() ? QPalette::Active
                                   : QPalette::Inactive;
}

// Item's colour of Role in Mark's look, stale or not, in the group it is drawn in now.
QColor ColourOf(const QWidget& Item, TItemMark Mark, bool Stale, QPalette::ColorRole Role) {
    return TItemLooks::Of(Item, Mark, Stale).Palette.color(GroupOf(Item), Role);
}

// Where an item draws its text: inside its border, right of a check box's indicator, as
// far as it is shown (the trouble boxes are wider than their column).
QRect TextArea(const QWidget& Item) {
    const QRect shown = Item.visibleRegion().boundingRect();
    if (qobject_cast<const QCheckBox*>(&Item) != nullptr) {
        const QStyle* style = Item.style();
        const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &Item) +
                              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &Item);
        return shown.adjusted(indicator, 0, 0, 0);
    }
    return shown.adjusted(3, 3, -3, -3);
}

// How many pixels of Area of the item, as it paints itself, are Colour, or as near it as the
// middle of a stroke of text comes (its edges blend with the ground).
int Pixels(QWidget& Item, const QColor& Colour, const QRect& Area, int Tolerance) {
    const QImage picture = Item.grab().toImage();
    int count = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y) {
        for (int x = Area.left(); x <= Area.right(); ++x) {
            const QColor pixel(picture.pixel(x, y));
            count += std::abs(pixel.red() - Colour.red()) <= Tolerance &&
                             std::abs(pixel.green() - Colour.green()) <= Tolerance &&
                             std::abs(pixel.blue() - Colour.blue()) <= Tolerance
                         ? 1
                         : 0;
        }
    }
    return count;
}

// Pixels of the item's text in Ink.
int InkPixels(QWidget& Item, const QColor& Ink) {
    return Pixels(Item, Ink, TextArea(Item), 40);
}

QString TextOf(QWidget* Item) {
    if (auto* edit = qobject_cast<QLineEdit*>(Item)) {
        return edit->text();
    }
    if (auto* box = qobject_cast<QCheckBox*>(Item)) {
        return box->text();
    }
    return qobject_cast<QLabel*>(Item)->text();
}

class Looks : public WindowFixture {
protected:
    // A panel with zone 1 shorted, zone 2's line open, zone 3 in alarm, zone 4 bypassed, the
    // balance low and the mains lost (troubles 3 and 5).
    static TStatusFields Troubled() {
        TStatusFields f = TypicalPanel();
        f.ZoneFaultMask = 0b000011;
        f.ZoneBreakMask = 0b000010;
        f.ZoneAlarmMask = 0b000100;
        f.ZoneEnabledMask = 0b110111;
        f.Troubles = 0b101000;
        f.BalanceLength = 2;
        f.BalanceText = {'4', '2', 0, 0, 0, 0, 0};
        return f;
    }

    // An item of the panel's: the mark its text carries in the troubled panel's frame, and
    // the colours it is to be drawn in, as they were before anything went stale.
    struct TItem {
        TItemMark Mark = TItemMark::Plain;
        QColor PlainInk;
        QColor MarkInk;
        QColor FadedInk;
        QColor Ground;
        QColor AlarmGround;
    };

    // Every item that shows what the panel said.
    std::map<QWidget*, TItem> PanelItems() const {
        std::map<QWidget*, TItemMark> marks;
        for (QLineEdit* value :
             {Form->edTime, Form->edTemperature, Form->edModemState, Form->edGsmLevel,
              Form->edVoltage, Form->edTimeToEndOperation, Form->edEventsInLog, Form->edState,
              Form->edGroup1, Form->edGroup2, Form->edBalance}) {
            marks[value] = TItemMark::Plain;
        }
        for (int zone = 0; zone < 6; ++zone) {
            const TframeZone* frame = Form->FZones[static_cast<std::size_t>(zone)];
            marks[frame->stState] = zone < 2 ? TItemMark::Fault : TItemMark::Plain;
            marks[frame->stAlarm] = zone == 2 ? TItemMark::Alarm : TItemMark::Plain;
            marks[frame->stMasked] = zone == 3 ? TItemMark::Warning : TItemMark::Plain;
            marks[frame->stVoltage] = TItemMark::Plain;
        }
        const QList<QCheckBox*>& boxes = Form->frameTroubleBitmask->CheckBoxes();
        for (qsizetype bit = 0; bit < boxes.size(); ++bit) {
            marks[boxes[bit]] = bit == 3 || bit == 5 ? TItemMark::Fault : TItemMark::Plain;
        }
        std::map<QWidget*, TItem> items;
        for (const auto& [item, mark] : marks) {
            const QPalette::ColorRole ink = item->foregroundRole();
            // The ground its text lies on: a value's base, the window's beneath a zone text
            // or a trouble box's caption.
            const QPalette::ColorRole ground =
                qobject_cast<QLineEdit*>(item) != nullptr ? QPalette::Base : QPalette::Window;
            items[item] = {mark,
                           ColourOf(*item, TItemMark::Plain, false, ink),
                           ColourOf(*item, mark, false, ink),
                           ColourOf(*item, mark, true, ink),
                           ColourOf(*item, TItemMark::Plain, false, ground),
                           ColourOf(*item, TItemMark::Alarm, false, ground)};
        }
        return items;
    }

    // Each item drawn in its mark's colours, or faded: its text in that ink and in neither of
    // the others it takes; an alarm on its ground. An empty item has no ink to show.
    void ExpectDrawn(const std::map<QWidget*, TItem>& Items, bool Stale) {
        QCoreApplication::processEvents();
        for (const auto& [item, colours] : Items) {
            SCOPED_TRACE(item->objectName().isEmpty() ? TextOf(item).toStdString()
                                                      : item->objectName().toStdString());
            const QColor shown = Stale ? colours.FadedInk : colours.MarkInk;
            if (!TextOf(item).isEmpty()) {
                EXPECT_GT(InkPixels(*item, shown), 0) << shown.name().toStdString();
            }
            for (const QColor& ink : {colours.PlainInk, colours.MarkInk}) {
                // An ink as light or dark as the ground (white, on a light desktop, is the
                // alarm's) cannot be told from it.
                if (ink != shown && TColourContrast::Ratio(ink, colours.Ground) > 1.5) {
                    EXPECT_EQ(InkPixels(*item, ink), 0) << ink.name().toStdString();
                }
            }
            const QRect area = item->visibleRegion().boundingRect();
            const int alarmGround = Pixels(*item, colours.AlarmGround, area, 0);
            if (colours.Mark == TItemMark::Alarm && !Stale) {
                EXPECT_GT(alarmGround, area.width() * area.height() / 2);
            } else {
                EXPECT_EQ(alarmGround, 0);
            }
        }
    }
};

// The window under a light and a dark desktop: each zone text and trouble box shows its
// mark (an alarm on its ground, a fault, a bypass; «Норма», a value, an empty cell and a
// trouble absent plain); once the frames stop while connected, or the port is closed, every
// item of the panel's keeps its text but is drawn faded, the counters and captions not, and
// the next frame shows them fresh again with their marks.
TEST_F(Looks, ItemsShowTheirMarksAndFadeWhileTheFramesHaveStopped) {
    const QPalette was = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(was); });
    const struct {
        const char* Name;
        std::function<void(TStaleWatch&)> Stop;
    } stops[] = {
        {.Name = "silence while connected",
         .Stop = [](TStaleWatch& Watch) { Watch.SilenceElapsed(); }},
        {.Name = "port closed", .Stop = [](TStaleWatch& Watch) { Watch.LineClosed(); }},
    };
    for (const TDesktop& desktop : LightAndDarkDesktops()) {
        for (const auto& stop : stops) {
            SCOPED_TRACE(std::string(desktop.Name) + ", " + stop.Name);
            QApplication::setPalette(desktop.Palette);
            CreateWindow();
            Form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
            Form->FStaleWatch.LineOpened();
            TStatusFields f = Troubled();
            Feed(FrameOf(f));
            Form->Timer1Timer(Form->Timer1);
            const std::map<QWidget*, TItem> items = PanelItems();
            // The program's own counters, and the captions, are not the panel's.
            const std::vector<std::pair<QWidget*, QColor>> own = {
                {Form->edByteCount,
                 ColourOf(*Form->edByteCount, TItemMark::Plain, false, QPalette::Text)},
                {Form->edPacketCount,
                 ColourOf(*Form->edPacketCount, TItemMark::Plain, false, QPalette::Text)},
                {Form->Label1,
                 ColourOf(*Form->Label1, TItemMark::Plain, false, QPalette::WindowText)}};
            {
                SCOPED_TRACE("fresh");
                ExpectDrawn(items, false);
            }

            std::map<QWidget*, QString> texts;
            for (const auto& [item, colours] : items) {
                texts[item] = TextOf(item);
            }
            stop.Stop(Form->FStaleWatch);
            {
                SCOPED_TRACE("stale");
                ExpectDrawn(items, true);
                for (const auto& [item, text] : texts) {
                    EXPECT_EQ(TextOf(item), text) << "nothing is cleared";
                }
                EXPECT_TRUE(Form->frameTroubleBitmask->CheckBoxes()[5]->isChecked());
                for (const auto& [item, ink] : own) {
                    SCOPED_TRACE(item->objectName().toStdString());
                    EXPECT_GT(InkPixels(*item, ink), 0);
                }
            }

            f.Seconds = 1;
            Feed(FrameOf(f));
            SCOPED_TRACE("the next frame");
            ExpectDrawn(items, false);
        }
    }
}

} // namespace
