#include "platform/WorkAhead.h"

#include <string.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <string>

namespace rt {

namespace {

// The processors a CPU quota of the program's control group (cgroup v2
// cpu.max: "quota period", or "max" for none) amounts to, rounded up; 0 when
// there is no quota or it cannot be read.
unsigned QuotaProcessors()
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(groups, line))
        if (line.rfind("0::", 0) == 0)
            group = line.substr(3);
    if (group.empty())
        return 0;
    std::ifstream max("/sys/fs/cgroup" + (group == "/" ? std::string() : group) + "/cpu.max");
    std::string quota;
    double period = 0;
    if (!(max >> quota >> period) || quota == "max" || period <= 0)
        return 0;
    const double processors = std::ceil(std::strtod(quota.c_str(), nullptr) / period);
    return processors >= 1 ? static_cast<unsigned>(processors) : 1;
}

std::atomic<unsigned> g_spareCap{~0u};

} // namespace

unsigned UsableProcessors()
{
    static const unsigned usable = [] {
        // Qt counts the processors of the program's CPU affinity.
        unsigned count = static_cast<unsigned>(std::max(1, QThread::idealThreadCount()));
        if (const unsigned quota = QuotaProcessors(); quota > 0)
            count = std::min(count, quota);
        return count;
    }();
    return usable;
}

unsigned SpareProcessors()
{
    const unsigned usable = UsableProcessors();
    const unsigned spare = usable >= 3 ? std::min(usable - 1, 7u) : 0u;
    return std::min(spare, g_spareCap.load(std::memory_order_relaxed));
}

void LimitSpareProcessors(unsigned most) { g_spareCap.store(most, std::memory_order_relaxed); }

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

// Qt hands a task to its worker through locks of its own, which
// ThreadSanitizer does not see (Qt is not built with it): the handoff is told
// to it, so that what the caller wrote before it counts as seen by the task.
#if defined(__SANITIZE_THREAD__)
char g_handoff;
void HandedOver() { __tsan_release(&g_handoff); }
void TakenOver() { __tsan_acquire(&g_handoff); }
#else
void HandedOver() {}
void TakenOver() {}
#endif

// The task as the worker runs it, made (with everything it holds) before the
// handoff is told.
std::function<void()> HandedTask(std::function<void()> task)
{
    std::function<void()> handed = [task = std::move(task)] {
        TakenOver();
        task();
    };
    HandedOver();
    return handed;
}

// Runs task on a worker thread of the pool when one is free now; false (the
// task is not run) when none is.
bool RunOnHelper(std::function<void()> task)
{
    return QThreadPool::globalInstance()->tryStart(HandedTask(std::move(task)));
}

} // namespace

void QueueOnWorker(std::function<void()> task) { QThreadPool::globalInstance()->start(HandedTask(std::move(task))); }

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
// worker threads, which stop once an earlier piece has it; each piece also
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
