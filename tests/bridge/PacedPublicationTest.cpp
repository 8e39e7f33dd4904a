// The pace of the state's and the line's health's publications, on the event loop.

#include "PacedPublication.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(PacedPublication, ALoneChangeGoesOutAtOnceABurstOnceAtTheEndOfTheInterval) {
    int published = 0;
    bool broker = true;
    TPacedPublication pace(200ms, [&] {
        if (broker) {
            ++published;
        }
        return broker;
    });
    pace.Changed();
    EXPECT_EQ(published, 1) << "after a quiet interval, at once";
    pace.Changed();
    pace.Changed();
    pace.Changed();
    EXPECT_EQ(published, 1) << "within the interval: held";
    ASSERT_TRUE(QTest::qWaitFor([&] { return published == 2; }, 5000)) << "the burst, once";
    EXPECT_FALSE(QTest::qWaitFor([&] { return published > 2; }, 400))
        << "nothing more without a change";

    // The broker away: nothing goes out, and the next change tries again at once.
    broker = false;
    pace.Changed();
    broker = true;
    pace.Changed();
    EXPECT_EQ(published, 3);

    // Now() goes out whatever the interval, and a publication due is forgotten.
    pace.Changed();
    pace.Now();
    EXPECT_EQ(published, 4);
    EXPECT_FALSE(QTest::qWaitFor([&] { return published > 4; }, 400));
}

} // namespace
