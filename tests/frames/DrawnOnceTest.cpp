#include "CheckBox.h"
#include "GroupBox.h"
#include "ItemLooks.h"
#include "PanelStyle.h"
#include "StaticText.h"
#include "ValueEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A panel holding one group box with an edit box and, in a frame of their own, two
// check boxes in it, as the monitor's window has them: either the plain Qt kinds or the
// kinds that draw themselves once.
struct TWindow {
    TWindow(QGroupBox* Group, QCheckBox* First, QCheckBox* Second, QLineEdit* Value,
            QLineEdit* Outside, QLabel* Zone)
        : Window(std::make_unique<QWidget>()), Box(Group), Checks{First, Second}, Edit(Value),
          OnWindow(Outside), ZoneText(Zone) {
        Window->resize(320, 300);
        // It paints its background as a window does.
        Window->setAutoFillBackground(true);
        Box->setParent(Window.get());
        Box->setGeometry(16, 16, 273, 225);
        for (QLineEdit* edit : {Edit, OnWindow}) {
            edit->setReadOnly(true);
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        Edit->setParent(Box);
        Edit->setGeometry(24, 28, 185, 21);
        OnWindow->setParent(Window.get());
        OnWindow->setGeometry(16, 260, 145, 21);
        // In a frame of its own, as a zone's texts are.
        auto* zone = new QWidget(Box);
        zone->setGeometry(16, 130, 87, 60);
        ZoneText->setParent(zone);
        ZoneText->setGeometry(0, 24, 76, 19);
        ZoneText->setAlignment(Qt::AlignCenter);
        ZoneText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* column = new QWidget(Box);
        column->setGeometry(16, 60, 233, 60);
        for (int i = 0; i < 2; ++i) {
            Checks[i]->setParent(column);
            Checks[i]->setGeometry(0, 19 * i, 233, 17);
        }
    }

    // The panel drawn whole, as grab() draws it.
    QImage Picture() const { return Window->grab().toImage(); }
    // What the panel shows on the screen, where only what changed was painted again.
    QImage OnScreen() const {
        const QWidget* window = Window->window();
        return window->screen()
            ->grabWindow(window->winId(), Window->x(), Window->y(), Window->width(),
                         Window->height())
            .toImage();
    }

    std::unique_ptr<QWidget> Window;
    QGroupBox* Box;
    QCheckBox* Checks[2];
    QLineEdit* Edit;
    QLineEdit* OnWindow;
    QLabel* ZoneText;
};

class DrawnOnce : public testing::Test {
protected:
    // Both panels side by side in one window, which has the focus itself: they are
    // painted in the same state, active and with no box focused.
    void SetUp() override {
        FScreen.resize(640, 300);
        FScreen.setFocusPolicy(Qt::StrongFocus);
        FPlain.Window->setParent(&FScreen);
        FCached.Window->setParent(&FScreen);
        FCached.Window->move(320, 0);
        FScreen.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FScreen));
        FScreen.setFocus();
    }

    static void ExpectSame(const QImage& Drawn, const QImage& Expected) {
        ASSERT_EQ(Drawn.size(), Expected.size());
        int different = 0;
        for (int y = 0; y < Expected.height(); ++y) {
            for (int x = 0; x < Expected.width(); ++x) {
                different += Drawn.pixel(x, y) != Expected.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(different, 0);
    }

    void ExpectSamePicture(const char* When) {
        SCOPED_TRACE(When);
        // The windows paint what changed (and the boxes make the pictures they keep).
        QCoreApplication::processEvents();
        {
            SCOPED_TRACE("on screen");
            ExpectSame(FCached.OnScreen(), FPlain.OnScreen());
        }
        SCOPED_TRACE("drawn whole");
        ExpectSame(FCached.Picture(), FPlain.Picture());
        QCoreApplication::processEvents();
    }

    QWidget FScreen;
    TWindow FPlain{new QGroupBox(QStringLiteral("Состояние модема")),
                   new QCheckBox(QStringLiteral("Нет сигнала GSM")),
                   new QCheckBox(QStringLiteral("Ошибка GPRS")),
                   new QLineEdit,
                   new QLineEdit,
                   new QLabel};
    TWindow FCached{new TGroupBox(QStringLiteral("Состояние модема")),
                    new TCheckBox(QStringLiteral("Нет сигнала GSM")),
                    new TCheckBox(QStringLiteral("Ошибка GPRS")),
                    new TValueEdit,
                    new TValueEdit,
                    new TStaticText};
};

// The pictures kept are the boxes as they draw themselves: after every change that
// alters their look, and under texts that change within them.
TEST_F(DrawnOnce, BoxesDrawWhatPlainBoxesDraw) {
    ExpectSamePicture("at first");

    for (TWindow* window : {&FPlain, &FCached}) {
        window->Edit->setText(QStringLiteral("Рабочий режим"));
        window->OnWindow->setText(QStringLiteral("Поставлена под охрану"));
    }
    ExpectSamePicture("with texts");

    // Values in turn, each shown again and again once it has a picture.
    for (int turn = 0; turn < 6; ++turn) {
        const QString text = turn % 2 == 0 ? QStringLiteral("13.8") : QStringLiteral("-5");
        FPlain.Edit->setText(text);
        FCached.Edit->setText(text);
        ExpectSamePicture(turn % 2 == 0 ? "a value" : "another value");
    }

    // A zone's texts in turn, each shown again once it has a picture.
    for (const char* text : {"Норма", "", "12.5", "Обрыв", "Норма", "12.5"}) {
        FPlain.ZoneText->setText(QString::fromUtf8(text));
        FCached.ZoneText->setText(QString::fromUtf8(text));
        ExpectSamePicture(text);
    }

    FPlain.OnWindow->selectAll();
    FCached.OnWindow->selectAll();
    ExpectSamePicture("with a selection");

    FPlain.Box->setTitle(QStringLiteral("Состояние централи"));
    FCached.Box->setTitle(QStringLiteral("Состояние централи"));
    ExpectSamePicture("retitled");

    // The frame of a box with no title starts higher.
    FPlain.Box->setTitle(QString());
    FCached.Box->setTitle(QString());
    ExpectSamePicture("untitled");
    FPlain.Box->setTitle(QStringLiteral("Состояние централи"));
    FCached.Box->setTitle(QStringLiteral("Состояние централи"));

    for (int turn = 0; turn < 2; ++turn) {
        FPlain.Checks[0]->setChecked(turn == 0);
        FCached.Checks[0]->setChecked(turn == 0);
        FPlain.Checks[1]->setChecked(true);
        FCached.Checks[1]->setChecked(true);
        ExpectSamePicture(turn == 0 ? "boxes checked" : "a box checked again");
    }

    FPlain.Checks[1]->setText(QStringLiteral("Отсутствует СИМ карта"));
    FCached.Checks[1]->setText(QStringLiteral("Отсутствует СИМ карта"));
    ExpectSamePicture("a box renamed");

    FPlain.Box->resize(241, 150);
    FCached.Box->resize(241, 150);
    ExpectSamePicture("resized");

    for (TWindow* window : {&FPlain, &FCached}) {
        QPalette palette = window->Window->palette();
        palette.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
        window->Window->setPalette(palette);
    }
    ExpectSamePicture("on another background");

    // A desktop theme gives the inactive window colours of its own: the pictures drawn
    // while the window was active are not the boxes' look once another window is.
    for (TWindow* window : {&FPlain, &FCached}) {
        QPalette palette = window->Window->palette();
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Text, QPalette::Button}) {
            palette.setColor(QPalette::Inactive, role, palette.color(role).darker(130));
        }
        window->Window->setPalette(palette);
    }
    ExpectSamePicture("with colours of its own when inactive");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ExpectSamePicture("inactive");
    FScreen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&FScreen));
    ExpectSamePicture("active again");

    FPlain.Box->setEnabled(false);
    FCached.Box->setEnabled(false);
    ExpectSamePicture("disabled");
}

// A picture stands for one look of a widget: a widget given another look (an alarm's
// colours, a faded text, another font, disabled) on its own, with no change around it,
// shows that look, and its first look again when it comes back, each with the pixels
// a plain widget has; every text is shown twice in each look, so that it has a picture.
TEST_F(DrawnOnce, EachLookOfAWidgetHasAPictureOfItsOwn) {
    struct TLookChange {
        const char* Name;
        std::function<void(QWidget*)> Apply;
    };
    const TLookChange changes[] = {
        {.Name = "alarm colours",
         .Apply =
             [](QWidget* Widget) {
                 QPalette palette = Widget->palette();
                 palette.setColor(QPalette::WindowText, Qt::red);
                 palette.setColor(QPalette::Text, Qt::red);
                 Widget->setPalette(palette);
             }},
        {.Name = "faded",
         .Apply =
             [](QWidget* Widget) {
                 QPalette palette = Widget->palette();
                 palette.setColor(QPalette::WindowText, Qt::gray);
                 palette.setColor(QPalette::Text, Qt::gray);
                 palette.setColor(QPalette::Light, Qt::lightGray);
                 Widget->setPalette(palette);
             }},
        {.Name = "bold",
         .Apply =
             [](QWidget* Widget) {
                 QFont font = Widget->font();
                 font.setBold(true);
                 Widget->setFont(font);
             }},
        {.Name = "disabled", .Apply = [](QWidget* Widget) { Widget->setEnabled(false); }},
    };
    const auto widgets = [](TWindow& Window) {
        return std::vector<QWidget*>{Window.ZoneText, Window.Edit, Window.Checks[0]};
    };
    const auto showTwice = [&](const char* When) {
        for (TWindow* window : {&FPlain, &FCached}) {
            window->ZoneText->setText(QStringLiteral("Норма"));
            window->Edit->setText(QStringLiteral("13.8"));
            window->Checks[0]->setChecked(true);
        }
        ExpectSamePicture(When);
        for (TWindow* window : {&FPlain, &FCached}) {
            window->ZoneText->setText(QStringLiteral("КЗ"));
            window->Edit->setText(QStringLiteral("-5"));
            window->Checks[0]->setChecked(false);
        }
        ExpectSamePicture(When);
    };
    for (const TLookChange& change : changes) {
        SCOPED_TRACE(change.Name);
        showTwice("first look");
        showTwice("first look with pictures");
        std::vector<std::tuple<QWidget*, QPalette, QFont>> first;
        for (TWindow* window : {&FPlain, &FCached}) {
            for (QWidget* widget : widgets(*window)) {
                first.emplace_back(widget, widget->palette(), widget->font());
            }
        }
        const auto takeOtherLook = [&] {
            for (const auto& [widget, palette, font] : first) {
                change.Apply(widget);
            }
        };
        const auto takeFirstLook = [&] {
            for (const auto& [widget, palette, font] : first) {
                widget->setPalette(palette);
                widget->setFont(font);
                widget->setEnabled(true);
            }
        };
        takeOtherLook();
        showTwice("other look");
        showTwice("other look with pictures");
        takeFirstLook();
        showTwice("first look again");
        takeOtherLook();
        showTwice("other look again");
        takeFirstLook();
    }
}

// A marked or stale item is drawn as the plain Qt widget given its look (TItemLooks: the
// palette, the font, the ground filled), on the screen and drawn whole; every look is shown
// twice, so that it is copied from its picture the second time, and a picture stands for its
// look alone: a look that comes back after others finds its own pixels again.
TEST_F(DrawnOnce, MarkedAndStaleItemsDrawWhatPlainWidgetsInTheirLookDraw) {
    using enum TItemMark;
    auto* cell = static_cast<TStaticText*>(FCached.ZoneText);
    cell->SetMarks({{QStringLiteral("Тревога"), Alarm},
                    {QStringLiteral("КЗ"), Fault},
                    {QStringLiteral("Обход"), Warning}});
    auto* box = static_cast<TCheckBox*>(FCached.Checks[0]);
    box->SetCheckedMark(Fault);
    auto* value = static_cast<TValueEdit*>(FCached.Edit);
    // The plain widgets' own looks, which each row's look is made from.
    const std::vector<std::pair<QWidget*, std::pair<QPalette, QFont>>> own = {
        {FPlain.ZoneText, {FPlain.ZoneText->palette(), FPlain.ZoneText->font()}},
        {FPlain.Checks[0], {FPlain.Checks[0]->palette(), FPlain.Checks[0]->font()}},
        {FPlain.Edit, {FPlain.Edit->palette(), FPlain.Edit->font()}},
    };
    const auto giveLook = [&](QWidget* Plain, TItemMark Mark, bool Stale) {
        for (const auto& [widget, look] : own) {
            if (widget == Plain) {
                Plain->setPalette(look.first);
                Plain->setFont(look.second);
            }
        }
        const TItemLooks::TLook look = TItemLooks::Of(*Plain, Mark, Stale);
        Plain->setPalette(look.Palette);
        Plain->setFont(look.Font);
        Plain->setAutoFillBackground(look.Ground);
    };
    const struct {
        const char* Name;
        const char* Text;
        TItemMark Mark;
        bool Checked;
        bool Stale;
    } rows[] = {
        {.Name = "alarm", .Text = "Тревога", .Mark = Alarm, .Checked = true, .Stale = false},
        {.Name = "fault", .Text = "КЗ", .Mark = Fault, .Checked = true, .Stale = false},
        {.Name = "warning", .Text = "Обход", .Mark = Warning, .Checked = false, .Stale = false},
        {.Name = "plain", .Text = "Норма", .Mark = Plain, .Checked = false, .Stale = false},
        {.Name = "stale alarm", .Text = "Тревога", .Mark = Alarm, .Checked = true, .Stale = true},
        {.Name = "stale plain", .Text = "Норма", .Mark = Plain, .Checked = false, .Stale = true},
        {.Name = "alarm again", .Text = "Тревога", .Mark = Alarm, .Checked = true, .Stale = false},
        {.Name = "plain again", .Text = "Норма", .Mark = Plain, .Checked = false, .Stale = false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        for (const char* when : {"first", "from its picture"}) {
            const QString text = QString::fromUtf8(row.Text);
            cell->setText(text);
            box->setChecked(row.Checked);
            value->setText(text);
            for (TStaleItem* item : std::initializer_list<TStaleItem*>{cell, box, value}) {
                item->SetStale(row.Stale);
            }
            FPlain.ZoneText->setText(text);
            FPlain.Checks[0]->setChecked(row.Checked);
            FPlain.Edit->setText(text);
            giveLook(FPlain.ZoneText, row.Mark, row.Stale);
            giveLook(FPlain.Checks[0], row.Checked ? Fault : Plain, row.Stale);
            giveLook(FPlain.Edit, Plain, row.Stale);
            EXPECT_EQ(cell->Mark(), row.Mark);
            EXPECT_EQ(box->Mark(), row.Checked ? Fault : Plain);
            ExpectSamePicture(when);
        }
    }
}

// A value box is drawn in one style, panel and text alike, however the application's
// style changes after the box took its own: as a plain edit box given the same style.
TEST_F(DrawnOnce, ValuesKeepOneStyleWhenTheApplicationChangesItsStyle) {
    // The boxes of the fixture have drawn themselves in the style they took. Put back for
    // the tests that follow in the same run.
    const QString was = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(was); });
    QApplication::setStyle(was == QLatin1String("windows") ? QStringLiteral("Fusion")
                                                           : QStringLiteral("Windows"));

    QWidget window;
    window.resize(200, 60);
    window.setAutoFillBackground(true);
    auto* plain = new QLineEdit(&window);
    plain->setStyle(TPanelStyle::Instance());
    auto* cached = new TValueEdit(&window);
    for (auto [edit, top] : {std::pair<QLineEdit*, int>{plain, 4}, {cached, 32}}) {
        edit->setReadOnly(true);
        // Neither drawn with the focus.
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setGeometry(8, top, 185, 21);
        edit->setText(QStringLiteral("Рабочий режим"));
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage drawn = window.grab().toImage();
    ExpectSame(drawn.copy(8, 32, 185, 21), drawn.copy(8, 4, 185, 21));
}

// A style that counts the group boxes it draws.
class TCountingStyle : public QProxyStyle {
public:
    TCountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawComplexControl(ComplexControl Control, const QStyleOptionComplex* Option,
                            QPainter* Painter, const QWidget* Widget) const override {
        GroupBoxes += Control == CC_GroupBox ? 1 : 0;
        QProxyStyle::drawComplexControl(Control, Option, Painter, Widget);
    }

    mutable int GroupBoxes = 0;
};

// A group box and the boxes drawn on its picture are drawn with one drawing of the group
// box, at the window's showing and when a value in it changes.
TEST(GroupBox, IsDrawnOnceForItselfAndTheBoxesInIt) {
    TCountingStyle style;
    QWidget window;
    window.resize(300, 120);
    auto* box = new TGroupBox(QStringLiteral("Состояние модема"), &window);
    box->setStyle(&style);
    box->setGeometry(16, 16, 273, 90);
    auto* value = new TValueEdit(box);
    value->setReadOnly(true);
    value->setGeometry(24, 28, 185, 21);
    value->setText(QStringLiteral("Рабочий режим"));
    auto* check = new TCheckBox(QStringLiteral("Нет сигнала GSM"), box);
    check->setGeometry(24, 60, 185, 17);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    EXPECT_EQ(style.GroupBoxes, 1) << "at the showing";
    value->setText(QStringLiteral("Ошибка"));
    check->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(style.GroupBoxes, 1) << "after a change inside";
}

// Each box paints every pixel of itself from its picture and tells Qt so, once the
// style has polished it too: Qt then neither repaints what lies beneath a box whose
// state changes nor draws it again in the same pass.
TEST_F(DrawnOnce, BoxesSayTheyPaintEveryPixel) {
    const std::pair<const char*, QWidget*> boxes[] = {
        {"group box", FCached.Box},      {"check box", FCached.Checks[0]},
        {"value", FCached.Edit},         {"value on the window", FCached.OnWindow},
        {"zone text", FCached.ZoneText},
    };
    for (const auto& [name, box] : boxes) {
        box->ensurePolished();
        EXPECT_TRUE(box->testAttribute(Qt::WA_OpaquePaintEvent)) << name;
    }
}

} // namespace
