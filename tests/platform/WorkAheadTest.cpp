#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/WorkAhead.h"

namespace {

// What a worker made of a piece: its number, and whether the buffer it was
// given held the memory of a piece released before.
struct Made {
    size_t piece = 0;
    bool bufferReused = false;
    std::vector<int> buffer;
};

// Every piece is done once, by a worker or by the caller, and the caller
// meets them in order; refused pieces come back to the caller; no worker
// starts a piece more than `ahead` in front of the last one released; the
// buffers of released pieces serve later ones.
TEST(WorkAhead, PiecesAreDoneOnceInOrderWithinReach)
{
    for (unsigned workers : {1u, 3u, 7u}) {
        constexpr size_t kCount = 400;
        constexpr size_t kAhead = 4;
        std::atomic<size_t> released{1};
        std::atomic<bool> tooFar{false};
        std::atomic<int> reused{0};
        std::vector<std::atomic<int>> done(kCount);
        rt::WorkAhead<Made> work(kCount, workers, kAhead, [&](size_t k, Made& made) {
            if (k >= released.load() + kAhead)
                tooFar = true;
            done[k].fetch_add(1);
            made.bufferReused = made.buffer.capacity() >= 64;
            reused += made.bufferReused ? 1 : 0;
            made.buffer.assign(64, static_cast<int>(k));
            made.piece = k;
            return k % 7 != 3;
        });
        int byWorkers = 0;
        for (size_t k = 1; k < kCount; ++k) {
            // The first pieces are left to the workers, however busy the
            // machine: those past the reach of the first take released buffers.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (k <= 2 * kAhead && done[k].load() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (const Made* made = work.Take(k)) {
                ++byWorkers;
                ASSERT_EQ(made->piece, k);
                ASSERT_NE(k % 7, 3u);
                ASSERT_EQ(done[k].load(), 1);
            } else {
                // The caller's own piece: no worker started it, or one refused it.
                ASSERT_TRUE(done[k].load() == 0 || (done[k].load() == 1 && k % 7 == 3)) << k;
            }
            released = k + 1;
            work.Release(k);
        }
        EXPECT_GE(byWorkers, static_cast<int>(2 * kAhead - 2));
        EXPECT_FALSE(tooFar.load());
        EXPECT_GT(reused.load(), 0);
    }
}

// Once stopped, the workers finish what they are at and start nothing more:
// every later piece is the caller's.
TEST(WorkAhead, StoppedWorkersLeaveTheRestToTheCaller)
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
