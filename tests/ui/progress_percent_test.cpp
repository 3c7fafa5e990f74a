// The bar's percentage in unsigned 32-bit arithmetic, and the block it draws.
#include "loader/ui/progress_percent.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressPercent, PositionsOnTheDefaultRange) {
    struct Case {
        int32_t pos;
        uint32_t percent;
    };
    const Case cases[] = {
        {0, 0},           {1, 1},           {50, 50},          {99, 99},
        {100, 100},       {101, 100},       {42949672, 100},   // the last full one
        {42949673, 0},    // the product wraps: 4294967300 mod 2^32 = 4
        {42949700, 27},   {-1, 100},        {-42949572, 100},  // the last negative full one
        {-42949573, 99},  {-42949672, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ComputePercent(c.pos, 100, 0), c.percent) << c.pos;
}

TEST(ProgressPercent, RangeEnds) {
    EXPECT_EQ(ComputePercent(50, 0, 0), 0u);
    EXPECT_EQ(ComputePercent(50, 7, 7), 0u);
    EXPECT_EQ(ComputePercent(50, 0, 100), 50u);   // the distance, whichever end is larger
    EXPECT_EQ(ComputePercent(50, 200, 0), 25u);
    EXPECT_EQ(ComputePercent(60, 150, 50), 60u);  // the position is not offset by the lower end
    EXPECT_EQ(ComputePercent(1, INT32_MAX, INT32_MIN), 0u);
}

TEST(ProgressPercent, BlockWidth) {
    EXPECT_EQ(BarBlockWidth(200, 0), 0u);
    EXPECT_EQ(BarBlockWidth(200, 50), 100u);
    EXPECT_EQ(BarBlockWidth(200, 100), 200u);
    EXPECT_EQ(BarBlockWidth(199, 50), 99u);  // truncated
    EXPECT_EQ(BarBlockWidth(0, 100), 0u);
}

}  // namespace
