#pragma once
// A large buffer filled from its front, its pages made present by a helper
// thread from its back (as MakePresent makes them: in a virtual machine the
// first touch of each fresh page costs several microseconds, which the helper
// then pays instead of the thread that fills it). The two never touch one
// page: before it writes, the filling thread tells how far it is about to
// write (Reach); the helper stops before any page below there, and when the
// two meet, the filling thread waits for the piece the helper is at. A short
// buffer, or one on a machine without a spare processor, is made present at
// once by the caller (FaultInWhole).
#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/WorkAhead.h"

namespace rt {

class PresentAhead {
public:
    // The first size bytes from data are made present; they must stay
    // mapped until Finish returns.
    PresentAhead(char* data, size_t size);
    ~PresentAhead() { Finish(); }
    PresentAhead(const PresentAhead&) = delete;
    PresentAhead& operator=(const PresentAhead&) = delete;

    // The caller is about to write below upto (from the buffer's start); a
    // reach past the buffer's end is as Finish.
    void Reach(size_t upto);
    // The helper touches the buffer no more: before the buffer moves or
    // goes, or the caller writes anywhere without Reach.
    void Finish() { Reach(size_); }

private:
    // Shared with the helper's task, which may start after its owner has gone
    // (and then touches nothing).
    struct Progress {
        std::atomic<size_t> reach{0};          // the caller writes below here
        std::atomic<size_t> claim{kNone};      // the helper is at or about to be at here and above
        std::atomic<bool> finished{false};     // the helper touches nothing more
        static constexpr size_t kNone = ~size_t{0};
    };

    const size_t size_;
    bool met_ = false; // the helper has finished, or there is none
    std::shared_ptr<Progress> progress_;
    HelperTask helper_;
};

} // namespace rt
