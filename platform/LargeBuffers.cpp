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

void ReturnUnusedRoom(std::string& text)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(text.data()) + text.size() + 1;
    const auto end = reinterpret_cast<uintptr_t>(text.data()) + text.capacity() + 1;
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = end & ~(page - 1);
    // Pages given back read as zeros when the text grows into them again.
    if (last > first && last - first >= 16 * page)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void PreferLargePages(char* data, size_t size)
{
    constexpr uintptr_t kLargePage = 2 * 1024 * 1024;
    if (size < 2 * kLargePage)
        return;
    // Only whole large pages inside the buffer; an advice that fails leaves small pages.
    const auto start = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void FaultInWhole(char* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Below a few pages the faults cost less than the call.
    if (size < 16 * page)
        return;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    // A kernel without the advice refuses it; the pages then come one by one.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace rt
