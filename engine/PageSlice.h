#pragma once
// One page's share of the book text, by one rule for every reader of a
// pagination: the page boxes on the screen, Copy page and the printer.
//
// Pagination starts a page on the blank or line feed in front of its first
// word; the first page, a page that opens inside a word too long for a line
// and a page that opens right behind a page-break code start on a character
// of their own. A page's own characters run from its start up to where the
// next page starts (the last page: to the end of the text), so every
// character of the book belongs to exactly one page.
#include <cstdint>
#include <string>

struct PageTable;

namespace engine {

struct PageSpan {
    int64_t start = 1;  // 1-based position of the page's first character
    int64_t length = 0; // the page's own characters
    // The next page starts on a blank or line feed: the separator that ends
    // this page's last word.
    bool endsOnSeparator = false;
};

// Where page `page` of the pagination lies in text. Raises a subscript error
// for a page outside the pagination (below 1, above its page count or its
// table) and an invalid call for a start the text does not have.
PageSpan SpanOfPage(const std::string& text, const PageTable& pages, int32_t page);

// The text the page renderer lays out for the page, on the screen and on
// paper: its own characters and the separator that closes its last word. A
// next page that opens inside a word keeps that character to itself.
std::string LaidOutPageText(const std::string& text, const PageTable& pages, int32_t page);

} // namespace engine
