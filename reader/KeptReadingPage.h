#pragma once
// The reading page kept across sessions: when the reader stores a book's
// bookmark it also keeps the page or spread on the screen, in a small file of
// the data folder ("ReadingPages"). When the book opens next, unchanged and
// at that bookmark, in the same layout, the kept page is drawn before the
// book is read, so a long book shows its reading page at once; pagination
// then draws the same page from the book itself.
#include <cstdint>
#include <string>

class PageView;

namespace reader {

// The folder of the kept pages.
std::string KeptPagesFolder();

// Keeps the page view's shown page of the book in file, whose bookmark is
// position. Keeps nothing (and drops an older one) where the page cannot be
// drawn from its text alone. Never raises: a page not kept costs only time.
void KeepReadingPage(PageView& view, const std::string& file, int32_t position);

// True when a page of file is kept (whether it still fits the book is told
// only when it is drawn). Never raises.
bool HasKeptReadingPage(const std::string& file);

// Drops the kept page of file (the book was erased), or every kept page (all
// bookmarks were erased: only the records of ours go, whatever else the
// folder holds stays). Neither raises.
void ForgetReadingPage(const std::string& file);
void ForgetReadingPages();

// Draws the kept page of file when the file is as it was, bookmark is the
// kept position and the layout is the same (coverShown: whether the book
// will have a cover page); answers whether it drew. Never raises.
bool ShowKeptReadingPage(PageView& view, const std::string& file, int32_t bookmark, bool coverShown);

} // namespace reader
