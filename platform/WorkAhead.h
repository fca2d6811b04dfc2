#pragma once
// A long job cut into numbered pieces that must be finished in order on the
// calling thread, while helper threads do later pieces ahead of it. The
// caller goes through the pieces one by one: Take gives a piece's result once
// a helper has made it (waiting while one is at it), or claims the piece for
// the caller to do itself when no helper has started it. Piece 0 is always
// the caller's. Helpers stay at most `ahead` pieces in front of the caller,
// and the result of a piece the caller has released serves as the room of a
// later one, so the job holds a few pieces' results at a time. Helpers that
// wait at that reach are woken at every ahead / 2 releases, not at each one:
// a wake costs the caller a system call (in a virtual machine many
// microseconds), and a long text's hundreds of pieces kept the caller, who
// also writes the results back, busy waking helpers that found nothing to do.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// The helper threads a job may start beside the calling thread: one for
// each processor but one, at most seven; none on one or two processors,
// where a helper would only take turns with the caller.
unsigned SpareProcessors();

// Texts from this long are worth helpers: on a shorter one a job is over
// soon anyway, and the helpers' fresh rooms cost more processor time than
// they save.
constexpr size_t kLongText = 8 * 1024 * 1024;

// The helpers a job over a text of this many bytes takes: none below
// kLongText, then one for every 4 MB (each holds rooms of its own while the
// text is held whole), at most SpareProcessors.
unsigned HelpersFor(size_t bytes);

// The segments a job is cut into when this many helpers take part beside
// the caller: four for each thread (the segments are of unequal work), or
// one without a helper.
size_t SegmentsWith(unsigned helpers);
// The segments a text of this many bytes is done in side by side, when its
// work can be cut: SegmentsWith(HelpersFor(bytes)).
size_t SegmentsFor(size_t bytes);

// Runs task on one of the program's helper threads: threads are started as
// tasks come (at most SpareProcessors of them) and then wait for the next
// task for as long as the program runs, since starting a thread costs more
// than many a task. False when no helper thread can be had (the task is not
// run); a task given from a helper thread is never run, so that no helper
// waits for a task queued behind itself.
bool RunOnHelper(std::function<void()> task);

// The start-up's own threads on one processor. While a program starts, its
// main thread waits on the window system's reader thread (and on the session
// bus's) at every round trip; on different processors each such handoff
// wakes an idle processor, which in a virtual machine costs far more than
// the work handed over. KeepStartOnOneProcessor, called in main before any
// thread starts, keeps the main thread on the processor it runs on, and with
// it every thread it starts (they inherit its processors) but the helper
// threads, which take every other processor the program may use (all of them
// when it may use only two). A thread of its own that works beside the
// start calls KeepOffTheStartProcessor first to take the helpers'
// processors as well. EndStartOnOneProcessor gives all of the program's
// threads every processor the program may use; a second call does nothing.
void KeepStartOnOneProcessor();
void KeepOffTheStartProcessor();
void EndStartOnOneProcessor();

// One task on a helper thread (RunOnHelper) that its owner waits for: Wait,
// or the owner's end. When no helper can be had the task is not run.
class HelperTask {
public:
    HelperTask() = default;
    explicit HelperTask(std::function<void()> task);
    HelperTask(HelperTask&&) = default;
    HelperTask& operator=(HelperTask&& other) noexcept
    {
        Wait();
        done_ = std::move(other.done_);
        return *this;
    }
    ~HelperTask() { Wait(); }
    // Returns once the task has ended (at once when it never started).
    void Wait();

private:
    // Held by the task too: the task's last touch may come after its owner
    // has seen it end and gone.
    std::shared_ptr<std::atomic<bool>> done_;
};

// The first place of what in text, as text.find(what) gives it (npos when
// there is none). A long text (kLongText) is searched in pieces, the later
// ones by helper threads, which stop once an earlier piece has it; a match
// close to the text's start is found before any helper starts.
size_t FindInLongText(std::string_view text, std::string_view what, unsigned helpers = SpareProcessors());

// The same for any search: search(piece) gives the first place in the piece
// where a match of matchSize bytes starts, npos when none; it is given each
// piece with the matchSize - 1 bytes that follow it. It must not throw.
size_t FirstInLongText(std::string_view text, size_t matchSize, const std::function<size_t(std::string_view)>& search,
                       unsigned helpers = SpareProcessors());

// Does work(k) for every k below count, on the calling thread and up to
// helpers helper threads side by side, and returns when every one is done.
// It must not throw.
void EachSideBySide(size_t count, unsigned helpers, const std::function<void(size_t k)>& work);

// The same for work that may throw: a k whose work throws is left as it is,
// the others are done; false when any threw.
bool EachSideBySideCaught(size_t count, unsigned helpers, const std::function<void(size_t k)>& work);

template <class Result>
class WorkAhead {
public:
    // work(k, result) does piece k into result (holding the room of a piece
    // released before) on a helper thread; false when the caller must do the
    // piece itself. It must not throw.
    using Work = std::function<bool(size_t piece, Result& result)>;

    WorkAhead(size_t count, unsigned helpers, size_t ahead, Work work)
        : pieces_(count), ahead_(ahead > 0 ? ahead : 1), wakeEvery_(std::max<size_t>(ahead_ / 2, 1)),
          work_(std::move(work))
    {
        try {
            // Fewer helpers than asked for: the caller does what none takes.
            for (unsigned i = 0; i < helpers && count > 1; ++i)
                helpers_.emplace_back([this] { Help(); });
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~WorkAhead() { Stop(); }
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // Piece k, in order from 0 (after Release of k - 1): the result a helper
    // made, or nullptr when the caller does the piece itself (no helper had
    // started it, or the helper could not do it; piece 0 is always its own).
    Result* Take(size_t k)
    {
        Piece& piece = pieces_[k];
        int state = kFree;
        if (piece.state.compare_exchange_strong(state, kTaken))
            return nullptr;
        while (state == kTaken) {
            piece.state.wait(kTaken);
            state = piece.state.load();
        }
        return state == kMade ? &piece.result : nullptr;
    }

    // The caller is through with piece k: helpers may go one piece further,
    // and the piece's result becomes room for a later piece.
    void Release(size_t k)
    {
        if (pieces_[k].state.load() == kMade) {
            const std::lock_guard<std::mutex> lock(spareLock_);
            spare_.push_back(std::move(pieces_[k].result));
        }
        if (released_.load() != kStopped) {
            released_.store(k + 1);
            if ((k + 1) % wakeEvery_ == 0)
                released_.notify_all();
        }
    }

    // Ends the helpers' work: the pieces they are at are finished, no other
    // is started. The caller does the rest itself.
    void Stop()
    {
        released_.store(kStopped);
        released_.notify_all();
        helpers_.clear();
    }

private:
    enum State : int { kFree, kTaken, kMade, kRefused };
    static constexpr size_t kStopped = SIZE_MAX;
    struct Piece {
        std::atomic<int> state{kFree};
        Result result{};
    };

    void Help()
    {
        for (;;) {
            const size_t k = next_.fetch_add(1);
            if (k >= pieces_.size())
                return;
            size_t seen = released_.load();
            while (seen != kStopped && k >= seen + ahead_) {
                released_.wait(seen);
                seen = released_.load();
            }
            if (seen == kStopped)
                return;
            Piece& piece = pieces_[k];
            int state = kFree;
            if (!piece.state.compare_exchange_strong(state, kTaken))
                continue;
            {
                const std::lock_guard<std::mutex> lock(spareLock_);
                if (!spare_.empty()) {
                    piece.result = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            piece.state.store(work_(k, piece.result) ? kMade : kRefused);
            piece.state.notify_all();
        }
    }

    std::vector<Piece> pieces_;
    size_t ahead_;
    size_t wakeEvery_;
    Work work_;
    std::atomic<size_t> next_{1};
    std::atomic<size_t> released_{1};
    std::mutex spareLock_;
    std::vector<Result> spare_;
    // Last: the helpers end before anything they use.
    std::vector<HelperTask> helpers_;
};

} // namespace rt
