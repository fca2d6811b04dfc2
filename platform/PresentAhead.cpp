#include "platform/PresentAhead.h"

#include <algorithm>

#include "platform/LargeBuffers.h"

namespace rt {

namespace {

// The helper goes down the buffer this many bytes at a time.
constexpr size_t kStep = 256 * 1024;
// A shorter buffer is made present by the caller, in one call.
constexpr size_t kLeastAside = 1024 * 1024;

} // namespace

PresentAhead::PresentAhead(char* data, size_t size) : size_(size)
{
    if (size < kLeastAside || SpareProcessors() == 0) {
        FaultInWhole(data, size);
        met_ = true;
        return;
    }
    progress_ = std::make_shared<Progress>();
    helper_ = HelperTask([progress = progress_, data, size] {
        // The claim is made before the caller's reach is read, and the caller
        // sets its reach before it reads the claim: of two that cross, at
        // least one sees the other (the helper stops, or the caller waits).
        for (size_t end = size; end > 0;) {
            const size_t begin = end > kStep ? end - kStep : 0;
            progress->claim.store(begin);
            if (progress->reach.load() > begin)
                break;
            MakePresent(data + begin, end - begin);
            end = begin;
        }
        progress->finished.store(true, std::memory_order_release);
        progress->finished.notify_all();
    });
}

void PresentAhead::Reach(size_t upto)
{
    if (met_)
        return;
    upto = std::min(upto, size_);
    if (upto > progress_->reach.load(std::memory_order_relaxed))
        progress_->reach.store(upto);
    if (progress_->claim.load() >= upto)
        return;
    // The helper is at the pieces below upto, or about to be: it stops after
    // the piece it is at.
    while (!progress_->finished.load(std::memory_order_acquire))
        progress_->finished.wait(false, std::memory_order_acquire);
    met_ = true;
}

} // namespace rt
