#include "platform/LargeBuffers.h"

#include <malloc.h>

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

} // namespace rt
