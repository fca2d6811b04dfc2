#include "platform/WorkerPool.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <QRunnable>
#include <QThreadPool>

namespace rt {

namespace {

// Qt hands a task to its worker through locks of its own, which
// ThreadSanitizer does not see (Qt is not built with it). The hand-off is
// told to it on the address of the task handed over: what the caller did
// before handing a task over counts as seen by that task's run, and by no
// other task's.
#if defined(__SANITIZE_THREAD__)
void HandedOver(const void* task) { __tsan_release(const_cast<void*>(task)); }
void TakenOver(const void* task) { __tsan_acquire(const_cast<void*>(task)); }
#else
void HandedOver(const void*) {}
void TakenOver(const void*) {}
#endif

// A task as a worker of the pool runs it; the pool deletes it after the run.
class PoolTask final : public QRunnable {
public:
    explicit PoolTask(std::function<void()> task) : task_(std::move(task)) {}
    void run() override
    {
        TakenOver(this);
        task_();
    }

private:
    std::function<void()> task_;
};

// The task made, with everything it holds, before its hand-off is told.
PoolTask* HandedTask(std::function<void()> task)
{
    auto* handed = new PoolTask(std::move(task));
    HandedOver(handed);
    return handed;
}

// Runs task on a worker thread of the pool when one is free now; false (the
// task is not run) when none is.
bool RunOnWorker(std::function<void()> task)
{
    PoolTask* handed = HandedTask(std::move(task));
    if (QThreadPool::globalInstance()->tryStart(handed))
        return true;
    // A task the pool did not start stays its caller's to delete.
    delete handed;
    return false;
}

} // namespace

void QueueOnWorker(std::function<void()> task) { QThreadPool::globalInstance()->start(HandedTask(std::move(task))); }

WorkerTask::WorkerTask(std::function<void()> task)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    if (RunOnWorker([task = std::move(task), done] {
            task();
            done->store(true);
            done->notify_all();
        }))
        done_ = std::move(done);
}

void WorkerTask::Wait()
{
    if (!done_)
        return;
    while (!done_->load())
        done_->wait(false);
    done_.reset();
}

} // namespace rt
