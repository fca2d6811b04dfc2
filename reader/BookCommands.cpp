/*
 * Helpers for book commands. One turns book text into HTML-tagged text with CRLF line ends.
 * Another copies one page's text without style codes. A third discards a file by moving it to the
 * trash or else removing it.
 */
#include "reader/BookCommands.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/PageSlice.h"
#include "engine/PageTable.h"
#include "formats/BookText.h"
#include "platform/FileSystem.h"
#include "platform/ReplaceAll.h"
#include "platform/RtError.h"
#include "platform/Removal.h"

namespace reader {

namespace {

bool IsStyleCode(char c)
{
    using namespace booktext;
    return c == kBoldOn || c == kBoldOff || c == kItalicOn || c == kItalicOff || c == kUnderlineOn ||
           c == kUnderlineOff;
}

} // namespace

std::string ExportedText(std::string bookText)
{
    using namespace booktext;
    // Example: bold-on, then "Hi", then bold-off becomes "<HTML><B>Hi</B></HTML>".
    rt::ReplaceAll(bookText, "\n", "\r\n", true);
    const std::pair<char, const char*> tags[] = {{kBoldOn, "<B>"},      {kBoldOff, "</B>"},
                                                 {kItalicOn, "<I>"},    {kItalicOff, "</I>"},
                                                 {kUnderlineOn, "<U>"}, {kUnderlineOff, "</U>"}};
    for (const auto& [code, tag] : tags)
        rt::ReplaceAll(bookText, std::string_view(&code, 1), tag, true);
    return "<HTML>" + bookText + "</HTML>";
}

std::optional<std::string> CopiedPageText(const std::string& bookText, const PageTable& pages, int32_t page)
{
    // Pages past the last give none. The span's start is 1-based, so one is taken off before
    // calling substr.
    if (page > pages.Numberpages)
        return std::nullopt;
    const engine::PageSpan span = engine::SpanOfPage(bookText, pages, page);
    std::string text = bookText.substr(static_cast<size_t>(span.start - 1), static_cast<size_t>(span.length));
    // The last page leaves out the separator its start may stand on.
    if (page == pages.Numberpages && !text.empty() && (text[0] == ' ' || text[0] == booktext::kLineFeed))
        text.erase(0, 1);
    // Every style code is dropped from the copy, wherever it falls on the page.
    text.erase(std::remove_if(text.begin(), text.end(), IsStyleCode), text.end());
    return text;
}

// Raises file-not-found for a missing path. Returns true when the file went to the trash, and
// false when it had to be removed instead.
bool DiscardFile(const std::string& path)
{
    if (!rt::FileExists(path))
        rt::Raise(rt::errFileNotFound);
    if (rt::MoveDiscardedToTrash(path))
        return true;
    rt::RemoveDiscardedFile(path);
    return false;
}

} // namespace reader
