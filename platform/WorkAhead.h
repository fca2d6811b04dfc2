#pragma once
// Ordered hand-off: a long job cut into numbered pieces that must be finished
// in order on the calling thread, while worker threads do later pieces ahead
// of it. The caller goes through the pieces one by one: Take gives a piece's
// result once a worker has made it (waiting while one is at it), or claims
// the piece for the caller to do itself when no worker has started it. Piece
// 0 is always the caller's. Workers stay at most `ahead` pieces in front of
// the caller, and the result of a piece the caller has released serves as the
// buffer of a later one, so the job holds a few pieces' results at a time.
// Workers waiting at that reach are woken every ahead / 2 releases. A worker
// is taken only when one of the pool is free (WorkerTask): the caller does
// whatever no worker takes.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/WorkerPool.h"

namespace rt {

template <class Result>
class WorkAhead {
public:
    // work(k, result) does piece k into result (holding the buffer of a
    // piece released before) on a worker thread; false when the caller must
    // do the piece itself. It must not throw.
    using Work = std::function<bool(size_t piece, Result& result)>;

    WorkAhead(size_t count, unsigned workers, size_t ahead, Work work)
        : pieces_(count), ahead_(ahead > 0 ? ahead : 1), wakeEvery_(std::max<size_t>(ahead_ / 2, 1)),
          work_(std::move(work))
    {
        try {
            // Fewer workers than asked for: the caller does what none takes.
            for (unsigned i = 0; i < workers && count > 1; ++i)
                workers_.emplace_back([this] { DoPieces(); });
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
        workers_.clear();
    }

private:
    enum State : int { kFree, kTaken, kMade, kRefused };
    static constexpr size_t kStopped = SIZE_MAX;
    struct Piece {
        std::atomic<int> state{kFree};
        Result result{};
    };

    // A worker's part: the next piece no one has taken, while within reach.
    void DoPieces()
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
    std::vector<WorkerTask> workers_;
};

} // namespace rt
