#include <QCoreApplication>

#include <gtest/gtest.h>

#include <mosquitto.h>

// QProcess and the TCP servers of the tests want an application object; the subscribers want
// the client library started.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    mosquitto_lib_init();
    const int result = RUN_ALL_TESTS();
    mosquitto_lib_cleanup();
    return result;
}
