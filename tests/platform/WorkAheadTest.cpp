#include <sched.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/WorkAhead.h"

namespace {

// What a helper made of a piece: its number, and whether the room it was
// given held the memory of a piece released before.
struct Made {
    size_t piece = 0;
    bool roomReused = false;
    std::vector<int> room;
};

// Every piece is done once, by a helper or by the caller, and the caller
// meets them in order; refused pieces come back to the caller; no helper
// starts a piece more than `ahead` in front of the last one released; the
// rooms of released pieces serve later ones.
TEST(WorkAhead, PiecesAreDoneOnceInOrderWithinReach)
{
    for (unsigned helpers : {1u, 3u, 7u}) {
        constexpr size_t kCount = 400;
        constexpr size_t kAhead = 4;
        std::atomic<size_t> released{1};
        std::atomic<bool> tooFar{false};
        std::atomic<int> reused{0};
        std::vector<std::atomic<int>> done(kCount);
        rt::WorkAhead<Made> work(kCount, helpers, kAhead, [&](size_t k, Made& made) {
            if (k >= released.load() + kAhead)
                tooFar = true;
            done[k].fetch_add(1);
            made.roomReused = made.room.capacity() >= 64;
            reused += made.roomReused ? 1 : 0;
            made.room.assign(64, static_cast<int>(k));
            made.piece = k;
            return k % 7 != 3;
        });
        int helped = 0;
        for (size_t k = 1; k < kCount; ++k) {
            // The first pieces are left to the helpers, however busy the
            // machine: those past the reach of the first take released rooms.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (k <= 2 * kAhead && done[k].load() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (const Made* made = work.Take(k)) {
                ++helped;
                ASSERT_EQ(made->piece, k);
                ASSERT_NE(k % 7, 3u);
                ASSERT_EQ(done[k].load(), 1);
            } else {
                // The caller's own piece: no helper started it, or one refused it.
                ASSERT_TRUE(done[k].load() == 0 || (done[k].load() == 1 && k % 7 == 3)) << k;
            }
            released = k + 1;
            work.Release(k);
        }
        EXPECT_GE(helped, static_cast<int>(2 * kAhead - 2));
        EXPECT_FALSE(tooFar.load());
        EXPECT_GT(reused.load(), 0);
    }
}

// Once stopped, the helpers finish what they are at and start nothing more:
// every later piece is the caller's.
TEST(WorkAhead, StoppedHelpersLeaveTheRestToTheCaller)
{
    std::atomic<int> started{0};
    rt::WorkAhead<Made> work(100, 3, 6, [&](size_t k, Made& made) {
        ++started;
        made.piece = k;
        return true;
    });
    int own = 0;
    for (size_t k = 1; k < 10; ++k) {
        if (!work.Take(k))
            ++own;
        work.Release(k);
    }
    work.Stop();
    const int after = started.load();
    for (size_t k = 10; k < 100; ++k) {
        if (!work.Take(k))
            ++own;
        work.Release(k);
    }
    EXPECT_EQ(started.load(), after);
    EXPECT_EQ(own + after, 99);
}

} // namespace

namespace {

// A long text searched in pieces on worker threads finds what one search
// finds: at the start, astride the pieces' seams, at the end, the first of
// several, or nothing.
TEST(WorkAhead, FindInLongTextFindsTheFirstPlace)
{
    std::string text(9 * 1024 * 1024 + 5, 'a');
    const std::string what = "xyzzy";
    const size_t piece = 2 * 1024 * 1024;
    const struct {
        std::vector<size_t> at;
    } cases[] = {{{}}, {{0}}, {{piece - 2}}, {{piece - 5, 3 * piece - 1}}, {{text.size() - what.size()}},
                 {{4 * piece + 7, 2 * piece + 1}}};
    for (const auto& c : cases) {
        std::string t = text;
        for (size_t at : c.at)
            t.replace(at, what.size(), what);
        for (unsigned helpers : {0u, 1u, 4u}) {
            EXPECT_EQ(rt::FindInLongText(t, what, helpers), t.find(what)) << helpers;
            EXPECT_EQ(rt::FindInLongText(t, "z", helpers), t.find('z')) << helpers;
        }
    }
    EXPECT_EQ(rt::FindInLongText(text, "", 3), 0u);
}

} // namespace

// Work side by side is done once for every k; work that throws leaves its k
// and the others are still done, and the caller is told.
TEST(WorkAhead, EachSideBySideDoesEveryPieceOnce)
{
    std::vector<std::atomic<int>> done(200);
    rt::EachSideBySide(done.size(), 3, [&](size_t k) { ++done[k]; });
    for (size_t k = 0; k < done.size(); ++k)
        ASSERT_EQ(done[k].load(), 1) << k;

    std::vector<std::atomic<int>> caught(200);
    EXPECT_FALSE(rt::EachSideBySideCaught(caught.size(), 3, [&](size_t k) {
        if (k % 50 == 7)
            throw std::runtime_error("a piece fails");
        ++caught[k];
    }));
    for (size_t k = 0; k < caught.size(); ++k)
        ASSERT_EQ(caught[k].load(), k % 50 == 7 ? 0 : 1) << k;
    EXPECT_TRUE(rt::EachSideBySideCaught(4, 3, [](size_t) {}));
}

// The workers follow the processors the program may use: its CPU affinity
// (a quota can only lower it), one for each but one, at most seven, none on
// one or two; a cap set for a comparison holds until it is lifted.
TEST(WorkAhead, WorkersFollowTheProcessorsTheProgramMayUse)
{
    cpu_set_t set;
    ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&set));
    const unsigned usable = rt::UsableProcessors();
    EXPECT_GE(usable, 1u);
    EXPECT_LE(usable, allowed);
    EXPECT_EQ(rt::SpareProcessors(), usable >= 3 ? std::min(usable - 1, 7u) : 0u);
    constexpr size_t kMB = 1024 * 1024;
    EXPECT_EQ(rt::HelpersFor(rt::kLongText - 1), 0u);
    EXPECT_EQ(rt::HelpersFor(64 * kMB), rt::SpareProcessors());

    rt::LimitSpareProcessors(0);
    EXPECT_EQ(rt::SpareProcessors(), 0u);
    EXPECT_EQ(rt::HelpersFor(64 * kMB), 0u);
    EXPECT_EQ(rt::SegmentsFor(64 * kMB), 1u);
    rt::LimitSpareProcessors(~0u);
    EXPECT_EQ(rt::SpareProcessors(), usable >= 3 ? std::min(usable - 1, 7u) : 0u);
}
