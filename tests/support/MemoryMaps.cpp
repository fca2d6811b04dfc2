/*
 * Counts with mincore how many whole pages of a byte range are resident.
 */
#include "support/MemoryMaps.h"

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

PagesPresent PagesPresentIn(const void* data, size_t size)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(data);
    // Rounds the start up and the end down to page boundaries, leaving partial pages out: with
    // 4096-byte pages, data at 100 and size 10000 give first 4096, last 8192, one page.
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = (begin + size) & ~(page - 1);
    PagesPresent result;
    if (last <= first)
        return result;
    std::vector<unsigned char> present((last - first) / page);
    result.pages = static_cast<long>(present.size());
    if (mincore(reinterpret_cast<void*>(first), last - first, present.data()) != 0)
        return result;
    result.present = 0;
    // Only the low bit of each mincore byte says the page is resident.
    for (unsigned char p : present)
        result.present += p & 1;
    return result;
}
