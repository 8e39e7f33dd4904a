// Memory that runs out where Qt calls into the program ends the program with one line and exit
// status 1: the failure is not handed to the application object, which would show it and let
// the program go on with too little memory to do so.

#include "FailureHandler.h"
#include "OutOfMemory.h"
#include "SerialTestApplication.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

TEST(OutOfMemoryAtTheBoundary, EndsTheProgramWhereOtherFailuresAreReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TOutOfMemory::Install("serial_tests");
            CatchAtQtBoundary([] { throw std::bad_alloc(); });
        },
        ::testing::ExitedWithCode(1), "^serial_tests: out of memory\n$");

    CatchAtQtBoundary([] { throw std::runtime_error("a failure of another kind"); });
    EXPECT_EQ(TSerialTestApplication::TakeReportedFailures(),
              QStringList{QStringLiteral("a failure of another kind")});
}
