#include "platform/WorkAhead.h"

#include <dirent.h>
#include <sched.h>
#include <string.h>

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <system_error>
#include <thread>

#include "platform/LargeBuffers.h"

namespace rt {

unsigned SpareProcessors()
{
    // Counted once: asking the system reads a file each time (9 us here), and
    // every case-blind search asks.
    static const unsigned spare = [] {
        const unsigned cores = std::thread::hardware_concurrency();
        return cores >= 3 ? std::min(cores - 1, 7u) : 0u;
    }();
    return spare;
}

unsigned HelpersFor(size_t bytes)
{
    constexpr size_t kBytesPerHelper = 4 * 1024 * 1024;
    if (bytes < kLongText)
        return 0;
    return static_cast<unsigned>(std::min<size_t>(SpareProcessors(), bytes / kBytesPerHelper));
}

size_t SegmentsWith(unsigned helpers) { return helpers > 0 ? 4 * (size_t{helpers} + 1) : 1; }

size_t SegmentsFor(size_t bytes) { return SegmentsWith(HelpersFor(bytes)); }

namespace {

// The processors the program may use, while the start keeps to one, and
// those its helpers take meanwhile.
std::atomic<bool> g_startOnOne{false};
cpu_set_t g_allowed;
cpu_set_t g_forHelpers;

void UseProcessors(pid_t thread, const cpu_set_t& set) { ::sched_setaffinity(thread, sizeof set, &set); }

} // namespace

void KeepStartOnOneProcessor()
{
    if (::sched_getaffinity(0, sizeof g_allowed, &g_allowed) != 0 || CPU_COUNT(&g_allowed) < 2)
        return;
    const int here = ::sched_getcpu();
    if (here < 0 || !CPU_ISSET(here, &g_allowed))
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(here, &one);
    // The helpers keep off the start's processor: a helper there would take
    // turns with the start, which cannot move elsewhere.
    g_forHelpers = g_allowed;
    if (CPU_COUNT(&g_allowed) > 2)
        CPU_CLR(here, &g_forHelpers);
    // Only the calling thread: the others (none yet) keep theirs.
    if (::sched_setaffinity(0, sizeof one, &one) == 0)
        g_startOnOne.store(true);
}

void KeepOffTheStartProcessor()
{
    // One that took them as the start ended takes all again (the end clears
    // the flag before it gives the threads theirs).
    if (g_startOnOne.load()) {
        UseProcessors(0, g_forHelpers);
        if (!g_startOnOne.load())
            UseProcessors(0, g_allowed);
    }
}

void EndStartOnOneProcessor()
{
    if (!g_startOnOne.exchange(false))
        return;
    // Every thread of the program, those Qt started meanwhile among them.
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            const long thread = std::strtol(entry->d_name, nullptr, 10);
            if (thread > 0)
                UseProcessors(static_cast<pid_t>(thread), g_allowed);
        }
        ::closedir(tasks);
    } else {
        UseProcessors(0, g_allowed);
    }
    // Qt's own pool counted the processors it may use when it was made,
    // which may have been during the start.
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

namespace {

// The helper threads and the tasks waiting for one. The threads stay for
// the program's life: the pool is never destroyed, so no thread outlives it.
struct HelperPool {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
    unsigned threads = 0;
    unsigned idle = 0;

    static thread_local bool onHelper;

    void Serve()
    {
        onHelper = true;
        // A helper started while the start keeps to one processor takes the
        // others.
        KeepOffTheStartProcessor();
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            ++idle;
            ready.wait(held, [this] { return !tasks.empty(); });
            --idle;
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            held.unlock();
            task();
            held.lock();
        }
    }
};

thread_local bool HelperPool::onHelper = false;

HelperPool& Pool()
{
    static HelperPool* pool = new HelperPool;
    return *pool;
}

} // namespace

bool RunOnHelper(std::function<void()> task)
{
    if (HelperPool::onHelper)
        return false;
    HelperPool& pool = Pool();
    std::unique_lock<std::mutex> held(pool.lock);
    // A waiting thread takes it, unless every one already has a task.
    if (pool.idle <= pool.tasks.size() && pool.threads < std::max(1u, SpareProcessors())) {
        if (pool.threads == 0)
            OneHeapForAllThreads();
        try {
            std::thread([&pool] { pool.Serve(); }).detach();
            ++pool.threads;
        } catch (const std::system_error&) {
            if (pool.threads == 0)
                return false;
        }
    }
    pool.tasks.push_back(std::move(task));
    held.unlock();
    pool.ready.notify_one();
    return true;
}

HelperTask::HelperTask(std::function<void()> task)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    if (RunOnHelper([task = std::move(task), done] {
            task();
            done->store(true);
            done->notify_all();
        }))
        done_ = std::move(done);
}

void HelperTask::Wait()
{
    if (!done_)
        return;
    while (!done_->load())
        done_->wait(false);
    done_.reset();
}

namespace {

// The first place of what in text, npos when none: the C library's search,
// which skips through a text far faster than a search that starts from
// every place of the pattern's first byte (a blank, say).
size_t Find(std::string_view text, std::string_view what)
{
    if (what.empty())
        return 0;
    const void* at = ::memmem(text.data(), text.size(), what.data(), what.size());
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

// The first match in a long text searched in pieces, the later ones by
// helper threads, which stop once an earlier piece has it; each piece also
// reads the reach bytes a match starting in it needs from the next.
size_t FirstInPieces(std::string_view text, size_t reach, const std::function<size_t(std::string_view)>& search,
                     unsigned helpers)
{
    constexpr size_t kPiece = 2 * 1024 * 1024;
    const size_t count = (text.size() + kPiece - 1) / kPiece;
    auto searchPiece = [&](size_t k) {
        const size_t from = k * kPiece;
        const size_t at = search(text.substr(from, kPiece + reach));
        return at == std::string_view::npos || at >= kPiece ? std::string_view::npos : from + at;
    };
    WorkAhead<size_t> ahead(count, helpers, 2 * static_cast<size_t>(helpers), [&](size_t k, size_t& found) {
        found = searchPiece(k);
        return true;
    });
    for (size_t k = 0; k < count; ++k) {
        const size_t* made = ahead.Take(k);
        const size_t found = made ? *made : searchPiece(k);
        if (found != std::string_view::npos)
            return found;
        ahead.Release(k);
    }
    return std::string_view::npos;
}

} // namespace

size_t FindInLongText(std::string_view text, std::string_view what, unsigned helpers)
{
    if (what.empty())
        return 0;
    return FirstInLongText(text, what.size(), [&](std::string_view piece) { return Find(piece, what); }, helpers);
}

size_t FirstInLongText(std::string_view text, size_t matchSize, const std::function<size_t(std::string_view)>& search,
                       unsigned helpers)
{
    if (helpers == 0 || text.size() < kLongText)
        return search(text);
    // A match close ahead is found without helpers: a search for each match
    // after the last one, in a long text with many, costs only the way to it.
    constexpr size_t kNear = 256 * 1024;
    const size_t reach = matchSize > 0 ? matchSize - 1 : 0;
    if (const size_t near = search(text.substr(0, kNear + reach)); near != std::string_view::npos && near < kNear)
        return near;
    const size_t further = FirstInPieces(text.substr(kNear), reach, search, helpers);
    return further == std::string_view::npos ? further : kNear + further;
}

void EachSideBySide(size_t count, unsigned helpers, const std::function<void(size_t k)>& work)
{
    WorkAhead<bool> side(count, helpers, count, [&](size_t k, bool&) {
        work(k);
        return true;
    });
    for (size_t k = 0; k < count; ++k) {
        if (!side.Take(k))
            work(k);
        side.Release(k);
    }
}

bool EachSideBySideCaught(size_t count, unsigned helpers, const std::function<void(size_t k)>& work)
{
    std::atomic<bool> thrown{false};
    EachSideBySide(count, helpers, [&](size_t k) {
        try {
            work(k);
        } catch (...) {
            thrown.store(true);
        }
    });
    return !thrown.load();
}

} // namespace rt
