/*
 * Sizes a text's job from its byte count and runs its parts. ParallelFor lets a WorkAhead offer
 * every index to the pool while the calling thread walks all indices in order, doing itself each
 * one Take does not answer true for.
 */
#include "platform/ParallelFor.h"

#include <algorithm>
#include <atomic>

#include "platform/Processors.h"
#include "platform/WorkAhead.h"

namespace rt {

unsigned WorkersFor(size_t bytes)
{
    constexpr size_t kBytesPerWorker = 4 * 1024 * 1024;
    if (bytes < kLongText)
        return 0;
    // A 20 MiB text gives 20 / 4 = 5 workers, fewer when SpareProcessors is lower; SegmentsWith(5)
    // is then 4 * 6 = 24.
    return static_cast<unsigned>(std::min<size_t>(SpareProcessors(), bytes / kBytesPerWorker));
}

size_t SegmentsWith(unsigned workers) { return workers > 0 ? 4 * (size_t{workers} + 1) : 1; }

size_t SegmentsFor(size_t bytes) { return SegmentsWith(WorkersFor(bytes)); }

void ParallelFor(size_t count, unsigned workers, const std::function<void(size_t k)>& work)
{
    WorkAhead<bool> parallel(count, workers, count, [&](size_t k, bool&) {
        work(k);
        return true;
    });
    for (size_t k = 0; k < count; ++k) {
        if (!parallel.Take(k))
            work(k);
        parallel.Release(k);
    }
}

bool ParallelForCaught(size_t count, unsigned workers, const std::function<void(size_t k)>& work)
{
    // Atomic because work may throw on several threads at once.
    std::atomic<bool> thrown{false};
    ParallelFor(count, workers, [&](size_t k) {
        try {
            work(k);
        } catch (...) {
            thrown.store(true);
        }
    });
    return !thrown.load();
}

} // namespace rt
