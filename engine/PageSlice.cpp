/*
 * Cuts one page's share out of the book text using the page table's start positions. SpanOfPage
 * checks the page number and its start, then measures up to the next page's start, or to the end
 * of the text for the last page. LaidOutPageText turns that span into a substring that is one
 * character longer when the next page opens on a separator.
 */
#include "engine/PageSlice.h"

#include <algorithm>

#include "engine/PageTable.h"
#include "formats/BookText.h"
#include "platform/RtError.h"

namespace engine {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == booktext::kLineFeed; }

} // namespace

PageSpan SpanOfPage(const std::string& text, const PageTable& pages, int32_t page)
{
    const int32_t count = pages.Numberpages;
    // Counts from 1, so the page must also have its own slot in PageIndex; a Numberpages above the
    // table's size raises here, not as an out-of-range read.
    if (page < 1 || page > count || page > pages.UBound())
        rt::Raise(rt::errSubscript);
    const int64_t size = static_cast<int64_t>(text.size());
    PageSpan span;
    span.start = pages.PageIndex[static_cast<size_t>(page)];
    // A page may start just past the end: an empty last page.
    if (span.start < 1 || span.start > size + 1)
        rt::Raise(rt::errInvalidCall);
    if (page == count) {
        // For example, a 5-character text whose last page starts at 3 gives 6 - 3 = 3 characters,
        // and a start of 6 gives an empty page.
        span.length = size + 1 - span.start;
        return span;
    }
    if (page + 1 > pages.UBound())
        rt::Raise(rt::errSubscript);
    const int64_t next = pages.PageIndex[static_cast<size_t>(page + 1)];
    if (next < span.start)
        rt::Raise(rt::errInvalidCall);
    // Clamping to size + 1 keeps a next start beyond the text from stretching the page past the
    // end.
    span.length = std::min(next, size + 1) - span.start;
    // next - 1 is the 0-based index of the next page's first character. In "ab cd" with page 2
    // starting at 3, page 1 has 2 characters and ends on the blank.
    span.endsOnSeparator = next <= size && IsSeparator(text[static_cast<size_t>(next - 1)]);
    return span;
}

std::string LaidOutPageText(const std::string& text, const PageTable& pages, int32_t page)
{
    const PageSpan span = SpanOfPage(text, pages, page);
    return text.substr(static_cast<size_t>(span.start - 1),
                       static_cast<size_t>(span.length + (span.endsOnSeparator ? 1 : 0)));
}

} // namespace engine
