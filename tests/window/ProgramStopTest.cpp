// A stop while a message box is up before the window's event loop runs, as at start-up.

#include "ProgramStop.h"
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 5000;

const TMessageBoxRequest Failure = {QStringLiteral("Rxp4417-monitor"),
                                    QStringLiteral("Start-up failure."), QMessageBox::Critical};

} // namespace

TEST(ProgramStop, EndsTheBoxThatIsUpAndShowsNoOtherUntilItGoes) {
    int shown = 0;
    {
        TProgramStop stop;
        SetMessageBoxPresenter({}); // the real box, with its own event loop
        QTimer::singleShot(0, [&] { stop.Request(); });
        // Should the box stay, the test ends it itself.
        bool endedByTheTest = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(window)) {
                    endedByTheTest = true;
                    box->done(QMessageBox::Cancel);
                }
            }
        });
        guard.start(WaitMs);
        ShowMessageBox(Failure);
        EXPECT_FALSE(endedByTheTest) << "the box stayed after the stop";

        SetMessageBoxPresenter([&](const TMessageBoxRequest&) { ++shown; });
        ShowMessageBox(Failure);
        EXPECT_EQ(shown, 0) << "no box after the stop";
    }
    ShowMessageBox(Failure);
    EXPECT_EQ(shown, 1) << "boxes again once the stop has gone";
    SetMessageBoxPresenter({});
    // The stop asked every event loop to end; the application's own starts afresh.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
