#include "ErrorBoxes.h"
#include "MessageBox.h"
#include "TrendsApplication.h"

#include <QStringList>
#include <QTemporaryDir>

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
// only recorded, never waits for a click. What the window remembers goes to a configuration
// folder of the run's own, never the user's.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", configuration.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    TTrendsApplication application(argc, argv);
    SetMessageBoxPresenter([](const TMessageBoxRequest& Request) {
        if (!ExpectedBoxes.isEmpty() && ExpectedBoxes.front() == Request.Text) {
            ExpectedBoxes.removeFirst();
        } else {
            ADD_FAILURE() << "error box: " << Request.Text.toStdString();
        }
    });
    return RUN_ALL_TESTS();
}
