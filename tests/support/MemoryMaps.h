#pragma once
// The test process's own memory map, as /proc/self/smaps gives it.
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
