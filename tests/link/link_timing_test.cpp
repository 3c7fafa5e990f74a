#include "loader/link/link_timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LinkWait, GrowsBy30SecondsUpTo600AndStaysThere) {
    std::vector<int32_t> waits;
    int32_t w = 0;
    for (int i = 0; i < 25; ++i) waits.push_back(w = NextLinkWait(w));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(waits[i], 30 * (i + 1)) << "failure " << i + 1;
    for (int i = 20; i < 25; ++i) EXPECT_EQ(waits[i], 600) << "failure " << i + 1;
}

TEST(LinkWait, CounterGoesOnFromWhereItStands) {
    // Two failed resolves, then a failed connect: the third wait is 90 s.
    EXPECT_EQ(NextLinkWait(NextLinkWait(NextLinkWait(0))), 90);
    EXPECT_EQ(NextLinkWait(570), 600);
    EXPECT_EQ(NextLinkWait(600), 600);
}

struct TickCase {
    uint32_t last;
    uint32_t now;
    bool due;
};

TEST(ReconnectRule, MoreThan5000MsCountsAcrossTheWrap) {
    const TickCase cases[] = {
        {1000, 1000, false},
        {1000, 6000, false},  // exactly 5000 ms
        {1000, 6001, true},   // 5001 ms
        {0, 4999, false},
        {0xFFFFFFFFu - 295, 4000, false},  // 296 ms before the wrap, 4000 ms after: 4296 ms
        {0xFFFFFFFFu - 295, 4704, false},  // 5000 ms across the wrap
        {0xFFFFFFFFu - 295, 4705, true},   // 5001 ms across the wrap
        {0xFFFFFFFFu, 4999, false},
        {0xFFFFFFFFu, 5000, true},
        {5000, 4000, true},  // a tick source that went back reads as a long time
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReconnectDue(c.now, c.last), c.due) << "last " << c.last << " now " << c.now;
}

}  // namespace
