#pragma once
// The test process's own memory map, as /proc/self/smaps gives it.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

// The address ranges whose memory flags hold flag ("hg": large pages
// advised, "nh": large pages refused).
std::set<std::pair<uintptr_t, uintptr_t>> RangesFlagged(const std::string& flag);

// Whether this system gives a program large pages where it asks for them,
// and an allocation of the heap can be advised (not under the address
// sanitizer, whose allocator keeps no heap top).
bool LargePagesAdvisable();

// Of the whole pages inside size bytes from data: how many the process has
// present, and how many there are (present is -1 when the system cannot tell).
struct PagesPresent {
    long present = -1;
    long pages = 0;
};
PagesPresent PagesPresentIn(const void* data, size_t size);
