#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no widgets, and test discovery runs without the offscreen
    // platform that the tests themselves get.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication Application(argc, argv);
    return RUN_ALL_TESTS();
}
