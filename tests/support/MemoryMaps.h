#pragma once
// Which pages of the test process's memory are present (mincore).
#include <cstddef>
#include <cstdint>

// Of the whole pages inside size bytes from data: how many the process has
// present, and how many there are (present is -1 when the system cannot tell).
struct PagesPresent {
    long present = -1;
    long pages = 0;
};
PagesPresent PagesPresentIn(const void* data, size_t size);
