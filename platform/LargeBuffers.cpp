#include "platform/LargeBuffers.h"

#include <malloc.h>
#include <sys/mman.h>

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

} // namespace rt
