#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ParallelFor.h"
#include "platform/Processors.h"

// The workers follow the processors the program may use: its CPU affinity
// (a quota can only lower it), one for each but one, at most seven, none on
// one or two; a cap set for a comparison holds until it is lifted.
TEST(Processors, WorkersFollowTheProcessorsTheProgramMayUse)
{
    cpu_set_t set;
    ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&set));
    const unsigned usable = rt::UsableProcessors();
    EXPECT_GE(usable, 1u);
    EXPECT_LE(usable, allowed);
    EXPECT_EQ(rt::SpareProcessors(), usable >= 3 ? std::min(usable - 1, 7u) : 0u);
    constexpr size_t kMB = 1024 * 1024;
    EXPECT_EQ(rt::WorkersFor(rt::kLongText - 1), 0u);
    EXPECT_EQ(rt::WorkersFor(64 * kMB), rt::SpareProcessors());

    rt::LimitWorkers(0);
    EXPECT_EQ(rt::SpareProcessors(), 0u);
    EXPECT_EQ(rt::WorkersFor(64 * kMB), 0u);
    EXPECT_EQ(rt::SegmentsFor(64 * kMB), 1u);
    rt::LimitWorkers(~0u);
    EXPECT_EQ(rt::SpareProcessors(), usable >= 3 ? std::min(usable - 1, 7u) : 0u);
}
