#include "HeldRepaints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opaque items, as the window's are: Qt paints each on its own, in the order asked.
class TItem : public QWidget {
public:
    TItem(const char* Name, const QRect& Place, QWidget* Parent) : QWidget(Parent) {
        setObjectName(QLatin1String(Name));
        setGeometry(Place);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
};

// The items' paint events, in the order they come, each with what it painted.
class TPaintLog : public QObject {
public:
    QStringList Painted;
    std::vector<QRegion> Regions;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            Painted << Watched->objectName();
            Regions.push_back(static_cast<QPaintEvent*>(Event)->region());
        }
        return false;
    }
};

struct TPlace {
    const char* Name;
    QRect Place;
};

struct TOrderCase {
    const char* Name;
    std::vector<TPlace> Items;
    QStringList Order;
};

QStringList Names(const std::vector<QWidget*>& Items) {
    QStringList names;
    for (const QWidget* item : Items) {
        names << item->objectName();
    }
    return names;
}

// The order asks each area where Qt adds it to those before at once: below all of them, or
// right of the last along its row; an area that reaches up into the rows before comes last.
TEST(HeldRepaints, OrderGoesDownTheWindowRowByRow) {
    const TOrderCase cases[] = {
        {.Name = "a column, given bottom up",
         .Items = {{"c", {10, 70, 50, 20}}, {"b", {10, 40, 50, 20}}, {"a", {10, 10, 50, 20}}},
         .Order = {"a", "b", "c"}},
        {.Name = "a row, given right to left",
         .Items = {{"c", {130, 10, 50, 20}}, {"b", {70, 10, 50, 20}}, {"a", {10, 10, 50, 20}}},
         .Order = {"a", "b", "c"}},
        {.Name = "rows of a grid, given column by column",
         .Items = {{"a1", {10, 10, 50, 20}},
                   {"b1", {10, 40, 50, 20}},
                   {"a2", {70, 10, 50, 20}},
                   {"b2", {70, 40, 50, 20}}},
         .Order = {"a1", "a2", "b1", "b2"}},
        {.Name = "an item reaching up into the row before it comes last",
         .Items = {{"row", {10, 40, 50, 20}},
                   {"reaching", {70, 50, 50, 20}},
                   {"top", {10, 10, 50, 20}},
                   {"below", {10, 80, 50, 20}}},
         .Order = {"top", "row", "below", "reaching"}},
        {.Name = "a taller neighbour in the row reaches up",
         .Items = {{"a", {10, 10, 50, 20}}, {"tall", {70, 10, 50, 30}}, {"next", {10, 50, 50, 20}}},
         .Order = {"a", "next", "tall"}},
        {.Name = "overlapping in a row",
         .Items = {{"a", {10, 10, 50, 20}}, {"over", {40, 10, 50, 20}}, {"b", {100, 10, 50, 20}}},
         .Order = {"a", "b", "over"}},
    };
    for (const TOrderCase& row : cases) {
        SCOPED_TRACE(row.Name);
        QWidget window;
        std::vector<QWidget*> items;
        for (const TPlace& item : row.Items) {
            items.push_back(new TItem(item.Name, item.Place, &window));
        }
        EXPECT_EQ(Names(THeldRepaints::Order(items)), row.Order);
    }
}

// Places in the window: an item inside a frame is ordered by where it stands in the
// window, not in its frame.
TEST(HeldRepaints, OrderTakesPlacesInTheWindow) {
    QWidget window;
    auto* left = new QWidget(&window);
    left->setGeometry(0, 100, 100, 100);
    auto* right = new QWidget(&window);
    right->setGeometry(100, 0, 100, 100);
    std::vector<QWidget*> items = {new TItem("low", {10, 10, 50, 20}, left),
                                   new TItem("high", {10, 10, 50, 20}, right)};
    EXPECT_EQ(Names(THeldRepaints::Order(items)), QStringList({"high", "low"}));
}

// Items each in a frame of its own, as the zone texts are in their zones: Qt then paints
// them in the order they ask.
class HeldRepaintsWindow : public testing::Test {
protected:
    void SetUp() override {
        FWindow.resize(200, 150);
        // The items' order is written one way, and laid out to read another.
        for (const TPlace& item : std::initializer_list<TPlace>{{"c", {10, 110, 50, 20}},
                                                                {"b", {70, 60, 50, 20}},
                                                                {"a", {10, 60, 50, 20}},
                                                                {"top", {10, 10, 50, 20}}}) {
            FItems.push_back(Framed(item));
        }
        FRepaints.SetItems(FItems);
        // Not among the items the repaints are ordered for.
        FOther = Framed({"other", {130, 10, 50, 20}});
        FWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
        QCoreApplication::processEvents();
        for (QWidget* item : FItems) {
            item->installEventFilter(&FLog);
        }
        FOther->installEventFilter(&FLog);
    }

    QWidget* Framed(const TPlace& Item) {
        auto* frame = new QWidget(&FWindow);
        frame->setGeometry(Item.Place);
        return new TItem(Item.Name, {0, 0, Item.Place.width(), Item.Place.height()}, frame);
    }
    QWidget* Item(const char* Name) const { return FWindow.findChild<QWidget*>(Name); }

    QWidget FWindow;
    std::vector<QWidget*> FItems;
    QWidget* FOther = nullptr;
    THeldRepaints FRepaints;
    TPaintLog FLog;
};

// While a frame is written, an item changed (twice over, even) asks for nothing; after it,
// each item the frame changed is painted once, whole, in the order of the window's places;
// the items it left alone are not painted at all.
TEST_F(HeldRepaintsWindow, EachChangedItemIsPaintedOnceAfterTheFrameInTheWindowsOrder) {
    {
        THeldRepaints::TFrame frame(FRepaints);
        for (const char* name : {"c", "a", "top"}) {
            frame.Hold(Item(name));
            Item(name)->update();
        }
        Item("c")->update(QRect(0, 0, 5, 5));
        QCoreApplication::processEvents();
        EXPECT_EQ(FLog.Painted, QStringList());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(FLog.Painted, QStringList({"top", "a", "c"}));
    ASSERT_EQ(FLog.Regions.size(), 3u);
    for (const QRegion& painted : FLog.Regions) {
        EXPECT_EQ(painted, QRegion(0, 0, 50, 20));
    }
    for (QWidget* item : FItems) {
        EXPECT_TRUE(item->updatesEnabled()) << item->objectName().toStdString();
    }
}

// An item held that is not among the items asks for its repaint too, after them.
TEST_F(HeldRepaintsWindow, AnItemOutsideTheOrderAsksAfterIt) {
    {
        THeldRepaints::TFrame frame(FRepaints);
        frame.Hold(FOther);
        frame.Hold(Item("b"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(FLog.Painted, QStringList({"b", "other"}));
    EXPECT_TRUE(FOther->updatesEnabled());
}

// Laid out anew, the items are ordered by their new places: an item moved, or one whose size
// changed, is enough for that. (Only the items are watched, not the frames they stand in.)
TEST_F(HeldRepaintsWindow, TheOrderFollowsAnItemMoved) {
    EXPECT_EQ(Names(FRepaints.Order()), QStringList({"top", "a", "b", "c"}));
    // Above the top one, and reaching into its row: it comes first, the rest it reaches last.
    Item("c")->move(0, -105);
    EXPECT_EQ(Names(FRepaints.Order()), QStringList({"c", "a", "b", "top"}));
}

TEST_F(HeldRepaintsWindow, TheOrderFollowsAnItemResized) {
    EXPECT_EQ(Names(FRepaints.Order()), QStringList({"top", "a", "b", "c"}));
    // Reaching down into the row below, that row is merged with it and comes last.
    Item("top")->resize(50, 60);
    EXPECT_EQ(Names(FRepaints.Order()), QStringList({"top", "c", "a", "b"}));
}

} // namespace
