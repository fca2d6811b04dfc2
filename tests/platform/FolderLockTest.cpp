#include <cerrno>
#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "platform/FolderLock.h"
#include "support/FakeClock.h"
#include "support/HeldLock.h"
#include "support/TempDir.h"

// Two takes of a folder that another holder keeps locked, each allowed ten
// seconds: apart they wait twice; under one OneLockWait (also one inside
// another) they wait once together, and the second only asks.
TEST(FolderLock, TakesUnderOneLockWaitWaitOnceTogether)
{
    using std::chrono::milliseconds;
    struct Case {
        const char* what;
        int shares;
        int waited; // milliseconds of the test clock
    } cases[] = {
        {"apart", 0, 20000},
        {"under one", 1, 10000},
        {"under one inside another", 2, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        HeldLock other(folder.path());
        FakeClock clock;
        std::optional<rt::OneLockWait> outer, inner;
        if (c.shares >= 1) outer.emplace();
        if (c.shares >= 2) inner.emplace();
        EXPECT_EQ(rt::OneLockWait::Active(), c.shares > 0);
        for (int take = 0; take < 2; ++take) {
            rt::FolderLock lock(folder.path());
            int busy = 0;
            EXPECT_EQ(lock.Take(milliseconds(10000), [&] { ++busy; }), EWOULDBLOCK);
            EXPECT_EQ(busy, 1);
        }
        EXPECT_GE(clock.Slept(), c.waited);
        EXPECT_LE(clock.Slept(), c.waited + 20);
        inner.reset();
        outer.reset();
        EXPECT_FALSE(rt::OneLockWait::Active());
    }
}
