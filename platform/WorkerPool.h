#pragma once
// Worker threads for long jobs: Qt's global thread pool. A task either waits
// in the pool's queue for a worker (QueueOnWorker), or starts only when a
// worker is free now (WorkerTask), so that no job waits for a worker behind
// other tasks and its calling thread does whatever no worker takes.
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace rt {

// Runs task on a worker thread of the pool, queued behind the pool's other
// tasks while none is free: for a task nothing waits on to start.
void QueueOnWorker(std::function<void()> task);

// One task on a worker thread of the pool, started only when one is free
// now, that its owner waits for: Wait, or the owner's end. When no worker is
// free the task is not run.
class WorkerTask {
public:
    WorkerTask() = default;
    explicit WorkerTask(std::function<void()> task);
    WorkerTask(WorkerTask&&) = default;
    WorkerTask& operator=(WorkerTask&& other) noexcept
    {
        Wait();
        done_ = std::move(other.done_);
        return *this;
    }
    ~WorkerTask() { Wait(); }
    // Returns once the task has ended (at once when it never started).
    void Wait();

private:
    // Held by the task too: the task's last touch may come after its owner
    // has seen it end and gone.
    std::shared_ptr<std::atomic<bool>> done_;
};

} // namespace rt
