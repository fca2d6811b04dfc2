#pragma once
// A large buffer filled from its front, its pages made present by helper
// threads from its back (as MakePresent makes them: in a virtual machine the
// first touch of each fresh page costs several microseconds, which the
// helpers then pay instead of the thread that fills it). They never touch a
// page the filling thread writes: before it writes, that thread tells how far
// it is about to write (Reach); the helpers take no piece below there, and
// when the two meet, the filling thread waits for the pieces the helpers are
// at. A short buffer, or one on a machine without a spare processor, is made
// present at once by the caller (FaultInWhole).
#include <atomic>
#include <cstddef>
#include <memory>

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
    // The helpers touch the buffer no more: before the buffer moves or
    // goes, or the caller writes anywhere without Reach.
    void Finish() { Reach(size_); }

private:
    // Shared with the helpers' tasks, which may start after their owner has
    // gone (and then touch nothing).
    struct Progress {
        explicit Progress(size_t size) : next(size) {}
        std::atomic<size_t> reach{0};      // the caller writes below here
        std::atomic<size_t> next;          // every piece from here up is taken by a helper
        std::atomic<unsigned> running{0};  // helpers' tasks not yet over (or not yet begun)
    };

    const size_t size_;
    bool met_ = false; // the helpers have finished, or there are none
    std::shared_ptr<Progress> progress_;
};

} // namespace rt
