// Run under ThreadSanitizer with the project's suppressions (tests/tsan.supp)
// by the tests beside it; each case names what it does:
//   race     our code writes one value on the calling thread and on a worker
//            of the pool with nothing between them: a report is due;
//   handoffs two tasks handed over in turn, the calling thread writing a
//            value between the two hand-offs that the first task writes as
//            well: the first hand-off does not cover that write, though the
//            task runs only after the second, so a report is due (a hand-off
//            told on one address for every task would hide it);
//   handoff  values handed to workers of the pool in each way the program
//            hands work over, and taken back: no report is due.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>
#include <vector>

#include <QThreadPool>

#include <thread>

#include "platform/ParallelFor.h"
#include "platform/WorkAhead.h"
#include "platform/WorkerPool.h"

namespace {

// Kept out of line, so that the report names our own frames.
[[gnu::noinline]] void WriteInOurCode(int* value, int what) { *value = what; }

int Race()
{
    auto* value = new int(0);
    std::atomic<bool> ran{false};
    rt::WorkerTask task([&] {
        WriteInOurCode(value, 1);
        ran.store(true);
    });
    WriteInOurCode(value, 2);
    task.Wait();
    delete value;
    return ran.load() ? 0 : 3;
}

int Handoffs()
{
    // One worker, held by a task of its own until the second hand-off is
    // made: the first task waits in the queue behind it. The hold is a
    // relaxed flag, which orders nothing for ThreadSanitizer.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    std::atomic<bool> secondHandedOver{false};
    rt::QueueOnWorker([&] {
        while (!secondHandedOver.load(std::memory_order_relaxed))
            std::this_thread::yield();
    });
    auto* value = new int(0);
    std::mutex lock;
    std::condition_variable told;
    bool done = false;
    rt::QueueOnWorker([&] {
        WriteInOurCode(value, 1);
        const std::lock_guard<std::mutex> held(lock);
        done = true;
        told.notify_all();
    });
    WriteInOurCode(value, 2);
    rt::QueueOnWorker([] {});
    secondHandedOver.store(true, std::memory_order_relaxed);
    {
        std::unique_lock<std::mutex> held(lock);
        told.wait(held, [&] { return done; });
    }
    delete value;
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

int Handoff()
{
    std::vector<int> values(4096);
    std::iota(values.begin(), values.end(), 0);
    // A task its owner waits for.
    {
        rt::WorkerTask task([&] {
            for (int& v : values)
                v += 1;
        });
    }
    // A parallel loop, its parts on the caller and on workers.
    rt::ParallelFor(values.size() / 64, 3, [&](size_t k) {
        for (size_t i = k * 64; i < (k + 1) * 64; ++i)
            values[i] *= 2;
    });
    // Pieces made ahead on workers and taken in order by the caller.
    {
        rt::WorkAhead<std::vector<int>> ahead(16, 3, 4, [&](size_t k, std::vector<int>& made) {
            made.assign(values.begin() + static_cast<long>(k * 256), values.begin() + static_cast<long>((k + 1) * 256));
            return true;
        });
        for (size_t k = 0; k < 16; ++k) {
            if (const std::vector<int>* made = ahead.Take(k))
                std::copy(made->begin(), made->end(), values.begin() + static_cast<long>(k * 256));
            ahead.Release(k);
        }
    }
    // A queued task nothing waits on to start.
    std::mutex lock;
    std::condition_variable told;
    bool done = false;
    rt::QueueOnWorker([&] {
        values[0] = -1;
        const std::lock_guard<std::mutex> held(lock);
        done = true;
        told.notify_all();
    });
    {
        std::unique_lock<std::mutex> held(lock);
        told.wait(held, [&] { return done; });
    }
    const long sum = std::accumulate(values.begin(), values.end(), 0L);
    std::printf("%ld\n", sum);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* which = argc > 1 ? argv[1] : "";
    if (std::strcmp(which, "race") == 0)
        return Race();
    if (std::strcmp(which, "handoffs") == 0)
        return Handoffs();
    if (std::strcmp(which, "handoff") == 0)
        return Handoff();
    std::fprintf(stderr, "usage: %s race|handoffs|handoff\n", argv[0]);
    return 2;
}
