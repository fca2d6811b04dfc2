#pragma once
// Prefaulting a large buffer before it is filled.

#include <cstddef>

namespace rt {

// Advises the kernel on a buffer about to be filled whole (a book's text):
// transparent huge pages for the 2 MiB pages it holds whole, and its pages
// prefaulted at once (MADV_POPULATE_WRITE) instead of one fault for each page
// as it is first written, a huge page's worth at a time so that other
// threads' mappings wait no longer than that. A buffer of a few pages is left
// alone; a kernel that refuses either advice leaves the pages to come as they
// are touched. What the buffer holds stays as it is.
void Prefault(char* data, size_t size);

} // namespace rt
