#include "platform/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace rt {

namespace {

constexpr uintptr_t kHugePage = 2 * 1024 * 1024;
// Below this many pages the faults cost less than the calls.
constexpr uintptr_t kLeastPages = 16;

// The whole units of unit bytes (a power of two) inside [begin, end), as
// [first, last); first == last when there is none.
void WholeUnits(uintptr_t begin, uintptr_t end, uintptr_t unit, uintptr_t& first, uintptr_t& last)
{
    first = (begin + unit - 1) & ~(unit - 1);
    last = end & ~(unit - 1);
    if (last < first)
        last = first;
}

} // namespace

void Prefault(char* data, size_t size)
{
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    uintptr_t first = 0;
    uintptr_t last = 0;
    WholeUnits(begin, begin + size, page, first, last);
    if (last - first < kLeastPages * page)
        return;
    uintptr_t hugeFirst = 0;
    uintptr_t hugeLast = 0;
    WholeUnits(begin, begin + size, kHugePage, hugeFirst, hugeLast);
    if (hugeLast > hugeFirst)
        ::madvise(reinterpret_cast<void*>(hugeFirst), hugeLast - hugeFirst, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // A huge page's worth at a time: while the kernel prefaults, the other
    // threads' mappings (a library loaded, a buffer mapped) wait for the step.
    for (uintptr_t at = first; at < last;) {
        const uintptr_t end = std::min(last, (at + kHugePage) & ~(kHugePage - 1));
        if (::madvise(reinterpret_cast<void*>(at), end - at, MADV_POPULATE_WRITE) != 0)
            break;
        at = end;
    }
#endif
}

} // namespace rt
