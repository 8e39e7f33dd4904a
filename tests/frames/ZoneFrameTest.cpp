/*
 * Checks that a zone frame places its five labels itself: at the design size, after resizes before
 * and after showing, and while their texts change. One table of the labels' names, members and
 * design geometry drives most of the checks. Widths follow the frame's right edge, while tops and
 * heights stay as designed. The last tests make sure that new texts neither move a label nor ask
 * for a layout.
 */
#include "ZoneFrame.h"

#include <QEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace {

struct TZoneChild {
    const char* Name;
    // A pointer to member, so the same table serves whichever frame a test creates, through
    // Frame.*Child.Member.
    QLabel* TframeZone::*Member;
    int Top;
    int Height;
    bool Sunken;
};

// Left and width are the same for all and so not listed: 0 and 105 at the design width of 116.
const std::array<TZoneChild, 5> ZONE_CHILDREN = {{
    {"lblName", &TframeZone::lblName, 0, 13, false},
    {"stState", &TframeZone::stState, 24, 19, true},
    {"stAlarm", &TframeZone::stAlarm, 48, 19, true},
    {"stMasked", &TframeZone::stMasked, 72, 19, true},
    {"stVoltage", &TframeZone::stVoltage, 96, 19, true},
}};

TEST(ZoneFrame, DesignLayoutReachableByName) {
    TframeZone Frame;
    EXPECT_EQ(Frame.size(), QSize(116, 116));
    EXPECT_EQ(Frame.objectName(), "frameZone");
    for (const TZoneChild& Child : ZONE_CHILDREN) {
        SCOPED_TRACE(Child.Name);
        QLabel* Label = Frame.*Child.Member;
        ASSERT_NE(Label, nullptr);
        EXPECT_EQ(Frame.findChild<QLabel*>(Child.Name), Label);
        EXPECT_EQ(Label->parentWidget(), &Frame);
        EXPECT_EQ(Label->geometry(), QRect(0, Child.Top, 105, Child.Height));
        EXPECT_EQ(Label->alignment(), Qt::AlignCenter);
        // Shape and shadow count only together: a label not marked sunken must lack this pair,
        // whatever else it has.
        EXPECT_EQ(Label->frameShadow() == QFrame::Sunken && Label->frameShape() == QFrame::Panel,
                  Child.Sunken);
        EXPECT_EQ(Label->text(), Child.Member == &TframeZone::lblName ? "1" : "");
    }
}

// The window narrows the frames before it is shown, then the user may resize it while
// it is up; both must carry the children along, and repeated resizes must not drift.
class ZoneFrameResize : public ::testing::TestWithParam<bool> {};

TEST_P(ZoneFrameResize, ChildrenFollowRightEdge) {
    const bool ShownFirst = GetParam();
    TframeZone Frame;
    if (ShownFirst) {
        Frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }
    // 116 - 87 = 29 pixels narrower, so labels shrink from 105 to 76 and the right margin stays
    // 11. The extra 13 in height must change nothing.
    Frame.resize(87, 129);
    Frame.show();

    for (const TZoneChild& Child : ZONE_CHILDREN) {
        SCOPED_TRACE(Child.Name);
        const QLabel* Label = Frame.*Child.Member;
        EXPECT_EQ(Label->geometry(), QRect(0, Child.Top, 105 - 29, Child.Height));
        EXPECT_TRUE(Frame.rect().contains(Label->geometry()));
    }

    // Widening and returning to the design width must give back exactly 105, with no error left
    // from the steps between.
    Frame.resize(200, 116);
    Frame.resize(116, 116);
    for (const TZoneChild& Child : ZONE_CHILDREN) {
        SCOPED_TRACE(Child.Name);
        EXPECT_EQ((Frame.*Child.Member)->geometry(), QRect(0, Child.Top, 105, Child.Height));
    }
}

// The names replace the plain parameter index at the end of each test's name.
INSTANTIATE_TEST_SUITE_P(Frame, ZoneFrameResize, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? "WhileShown" : "BeforeShown";
                         });

TEST(ZoneFrame, LongTextDoesNotResizeItsLabel) {
    TframeZone Frame;
    Frame.resize(87, 129);
    Frame.show();
    const QRect Before = Frame.stState->geometry();
    Frame.stState->setText(QStringLiteral("Обрыв Обрыв Обрыв Обрыв Обрыв Обрыв"));
    // Gives any layout request posted by the new text a chance to act before the geometry is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame.stState->geometry(), Before);
}

// Every frame from the panel rewrites the texts: none of them may ask the frame to lay
// its children out again (the frame places them itself), nor the children to be resized.
TEST(ZoneFrame, NewTextsAskForNoLayout) {
    // Declared before the frame, so the filter outlives the object it watches. It only counts and
    // passes each event on.
    class TLayoutRequests : public QObject {
    public:
        int Count = 0;

    protected:
        bool eventFilter(QObject* Watched, QEvent* Event) override {
            Count += Event->type() == QEvent::LayoutRequest ? 1 : 0;
            return QObject::eventFilter(Watched, Event);
        }
    } requests;
    TframeZone Frame;
    Frame.resize(87, 129);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    // Showing the frame may post layout requests of its own; they are handled before the filter
    // starts counting.
    QCoreApplication::processEvents();
    Frame.installEventFilter(&requests);
    for (const QString& text : {QStringLiteral("Норма"), QStringLiteral("Обрыв"), QString()}) {
        for (const TZoneChild& Child : ZONE_CHILDREN) {
            (Frame.*Child.Member)->setText(text);
        }
        // Qt posts layout requests instead of sending them at once, so each round has to be
        // processed for the filter to see them.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(requests.Count, 0);
    for (const TZoneChild& Child : ZONE_CHILDREN) {
        EXPECT_EQ((Frame.*Child.Member)->geometry(), QRect(0, Child.Top, 105 - 29, Child.Height));
    }
}

} // namespace
