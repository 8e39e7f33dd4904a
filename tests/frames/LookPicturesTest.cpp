#include "LookPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The looks a widget has shown without a picture: a look shown again is told so while it is
// among the MaxSeen shown last; with no room for any, none is ever shown before.
TEST(LookPictures, ALookIsShownBeforeWhileAmongTheLastSeen) {
    const struct {
        const char* Name;
        qsizetype MaxSeen;
        std::vector<int> Shown;
        std::vector<bool> Before;
    } rows[] = {
        {.Name = "no room: nothing is remembered",
         .MaxSeen = 0,
         .Shown = {1, 1, 2, 1},
         .Before = {false, false, false, false}},
        {.Name = "shown again within the limit",
         .MaxSeen = 2,
         .Shown = {1, 2, 1, 2},
         .Before = {false, false, true, true}},
        {.Name = "the one shown longest ago goes past the limit",
         .MaxSeen = 2,
         .Shown = {1, 2, 3, 1, 3},
         .Before = {false, false, false, false, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TLookPictures<int> pictures(1, row.MaxSeen);
        std::vector<bool> before;
        for (const int look : row.Shown) {
            before.push_back(pictures.ShownBefore(look));
        }
        EXPECT_EQ(before, row.Before);
        EXPECT_EQ(pictures.Count(), 0);
    }
}

} // namespace
