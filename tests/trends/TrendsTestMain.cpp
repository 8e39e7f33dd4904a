#include "Application.h"
#include "ErrorBoxes.h"
#include "MessageBox.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList ExpectedBoxes;

} // namespace

void ExpectErrorBox(const QString& Text) {
    ExpectedBoxes.append(Text);
}

bool ExpectedErrorBoxesShown() {
    return ExpectedBoxes.isEmpty();
}

// The trends window's tests run inside the program's application object; an error box is
// only recorded, never waits for a click.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    SetMessageBoxPresenter([](const TMessageBoxRequest& Request) {
        if (!ExpectedBoxes.isEmpty() && ExpectedBoxes.front() == Request.Text) {
            ExpectedBoxes.removeFirst();
        } else {
            ADD_FAILURE() << "error box: " << Request.Text.toStdString();
        }
    });
    return RUN_ALL_TESTS();
}
