#include "platform/LargeBuffers.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/WorkAhead.h"

namespace rt {

namespace {

// Buffers up to this size come from the heap (the most the C library allows).
constexpr int kLargestFromHeap = 32 * 1024 * 1024;
// Free memory at the top of the heap kept for the next buffer until a trim.
constexpr int kKeptFree = 64 * 1024 * 1024;
// The heap the start-up grows into in large pages: windows, fonts, page
// images and a small book take less than this.
constexpr size_t kStartHeap = 16 * 1024 * 1024;
// The part of it the start-up fills before its first page is on the screen.
constexpr size_t kStartHeapFilledFirst = 4 * 1024 * 1024;

// Addresses from first to last (not included).
struct Span {
    uintptr_t first = 0;
    uintptr_t last = 0;
};

// The whole large pages of the heap advised for the start-up, until it ends.
Span g_startPages;
// Makes the start-up's first heap pages present beside the main thread; a
// program that ends before its start is over waits for it.
HelperTask g_startPagesMaker;

// The rooms made ready for large reads, and the helper making them present
// (one: a second one beside the start's main thread slows it more than it
// gains).
struct RoomAhead {
    std::mutex lock;
    std::vector<std::string> rooms;
    std::atomic<bool> stop{false};
    HelperTask maker;

    // The helper ends at its next large page; the rooms stay as they are.
    void StopMaking()
    {
        stop.store(true);
        maker.Wait();
    }
    ~RoomAhead() { StopMaking(); }
};
RoomAhead g_roomAhead;

uintptr_t PageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

// The whole units of unit bytes (a power of two) that lie inside the bytes
// from begin to end; empty (first == last) when there is none.
Span WholeUnits(uintptr_t begin, uintptr_t end, uintptr_t unit)
{
    const Span whole{(begin + unit - 1) & ~(unit - 1), end & ~(unit - 1)};
    return whole.last > whole.first ? whole : Span{};
}

// Gives the advice for the whole units of unit bytes that lie inside the
// bytes from begin to end, when there are at least least of them; the span
// advised, empty when none was.
Span AdviseWholeUnits(uintptr_t begin, uintptr_t end, uintptr_t unit, uintptr_t least, int advice)
{
    const Span whole = WholeUnits(begin, end, unit);
    if (whole.last > whole.first && whole.last - whole.first >= least * unit &&
        madvise(reinterpret_cast<void*>(whole.first), whole.last - whole.first, advice) == 0)
        return whole;
    return {};
}

// The whole pages inside the size bytes from data on.
Span WholePages(const void* data, size_t size)
{
    const auto begin = reinterpret_cast<uintptr_t>(data);
    return WholeUnits(begin, begin + size, PageSize());
}

// Makes the pages from first to last (whole pages) present and writable, a
// large page's worth at a time: while the kernel makes pages present no
// mapping of the program can change, and a thread that starts or maps a
// large buffer meanwhile waits only for the step under way.
bool PopulateInSteps(Span whole)
{
#ifdef MADV_POPULATE_WRITE
    for (uintptr_t at = whole.first; at < whole.last;) {
        const uintptr_t end = std::min(whole.last, (at + kLargePage) & ~(kLargePage - 1));
        if (madvise(reinterpret_cast<void*>(at), end - at, MADV_POPULATE_WRITE) != 0)
            return false;
        at = end;
    }
    return true;
#else
    (void)whole;
    return false;
#endif
}

} // namespace

void OneHeapForAllThreads()
{
    // Their small blocks come from each thread's own cache, so sharing the
    // heap costs the helpers no waiting.
    mallopt(M_ARENA_MAX, 1);
}

void KeepLargeBuffersForReuse()
{
    mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
    mallopt(M_TRIM_THRESHOLD, kKeptFree);
    OneHeapForAllThreads();
}

void StartHeapInLargePages()
{
    // The heap grows by a block as large as the start-up's needs, its whole
    // large pages are advised, and the block goes back to the top of the
    // heap, where the start-up's allocations are then cut from (a free top
    // this size is kept, not trimmed).
    void* block = std::malloc(kStartHeap);
    if (!block)
        return;
    const auto begin = reinterpret_cast<uintptr_t>(block);
    g_startPages = AdviseWholeUnits(begin, begin + kStartHeap, kLargePage, 1, MADV_HUGEPAGE);
    std::free(block);
    // The main thread cuts its allocations from the bottom of that block. A
    // helper makes its first pages present meanwhile, from the bottom up, and
    // reads each one, which maps it for the program as a first touch by the
    // main thread would: there each fresh page costs a fault, and in a virtual
    // machine a second one on the host. Neither changes what the pages hold,
    // so the main thread may already be writing there.
    // Without a helper the pages come as they are touched.
    g_startPagesMaker = HelperTask([begin] { MakePresent(reinterpret_cast<const char*>(begin), kStartHeapFilledFirst); });
}

void EndStartHeapInLargePages()
{
    g_startPagesMaker.Wait();
    if (g_startPages.last == 0)
        return;
    // The large pages made stay; no more are made there, neither by faults
    // nor by the kernel gathering the small pages around a hole into one.
    AdviseWholeUnits(g_startPages.first, g_startPages.last, kLargePage, 1, MADV_NOHUGEPAGE);
    g_startPages = {};
}

void ReturnFreeMemory() { malloc_trim(0); }

void ReturnUnusedRoom(std::string& text)
{
    // Pages given back read as zeros when the text grows into them again.
    const auto data = reinterpret_cast<uintptr_t>(text.data());
    AdviseWholeUnits(data + text.size() + 1, data + text.capacity() + 1, PageSize(), 16, MADV_DONTNEED);
}

void PreferLargePages(char* data, size_t size)
{
    // Only whole large pages inside the buffer (a book of a few megabytes
    // holds one or two); an advice that fails leaves small pages.
    const auto begin = reinterpret_cast<uintptr_t>(data);
    AdviseWholeUnits(begin, begin + size, kLargePage, 1, MADV_HUGEPAGE);
}

void FaultInWhole(char* data, size_t size)
{
    // Below a few pages the faults cost less than the call. A kernel without
    // the advice refuses it; the pages then come one by one.
    const Span whole = WholePages(data, size);
    if (whole.last - whole.first >= 16 * PageSize())
        PopulateInSteps(whole);
}

void MakePresent(const char* data, size_t size)
{
    // The advice makes them present; the reads map them for the program.
    const Span whole = WholePages(data, size);
    if (whole.last == whole.first || !PopulateInSteps(whole))
        return;
    const uintptr_t page = PageSize();
    unsigned char sum = 0;
    for (uintptr_t at = whole.first; at < whole.last; at += page)
        sum += *reinterpret_cast<const volatile unsigned char*>(at);
    (void)sum;
}

void MakePresentSideBySide(const char* data, size_t size, unsigned helpers)
{
    const auto begin = reinterpret_cast<uintptr_t>(data);
    // A few slices for each thread, each at least a large page; every bound
    // but the ends lies on a large page's start inside the buffer.
    const size_t slices = std::max<size_t>(1, std::min(size / kLargePage, SegmentsWith(helpers)));
    auto bound = [&](size_t k) -> size_t {
        if (k == 0)
            return 0;
        if (k == slices)
            return size;
        return ((begin + size * k / slices) & ~(kLargePage - 1)) - begin;
    };
    EachSideBySide(slices, helpers, [&](size_t k) { MakePresent(data + bound(k), bound(k + 1) - bound(k)); });
}

void TouchToFill(char* data, size_t size)
{
    if (size == 0)
        return;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t page = PageSize();
    for (uintptr_t at = begin; at < begin + size; at = (at + page) & ~(page - 1))
        *reinterpret_cast<volatile char*>(at) = 0;
}

void MakeRoomAhead(const std::vector<RoomWanted>& wanted)
{
    const std::lock_guard<std::mutex> held(g_roomAhead.lock);
    g_roomAhead.StopMaking();
    g_roomAhead.rooms.clear();
    // The part of each room a read fills, made present room by room, each
    // from the bottom up, a large page at a time.
    std::vector<Span> filled;
    for (const RoomWanted& room : wanted) {
        std::string bytes;
        try {
            bytes.reserve(room.capacity);
        } catch (const std::bad_alloc&) {
            break;
        }
        const size_t size = std::min(room.filled, room.capacity);
        PreferLargePages(bytes.data(), size);
        const auto begin = reinterpret_cast<uintptr_t>(bytes.data());
        filled.push_back({begin, begin + size});
        g_roomAhead.rooms.push_back(std::move(bytes));
    }
    g_roomAhead.stop.store(false);
    g_roomAhead.maker = HelperTask([filled = std::move(filled)] {
        for (const Span& span : filled) {
            for (uintptr_t at = span.first; at < span.last;) {
                if (g_roomAhead.stop.load(std::memory_order_relaxed))
                    return;
                const uintptr_t end = std::min(span.last, (at + kLargePage) & ~(kLargePage - 1));
                TouchToFill(reinterpret_cast<char*>(at), end - at);
                at = end;
            }
        }
    });
}

std::string TakeRoomAhead(size_t capacity)
{
    const std::lock_guard<std::mutex> held(g_roomAhead.lock);
    std::vector<std::string>& rooms = g_roomAhead.rooms;
    const auto fits = std::find_if(rooms.begin(), rooms.end(), [capacity](const std::string& room) {
        return room.capacity() >= capacity && room.capacity() - capacity <= capacity / 8;
    });
    if (fits == rooms.end())
        return {};
    g_roomAhead.StopMaking();
    std::string room = std::move(*fits);
    rooms.erase(fits);
    return room;
}

void StopMakingRoomAhead()
{
    const std::lock_guard<std::mutex> held(g_roomAhead.lock);
    g_roomAhead.StopMaking();
}

void DropRoomAhead()
{
    const std::lock_guard<std::mutex> held(g_roomAhead.lock);
    g_roomAhead.StopMaking();
    g_roomAhead.rooms.clear();
}

} // namespace rt
