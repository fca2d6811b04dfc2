#include "platform/LargeBuffers.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace rt {

namespace {

// Buffers up to this size come from the heap (the most the C library allows).
constexpr int kLargestFromHeap = 32 * 1024 * 1024;
// Free memory at the top of the heap kept for the next buffer until a trim.
constexpr int kKeptFree = 64 * 1024 * 1024;

} // namespace

void KeepLargeBuffersForReuse()
{
    mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
    mallopt(M_TRIM_THRESHOLD, kKeptFree);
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
    constexpr uintptr_t kLargePage = 2 * 1024 * 1024;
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
