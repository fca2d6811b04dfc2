#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/ParallelFor.h"

// Work in parallel is done once for every k; work that throws leaves its k
// and the others are still done, and the caller is told.
TEST(ParallelFor, DoesEveryPieceOnce)
{
    std::vector<std::atomic<int>> done(200);
    rt::ParallelFor(done.size(), 3, [&](size_t k) { ++done[k]; });
    for (size_t k = 0; k < done.size(); ++k)
        ASSERT_EQ(done[k].load(), 1) << k;

    std::vector<std::atomic<int>> caught(200);
    EXPECT_FALSE(rt::ParallelForCaught(caught.size(), 3, [&](size_t k) {
        if (k % 50 == 7)
            throw std::runtime_error("a piece fails");
        ++caught[k];
    }));
    for (size_t k = 0; k < caught.size(); ++k)
        ASSERT_EQ(caught[k].load(), k % 50 == 7 ? 0 : 1) << k;
    EXPECT_TRUE(rt::ParallelForCaught(4, 3, [](size_t) {}));
}
