#pragma once
// The text work of the book commands, apart from the window: the exported
// form of a book text and a page's text as the clipboard gets it; and
// putting a book file away.
#include <cstdint>
#include <optional>
#include <string>

struct PageTable;

namespace reader {

// The export file's bytes: "<HTML>", the book text with CR LF for every line
// feed and the tags <B>, </B>, <I>, </I>, <U>, </U> for the bold, italic and
// underline codes, then "</HTML>". Every other byte (the centring and page
// break codes, picture tags) stays as it is.
std::string ExportedText(std::string bookText);

// The text of page `page`, without its style codes: from the page's start up
// to the next page's start; the last page to the end of the text, leaving
// out the blank or line feed its start stands on. Nothing for a page beyond
// the last; raises a runtime error when the table gives no slice (no such
// page start, as the cover page has).
std::optional<std::string> CopiedPageText(const std::string& bookText, const PageTable& pages, int32_t page);

// Moves the file to the desktop's trash, or deletes it where the desktop has
// no trash for it. True when it went to the trash. Raises 53 for a missing
// file and the system's failure when it can be neither moved nor deleted.
bool DiscardFile(const std::string& path);

} // namespace reader
