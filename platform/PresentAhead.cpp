#include "platform/PresentAhead.h"

#include <algorithm>

#include "platform/LargeBuffers.h"
#include "platform/WorkAhead.h"

namespace rt {

namespace {

// A helper takes this many bytes at a time, from the back down.
constexpr size_t kStep = 256 * 1024;
// A shorter buffer is made present by the caller, in one call; a longer one
// takes a helper for each of these (at most SpareProcessors): each makes
// pages present at its own pace, which in a virtual machine is slow.
constexpr size_t kLeastAside = 1024 * 1024;

} // namespace

PresentAhead::PresentAhead(char* data, size_t size) : size_(size)
{
    const unsigned helpers = static_cast<unsigned>(std::min<size_t>(SpareProcessors(), size / kLeastAside));
    if (helpers == 0) {
        FaultInWhole(data, size);
        met_ = true;
        return;
    }
    progress_ = std::make_shared<Progress>(size);
    auto task = [progress = progress_, data] {
        // A piece is taken before the caller's reach is read, and the caller
        // sets its reach before it reads how far the pieces are taken: of two
        // that cross, at least one sees the other (the helper stops, or the
        // caller waits).
        size_t end = progress->next.load();
        for (;;) {
            if (end == 0)
                break;
            const size_t begin = end > kStep ? end - kStep : 0;
            if (!progress->next.compare_exchange_weak(end, begin))
                continue; // another helper took it: end is now where the pieces are taken to
            if (progress->reach.load() > begin)
                break;
            MakePresent(data + begin, end - begin);
            end = progress->next.load();
        }
        if (progress->running.fetch_sub(1) == 1)
            progress->running.notify_all();
    };
    for (unsigned h = 0; h < helpers; ++h) {
        progress_->running.fetch_add(1);
        if (!RunOnHelper(task)) {
            progress_->running.fetch_sub(1); // no helper to be had: the caller's faults make the rest
            break;
        }
    }
}

void PresentAhead::Reach(size_t upto)
{
    if (met_)
        return;
    upto = std::min(upto, size_);
    if (upto > progress_->reach.load(std::memory_order_relaxed))
        progress_->reach.store(upto);
    if (progress_->next.load() >= upto)
        return;
    // The helpers are at pieces below upto, or about to be: each stops after
    // the piece it is at.
    for (unsigned running; (running = progress_->running.load()) != 0;)
        progress_->running.wait(running);
    met_ = true;
}

} // namespace rt
