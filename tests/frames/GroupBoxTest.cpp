#include "GroupBox.h"

#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window holding one group box with an edit box in it, as the monitor has them.
struct TWindow {
    explicit TWindow(QGroupBox* Group) : Window(std::make_unique<QWidget>()), Box(Group) {
        Window->resize(320, 260);
        Box->setParent(Window.get());
        Box->setGeometry(16, 16, 273, 225);
        Edit = new QLineEdit(Box);
        Edit->setReadOnly(true);
        Edit->setGeometry(24, 28, 185, 21);
    }

    QImage Picture() const { return Window->grab().toImage(); }

    std::unique_ptr<QWidget> Window;
    QGroupBox* Box;
    QLineEdit* Edit = nullptr;
};

class GroupBox : public testing::Test {
protected:
    void ExpectSamePicture(const char* When) {
        SCOPED_TRACE(When);
        const QImage expected = FPlain.Picture();
        const QImage drawn = FCached.Picture();
        ASSERT_EQ(drawn.size(), expected.size());
        int different = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                different += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(different, 0);
    }

    TWindow FPlain{new QGroupBox(QStringLiteral("Состояние модема"))};
    TWindow FCached{new TGroupBox(QStringLiteral("Состояние модема"))};
};

// The picture the box keeps is the box as it draws itself: after every change that
// alters its look, and under texts that change within it.
TEST_F(GroupBox, DrawsWhatAPlainGroupBoxDraws) {
    ExpectSamePicture("at first");

    FPlain.Edit->setText(QStringLiteral("Рабочий режим"));
    FCached.Edit->setText(QStringLiteral("Рабочий режим"));
    ExpectSamePicture("with a text inside");

    FPlain.Box->setTitle(QStringLiteral("Состояние централи"));
    FCached.Box->setTitle(QStringLiteral("Состояние централи"));
    ExpectSamePicture("retitled");

    FPlain.Box->resize(241, 97);
    FCached.Box->resize(241, 97);
    ExpectSamePicture("resized");

    for (TWindow* window : {&FPlain, &FCached}) {
        QPalette palette = window->Window->palette();
        palette.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
        window->Window->setPalette(palette);
    }
    ExpectSamePicture("on another background");

    FPlain.Box->setEnabled(false);
    FCached.Box->setEnabled(false);
    ExpectSamePicture("disabled");
}

} // namespace
