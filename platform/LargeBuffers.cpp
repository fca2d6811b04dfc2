#include "platform/LargeBuffers.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace rt {

namespace {

// Buffers up to this size come from the heap (the most the C library allows).
constexpr int kLargestFromHeap = 32 * 1024 * 1024;
// Free memory at the top of the heap kept for the next buffer until a trim.
constexpr int kKeptFree = 64 * 1024 * 1024;
constexpr uintptr_t kLargePage = 2 * 1024 * 1024;
// The heap the start-up grows into in large pages: windows, fonts, page
// images and a small book take less than this.
constexpr size_t kStartHeap = 16 * 1024 * 1024;

// The whole large pages of the heap advised for the start-up, until it ends.
uintptr_t g_startPagesBegin = 0;
uintptr_t g_startPagesEnd = 0;

} // namespace

void KeepLargeBuffersForReuse()
{
    mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
    mallopt(M_TRIM_THRESHOLD, kKeptFree);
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
    const uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t last = (begin + kStartHeap) & ~(kLargePage - 1);
    if (last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0) {
        g_startPagesBegin = first;
        g_startPagesEnd = last;
    }
    std::free(block);
}

void EndStartHeapInLargePages()
{
    if (g_startPagesEnd == 0)
        return;
    // The large pages made stay; no more are made there, neither by faults
    // nor by the kernel gathering the small pages around a hole into one.
    madvise(reinterpret_cast<void*>(g_startPagesBegin), g_startPagesEnd - g_startPagesBegin, MADV_NOHUGEPAGE);
    g_startPagesBegin = g_startPagesEnd = 0;
}

void ReturnFreeMemory() { malloc_trim(0); }

namespace {

uintptr_t PageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

// Gives the advice for the whole units of unit bytes (a power of two) that lie
// inside the bytes from begin to end, when there are at least least of them.
void AdviseWholeUnits(uintptr_t begin, uintptr_t end, uintptr_t unit, uintptr_t least, int advice)
{
    const uintptr_t first = (begin + unit - 1) & ~(unit - 1);
    const uintptr_t last = end & ~(unit - 1);
    if (last > first && last - first >= least * unit)
        madvise(reinterpret_cast<void*>(first), last - first, advice);
}

} // namespace

void ReturnUnusedRoom(std::string& text)
{
    // Pages given back read as zeros when the text grows into them again.
    const auto data = reinterpret_cast<uintptr_t>(text.data());
    AdviseWholeUnits(data + text.size() + 1, data + text.capacity() + 1, PageSize(), 16, MADV_DONTNEED);
}

void PreferLargePages(char* data, size_t size)
{
    if (size < 2 * kLargePage)
        return;
    // Only whole large pages inside the buffer; an advice that fails leaves small pages.
    const auto begin = reinterpret_cast<uintptr_t>(data);
    AdviseWholeUnits(begin, begin + size, kLargePage, 1, MADV_HUGEPAGE);
}

void FaultInWhole(char* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    // Below a few pages the faults cost less than the call. A kernel without
    // the advice refuses it; the pages then come one by one.
    const auto begin = reinterpret_cast<uintptr_t>(data);
    AdviseWholeUnits(begin, begin + size, PageSize(), 16, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace rt
