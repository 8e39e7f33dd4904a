/*
 * Drives a bitmask editor frame shown on screen: SetNames builds a column of check boxes, one per
 * named bit, and SetValue checks those whose bits are set. The fixture counts the frame's change
 * notifications, so tests can tell a box that really changed from one that was merely written
 * again. The list from CheckBoxes() is indexed by bit number, with a null entry where a name is
 * empty. Replaced boxes are deleted later through the event loop, so tests that name the bits
 * twice flush those deletions before counting children.
 */
#include "AssertionFailed.h"
#include "BitmaskEditorUnit.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Ten names leave bits 10 to 15 without a box, which several tests rely on.
const QStringList TEN_NAMES = {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9"};

// A frame on screen, counting its change events.
class BitmaskEditorFrameTest : public ::testing::Test {
protected:
    // The handler must be told the frame as sender, not the check box that changed. A test may
    // replace this handler with its own.
    void SetUp() override {
        Frame.SetOnChange([this](QObject* Sender) {
            EXPECT_EQ(Sender, &Frame);
            ++ChangeCount;
        });
        Frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }

    // Boxes the frame created, the hidden template excluded.
    std::vector<QCheckBox*> CreatedBoxes() {
        // Searches the frame's children instead of CheckBoxes(), so it also finds boxes that have
        // been replaced but not yet deleted.
        std::vector<QCheckBox*> Boxes;
        for (QCheckBox* Box : Frame.findChildren<QCheckBox*>()) {
            if (Box != Frame.cbBit) {
                Boxes.push_back(Box);
            }
        }
        return Boxes;
    }

    // Positions in the list are bit numbers; a bit with an empty name has a null entry and is
    // skipped, so it can't appear here even when the value has it set.
    std::vector<int> CheckedBits() const {
        std::vector<int> Bits;
        for (qsizetype i = 0; i < Frame.CheckBoxes().size(); ++i) {
            if (Frame.CheckBoxes()[i] != nullptr && Frame.CheckBoxes()[i]->isChecked()) {
                Bits.push_back(static_cast<int>(i));
            }
        }
        return Bits;
    }

    // A real press and release on the box's indicator, delivered the way a user's is.
    static void ClickIndicator(QCheckBox* Box) {
        // A box is 401 pixels wide with a short text, so its middle may lie outside the part that
        // takes clicks. The style is asked where the indicator is instead.
        QStyleOptionButton Option;
        Option.initFrom(Box);
        const QRect Indicator =
            Box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &Option, Box);
        QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, Indicator.center());
    }

    TBitmaskEditorFrame Frame;
    int ChangeCount = 0;
};

TEST_F(BitmaskEditorFrameTest, TemplateIsHiddenAtTop) {
    EXPECT_EQ(Frame.size(), QSize(401, 138));
    ASSERT_EQ(Frame.findChild<QCheckBox*>("cbBit"), Frame.cbBit);
    // The template's place and size are those of the first row; created boxes repeat them every 19
    // pixels.
    EXPECT_EQ(Frame.cbBit->geometry(), QRect(0, 0, 401, 17));
    EXPECT_EQ(Frame.cbBit->text(), "Поставлена");
    EXPECT_FALSE(Frame.cbBit->isVisible());
    EXPECT_TRUE(CreatedBoxes().empty());
}

TEST_F(BitmaskEditorFrameTest, TenNamesStackFromTemplateTop) {
    Frame.SetNames(TEN_NAMES);
    ASSERT_EQ(Frame.CheckBoxes().size(), 10);
    EXPECT_EQ(CreatedBoxes().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const QCheckBox* Box = Frame.CheckBoxes()[i];
        ASSERT_NE(Box, nullptr);
        EXPECT_EQ(Box->parentWidget(), &Frame);
        // Rows are 17 high with a gap of 2. Box 9 starts at 171, below the frame's height of 138.
        EXPECT_EQ(Box->geometry(), QRect(0, 19 * i, 401, 17));
        EXPECT_EQ(Box->text(), TEN_NAMES[i]);
        // The frame is already on screen, and Qt keeps a child added to a visible parent hidden
        // until it is shown. Being clipped by the frame doesn't count as hidden.
        EXPECT_TRUE(Box->isVisible());
        EXPECT_FALSE(Box->isChecked());
    }
    EXPECT_EQ(ChangeCount, 0);
}

TEST_F(BitmaskEditorFrameTest, EmptyNameTakesNoRoom) {
    QStringList Names = TEN_NAMES;
    Names[3].clear();
    Frame.SetNames(Names);
    // An empty name keeps its place in the list, so later indexes still match their bits.
    ASSERT_EQ(Frame.CheckBoxes().size(), 10);
    EXPECT_EQ(CreatedBoxes().size(), 9u);
    EXPECT_EQ(Frame.CheckBoxes()[3], nullptr);
    EXPECT_EQ(Frame.CheckBoxes()[2]->y(), 38);
    // Bit 4 moves up to the fourth row, 3 * 19 = 57, and bit 9 to the ninth, 8 * 19 = 152.
    EXPECT_EQ(Frame.CheckBoxes()[4]->y(), 57);
    EXPECT_EQ(Frame.CheckBoxes()[4]->text(), "b4");
    EXPECT_EQ(Frame.CheckBoxes()[9]->y(), 152);

    // Bit 3 has nowhere to show, and the others still show their own bits.
    Frame.SetValue(0x0018);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(4));
}

TEST_F(BitmaskEditorFrameTest, SetValueShowsEachBitOnItsBox) {
    struct TRow {
        const char* Name;
        quint16 Value;
        std::vector<int> Checked;
    };
    // The rows run in order on one frame, so each starts from the boxes the one before left:
    // 0xFC00 has to clear all ten.
    const TRow Rows[] = {
        {"bits 0, 2 and 9", 0x0205, {0, 2, 9}},
        {"all ten", 0x03FF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"only bits without a box", 0xFC00, {}},
        {"back to one bit", 0x0100, {8}},
        {"zero", 0x0000, {}},
    };
    Frame.SetNames(TEN_NAMES);
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        Frame.SetValue(Row.Value);
        EXPECT_EQ(CheckedBits(), Row.Checked);
    }
}

TEST_F(BitmaskEditorFrameTest, SixteenNamesReachTopBit) {
    QStringList Names;
    for (int i = 0; i < 16; ++i) {
        Names << QStringLiteral("bit %1").arg(i);
    }
    Frame.SetNames(Names);
    ASSERT_EQ(CreatedBoxes().size(), 16u);
    // The last row starts at 285, far below the frame's own height; the column isn't limited by
    // it.
    EXPECT_EQ(Frame.CheckBoxes()[15]->y(), 15 * 19);
    Frame.SetValue(0x8001);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(0, 15));
}

TEST_F(BitmaskEditorFrameTest, BoxDisabledOnItsOwnStaysUnchecked) {
    Frame.SetNames(TEN_NAMES);
    Frame.SetValue(0x0205);
    // Bit 2 is checked at this point, so writing the same value again has to clear its box, not
    // just leave it alone.
    Frame.CheckBoxes()[2]->setEnabled(false);

    Frame.SetValue(0x0205);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(0, 9));
    Frame.SetValue(0x03FF);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(0, 1, 3, 4, 5, 6, 7, 8, 9));
}

// The window disables the frame as a whole: the bits must still show, clicks must not land.
TEST_F(BitmaskEditorFrameTest, DisabledFrameShowsBitsAndIgnoresClicks) {
    Frame.SetNames(TEN_NAMES);
    // Qt reports every box as disabled now, just as it does a box disabled on its own, so
    // isEnabled() on the box can't tell this case from the one in the test above.
    Frame.setEnabled(false);

    Frame.SetValue(0x0205);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(0, 2, 9));

    // Only clicks are to be counted from here, not what SetValue raised.
    ChangeCount = 0;
    ClickIndicator(Frame.CheckBoxes()[0]);
    // One box is checked and the other is not, so a click that landed on either would alter the
    // list.
    ClickIndicator(Frame.CheckBoxes()[1]);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(0, 2, 9));
    EXPECT_EQ(ChangeCount, 0);
}

TEST_F(BitmaskEditorFrameTest, UserClickRaisesOnChangeOnce) {
    Frame.SetNames(TEN_NAMES);
    ClickIndicator(Frame.CheckBoxes()[4]);
    EXPECT_TRUE(Frame.CheckBoxes()[4]->isChecked());
    EXPECT_EQ(ChangeCount, 1);
}

TEST_F(BitmaskEditorFrameTest, OnChangeOncePerBoxThatChanged) {
    Frame.SetNames(TEN_NAMES);
    Frame.SetValue(0x0205);
    // From an empty column, 0x0205 sets bits 0, 2 and 9: three boxes, three notifications.
    EXPECT_EQ(ChangeCount, 3);

    ChangeCount = 0;
    Frame.SetValue(0x0205);
    EXPECT_EQ(ChangeCount, 0);

    // Bit 0 clears, bit 1 sets, bits 2 and 9 stay.
    Frame.SetValue(0x0206);
    EXPECT_EQ(ChangeCount, 2);

    // Bits without a box change nothing on screen, so they notify nothing.
    ChangeCount = 0;
    // 0xFE06 differs from 0x0206 only in bits 10 to 15; bit 9 is set in both.
    Frame.SetValue(0xFE06);
    EXPECT_EQ(ChangeCount, 0);
}

TEST_F(BitmaskEditorFrameTest, NoHandlerSetIsFine) {
    // Takes away the handler installed by SetUp; the boxes must still follow the value.
    Frame.SetOnChange({});
    Frame.SetNames(TEN_NAMES);
    Frame.SetValue(0x0205);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(0, 2, 9));
}

TEST_F(BitmaskEditorFrameTest, SeventeenNamesFailAndCreateNothing) {
    QStringList Names = TEN_NAMES;
    Names << "b10"
          << "b11"
          << "b12"
          << "b13"
          << "b14"
          << "b15"
          << "b16";
    // One name more than the 16 bits of the value.
    ASSERT_EQ(Names.size(), 17);

    try {
        Frame.SetNames(Names);
        FAIL() << "seventeen names were accepted";
    } catch (const EAssertionFailed& Failure) {
        // The pattern must match the whole message, but leaves the directory and the line number
        // open so that neither a build path nor an edit breaks it.
        EXPECT_THAT(Failure.what(),
                    ::testing::MatchesRegex(
                        R"(Assertion failure \(.*BitmaskEditorUnit\.cpp, line [0-9]+\))"));
    }
    EXPECT_TRUE(CreatedBoxes().empty());
    EXPECT_TRUE(Frame.CheckBoxes().isEmpty());

    // A column named before is left as it was.
    Frame.SetNames(TEN_NAMES);
    // Catching the base type also checks that the failure can be handled as a std::runtime_error.
    EXPECT_THROW(Frame.SetNames(Names), std::runtime_error);
    // Exactly ten means the refused call neither added boxes nor dropped the old ones.
    EXPECT_EQ(CreatedBoxes().size(), 10u);
    Frame.SetValue(0x0001);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(0));
}

TEST_F(BitmaskEditorFrameTest, NamingAgainReplacesTheColumn) {
    Frame.SetNames(TEN_NAMES);
    Frame.SetNames({"first", "", "third"});
    // The old boxes go with the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CreatedBoxes().size(), 2u);
    ASSERT_EQ(Frame.CheckBoxes().size(), 3);
    // The empty second name takes no row, so bit 2 sits in the second one, at 19.
    EXPECT_EQ(Frame.CheckBoxes()[2]->geometry(), QRect(0, 19, 401, 17));
    Frame.SetValue(0x0005);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(0, 2));
}

// A handler may name the bits again from inside a box's own change: by a click, and while
// SetValue is walking the column. The column it names is the one that stays.
TEST_F(BitmaskEditorFrameTest, AChangeHandlerMayNameTheBitsAgain) {
    Frame.SetNames(TEN_NAMES);
    // The clicked box is still emitting its signal when its column is replaced. Deferred deletion
    // lets it finish first.
    Frame.SetOnChange([this](QObject*) {
        ++ChangeCount;
        Frame.SetNames({"renamed by a click"});
    });
    ClickIndicator(Frame.CheckBoxes()[3]);
    // Naming the bits inside the handler raises no further change, or the handler would call
    // itself again.
    EXPECT_EQ(ChangeCount, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(CreatedBoxes().size(), 1u);
    EXPECT_EQ(CreatedBoxes()[0]->text(), "renamed by a click");

    Frame.SetNames(TEN_NAMES);
    ChangeCount = 0;
    // Bit 0 changes first and swaps the column while nine more bits of 0x03FF are still to be
    // shown.
    Frame.SetOnChange([this](QObject*) {
        if (++ChangeCount == 1) {
            Frame.SetNames({"a", "b"});
        }
    });
    Frame.SetValue(0x03FF);
    EXPECT_EQ(ChangeCount, 1) << "the boxes named before no longer notify";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CreatedBoxes().size(), 2u);
    // The rest of the value is not carried over to the new boxes: both stay unchecked.
    EXPECT_TRUE(CheckedBits().empty());
}

// A failing change handler stops at the box's signal: SetValue goes on with the other boxes.
TEST_F(BitmaskEditorFrameTest, AFailingChangeHandlerStopsAtTheBox) {
    Frame.SetNames(TEN_NAMES);
    // Qt doesn't support exceptions passing through a signal, so this one has to be caught before
    // it reaches the box's emit.
    Frame.SetOnChange([this](QObject*) {
        ++ChangeCount;
        throw std::runtime_error("handler failed");
    });
    EXPECT_NO_THROW(Frame.SetValue(0x0205));
    // Three calls show that the walk went on after each throw, not only after the last.
    EXPECT_EQ(ChangeCount, 3);
    EXPECT_THAT(CheckedBits(), ::testing::ElementsAre(0, 2, 9));
}

} // namespace
