#include "BackOff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Draws the given numbers in turn, the last one for ever after.
TBackOff::TRandom Scripted(std::vector<double> Numbers) {
    return [Numbers, next = std::size_t{0}]() mutable {
        const double number = Numbers[std::min(next, Numbers.size() - 1)];
        ++next;
        return number;
    };
}

std::vector<double> Delays(TBackOff& BackOff, int Count) {
    std::vector<double> delays;
    for (int attempt = 0; attempt < Count; ++attempt) {
        delays.push_back(BackOff.Next());
    }
    return delays;
}

} // namespace

TEST(BackOff, DoublesFromTheFirstDelayToTheCeilingAndStartsAgainAfterAReset) {
    TBackOff backOff({.FirstS = 0.25, .LastS = 2, .Spread = 0}, Scripted({0.5}));
    EXPECT_EQ(Delays(backOff, 6), (std::vector<double>{0.25, 0.5, 1, 2, 2, 2}));
    backOff.Reset();
    EXPECT_EQ(Delays(backOff, 2), (std::vector<double>{0.25, 0.5}));
}

TEST(BackOff, SpreadsEachDelayAboutItsValue) {
    // The least, the middle and the greatest random number: 0.8, 1 and 1.2 times the delay;
    // the ceiling is spread too.
    TBackOff backOff({.FirstS = 0.5, .LastS = 15, .Spread = 0.2}, Scripted({0, 0.5, 1, 0, 1}));
    const std::vector<double> delays = Delays(backOff, 7);
    const std::vector<double> expected = {0.4, 1.0, 2.4, 3.2, 9.6, 18, 18};
    ASSERT_EQ(delays.size(), expected.size());
    for (std::size_t index = 0; index < delays.size(); ++index) {
        EXPECT_DOUBLE_EQ(delays[index], expected[index]) << "attempt " << index;
    }
}

TEST(BackOff, TheSystemsRandomNumbersStayWithinTheSpread) {
    TBackOff backOff({.FirstS = 1, .LastS = 1, .Spread = 0.2});
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const double delay = backOff.Next();
        ASSERT_GE(delay, 0.8);
        ASSERT_LE(delay, 1.2);
    }
}
