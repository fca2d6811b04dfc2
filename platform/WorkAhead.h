#pragma once
// Worker threads for long jobs. The workers are Qt's global thread pool; a
// job asks for a worker only when one is free (QThreadPool::tryStart), so no
// job waits for a worker behind other tasks, and the calling thread does
// whatever no worker takes.
//
// WorkAhead: a long job cut into numbered pieces that must be finished in
// order on the calling thread, while worker threads do later pieces ahead of
// it. The caller goes through the pieces one by one: Take gives a piece's
// result once a worker has made it (waiting while one is at it), or claims
// the piece for the caller to do itself when no worker has started it. Piece
// 0 is always the caller's. Workers stay at most `ahead` pieces in front of
// the caller, and the result of a piece the caller has released serves as the
// buffer of a later one, so the job holds a few pieces' results at a time.
// Workers waiting at that reach are woken every ahead / 2 releases.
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

// The processors the program may use: those of its CPU affinity, fewer when
// its control group sets a CPU quota below that. Read once.
unsigned UsableProcessors();

// The worker threads a job may use beside its calling thread: one for each
// usable processor but one, at most seven; none on one or two processors,
// where a worker would only take turns with the caller.
unsigned SpareProcessors();

// Caps SpareProcessors at most from now on (no workers with 0): for
// benchmarks and tests that compare a job with and without workers.
void LimitSpareProcessors(unsigned most);

// Texts from this long are worth workers: on a shorter one a job is over
// soon anyway.
constexpr size_t kLongText = 8 * 1024 * 1024;

// The workers a job over a text of this many bytes takes: none below
// kLongText, then one for every 4 MB, at most SpareProcessors.
unsigned HelpersFor(size_t bytes);

// The segments a job is cut into when this many workers take part beside
// the caller: four for each thread (the segments are of unequal work), or
// one without a worker.
size_t SegmentsWith(unsigned helpers);
// The segments a text of this many bytes is done in side by side, when its
// work can be cut: SegmentsWith(HelpersFor(bytes)).
size_t SegmentsFor(size_t bytes);

// Runs task on a worker thread of the pool, queued behind the pool's other
// tasks while none is free: for a task nothing waits on to start.
void QueueOnWorker(std::function<void()> task);

// One task on a worker thread of the pool, started only when one is free
// now, that its owner waits for: Wait, or the owner's end. When no worker is
// free the task is not run.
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
// ones by worker threads, which stop once an earlier piece has it; a match
// close to the text's start is found before any worker starts.
size_t FindInLongText(std::string_view text, std::string_view what, unsigned helpers = SpareProcessors());

// The same for any search: search(piece) gives the first place in the piece
// where a match of matchSize bytes starts, npos when none; it is given each
// piece with the matchSize - 1 bytes that follow it. It must not throw.
size_t FirstInLongText(std::string_view text, size_t matchSize, const std::function<size_t(std::string_view)>& search,
                       unsigned helpers = SpareProcessors());

// Does work(k) for every k below count, on the calling thread and up to
// helpers worker threads side by side, and returns when every one is done.
// It must not throw.
void EachSideBySide(size_t count, unsigned helpers, const std::function<void(size_t k)>& work);

// The same for work that may throw: a k whose work throws is left as it is,
// the others are done; false when any threw.
bool EachSideBySideCaught(size_t count, unsigned helpers, const std::function<void(size_t k)>& work);

template <class Result>
class WorkAhead {
public:
    // work(k, result) does piece k into result (holding the buffer of a
    // piece released before) on a worker thread; false when the caller must
    // do the piece itself. It must not throw.
    using Work = std::function<bool(size_t piece, Result& result)>;

    WorkAhead(size_t count, unsigned helpers, size_t ahead, Work work)
        : pieces_(count), ahead_(ahead > 0 ? ahead : 1), wakeEvery_(std::max<size_t>(ahead_ / 2, 1)),
          work_(std::move(work))
    {
        try {
            // Fewer workers than asked for: the caller does what none takes.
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

    // Piece k, in order from 0 (after Release of k - 1): the result a worker
    // made, or nullptr when the caller does the piece itself (no worker had
    // started it, or the worker could not do it; piece 0 is always its own).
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

    // The caller is through with piece k: workers may go one piece further,
    // and the piece's result becomes the buffer of a later piece.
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

    // Ends the workers' part: the pieces they are at are finished, no other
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
    // Last: the workers end before anything they use.
    std::vector<HelperTask> helpers_;
};

} // namespace rt
