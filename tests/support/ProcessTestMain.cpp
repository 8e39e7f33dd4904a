#include <QCoreApplication>

#include <gtest/gtest.h>

// The main of the tests that run the built programs: QProcess wants an application object.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
