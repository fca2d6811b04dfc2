#include "reader/BookCommands.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/PageTable.h"
#include "formats/BookText.h"
#include "platform/FileSystem.h"
#include "platform/ReplaceAll.h"
#include "platform/RtError.h"
#include "platform/Trash.h"

namespace reader {

namespace {

bool IsStyleCode(char c)
{
    using namespace booktext;
    return c == kBoldOn || c == kBoldOff || c == kItalicOn || c == kItalicOff || c == kUnderlineOn ||
           c == kUnderlineOff;
}

// length characters of text from the 1-based position start, as far as the
// text reaches; a start before the text or a negative length is no slice.
std::string Mid(const std::string& text, int64_t start, int64_t length)
{
    if (start < 1 || length < 0)
        rt::Raise(rt::errInvalidCall);
    if (start > static_cast<int64_t>(text.size()))
        return {};
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

} // namespace

std::string ExportedText(std::string bookText)
{
    using namespace booktext;
    rt::ReplaceAll(bookText, "\n", "\r\n", true);
    const std::pair<char, const char*> tags[] = {{kBoldOn, "<B>"},      {kBoldOff, "</B>"},
                                                 {kItalicOn, "<I>"},    {kItalicOff, "</I>"},
                                                 {kUnderlineOn, "<U>"}, {kUnderlineOff, "</U>"}};
    for (const auto& [code, tag] : tags)
        rt::ReplaceAll(bookText, std::string_view(&code, 1), tag, true);
    return "<HTML>" + bookText + "</HTML>";
}

int32_t PageInBox(int box, int32_t currentPage, bool singlePageMode)
{
    return box == 0 && !singlePageMode ? currentPage - 1 : currentPage;
}

std::optional<std::string> CopiedPageText(const std::string& bookText, const PageTable& pages, int32_t page)
{
    const int32_t n = pages.Numberpages;
    if (page > n)
        return std::nullopt;
    const int64_t start = pages.StartOf(page);
    std::string text;
    if (page < n) {
        text = Mid(bookText, start, pages.StartOf(page + 1) - start);
    } else {
        // A later page starts on the separator in front of its first word,
        // which is left out. The first page, and a page that opens inside a
        // long word, start on a character of their own, which is kept.
        const bool onSeparator = start >= 1 && start <= static_cast<int64_t>(bookText.size()) &&
                                 (bookText[static_cast<size_t>(start - 1)] == ' ' ||
                                  bookText[static_cast<size_t>(start - 1)] == booktext::kLineFeed);
        text = Mid(bookText, onSeparator ? start + 1 : start, static_cast<int64_t>(bookText.size()));
    }
    text.erase(std::remove_if(text.begin(), text.end(), IsStyleCode), text.end());
    return text;
}

bool DiscardFile(const std::string& path)
{
    if (!rt::FileExists(path))
        rt::Raise(rt::errFileNotFound);
    if (rt::MoveToTrash(path))
        return true;
    rt::RemoveFile(path);
    return false;
}

} // namespace reader
