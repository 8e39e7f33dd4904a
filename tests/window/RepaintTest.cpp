#include "WindowFixture.h"

#include "BitmaskEditorUnit.h"
#include "StatusFields.h"
#include "TypicalPanel.h"
#include "ZoneFrame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRegion>
#include <QStringList>
#include <QTest>

#include <ostream>
#include <vector>

// Readable failure messages for regions: their rectangles.
inline void PrintTo(const QRegion& Region, std::ostream* Out) {
    for (const QRect& rect : Region) {
        *Out << '(' << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height()
             << ')';
    }
}

namespace {

// Every paint event of every widget of a window: how many each widget had and what they
// painted, in the window's coordinates.
class TPaintCount : public QObject {
public:
    explicit TPaintCount(QWidget& Window) : FWindow(Window) {
        Window.installEventFilter(this);
        for (QWidget* widget : Window.findChildren<QWidget*>()) {
            widget->installEventFilter(this);
        }
    }

    // "name=count" for each widget painted, sorted; a zone's texts by their zone
    // ("frameZone3/stVoltage"), a trouble box by its caption.
    QStringList Paints() const {
        QStringList paints;
        for (auto painted = FPaints.cbegin(); painted != FPaints.cend(); ++painted) {
            paints << Name(painted.key()) + QLatin1Char('=') + QString::number(painted.value());
        }
        paints.sort();
        return paints;
    }

    static QString Name(const QWidget* Widget) {
        if (const auto* box = qobject_cast<const QCheckBox*>(Widget)) {
            return box->text();
        }
        const QWidget* parent = Widget->parentWidget();
        if (qobject_cast<const TframeZone*>(parent) != nullptr) {
            return parent->objectName() + QLatin1Char('/') + Widget->objectName();
        }
        return Widget->objectName().isEmpty()
                   ? QString::fromLatin1(Widget->metaObject()->className())
                   : Widget->objectName();
    }

    QRegion Painted;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            auto* widget = static_cast<QWidget*>(Watched);
            ++FPaints[widget];
            Painted += static_cast<QPaintEvent*>(Event)->region().translated(
                widget->mapTo(&FWindow, QPoint(0, 0)));
        }
        return false;
    }

private:
    QWidget& FWindow;
    QHash<const QWidget*, int> FPaints;
};

using Repaints = WindowFixture;

// After a frame, each item whose text it changed is painted once, whole, and nothing else:
// not the unchanged items beside it, nor the group boxes, labels and frames beneath and
// around them. The window's repainted area is the changed items, not a box around them.
TEST_F(Repaints, AFramePaintsTheItemsItChangesOnceEachAndNothingElse) {
    CreateWindow();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TStatusFields f = TypicalPanel();
    f.BalanceLength = 6;
    f.BalanceText = {'1', '2', '3', ',', '4', '5', 0};
    Feed(FrameOf(f));
    QCoreApplication::processEvents();

    f.Seconds = 1;
    f.ZoneVoltage[2] = 125;
    f.ZoneAlarmMask = 0b010000;
    f.GsmLevel = 61;
    f.Troubles = 0x10;
    f.BalanceText[0] = '9';
    const std::vector<QWidget*> changed = {Form->edTime,
                                           Form->FZones[2]->stVoltage,
                                           Form->FZones[4]->stAlarm,
                                           Form->edGsmLevel,
                                           Form->edBalance,
                                           Form->frameTroubleBitmask->CheckBoxes()[4]};
    TPaintCount count(*Form);
    Feed(FrameOf(f));
    QCoreApplication::processEvents();

    QStringList expected;
    QRegion items;
    for (QWidget* item : changed) {
        expected << TPaintCount::Name(item) + QStringLiteral("=1");
        items += item->visibleRegion().translated(item->mapTo(Form.get(), QPoint(0, 0)));
    }
    expected.sort();
    EXPECT_EQ(count.Paints(), expected);
    EXPECT_EQ(count.Painted, items);
    // The frame's texts are in, and every item takes repaints again.
    EXPECT_EQ(Form->FZones[4]->stAlarm->text(), QStringLiteral("Тревога"));
    for (QWidget* item : Form->findChildren<QWidget*>()) {
        EXPECT_TRUE(item->updatesEnabled()) << item->objectName().toStdString();
    }
}

} // namespace
