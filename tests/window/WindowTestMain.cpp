#include "WindowTestApplication.h"

#include <gtest/gtest.h>

// The window's tests run inside the monitor's own application object, so that failures
// reach its error box as they do in the program.
int main(int argc, char* argv[]) {
    // Never a real display: the tests (and CTest's listing of them) run anywhere.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    TWindowTestApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
