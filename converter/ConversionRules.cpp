/*
 * Implements the converter's rules as free functions around one table, kTakenRows. ExtensionList
 * builds the cached filter from it, KindOf maps a name's extension back through it, and SpacedList
 * turns the filter into the words of DescriptionLine and ReminderText. ReadableCharacters and
 * VisibleCharacters count a source and its result the same way so FarShorter can compare them.
 * Listed formats each list of RunSummary.
 */
#include "converter/ConversionRules.h"

#include "formats/BookExtensions.h"
#include "formats/cSharedHTML.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"

namespace recaster {

namespace {

void ReplaceUntilGone(std::string& text, const std::string& what, const std::string& with)
{
    // One pass over the text joins any run; a run left over (none can be, as
    // the replacement is shorter and never recreates the pattern across its
    // own end) would be caught by the loop.
    while (text.find(what) != std::string::npos) {
        // Each pass builds a fresh copy and resumes the search just behind each replaced match, so
        // replaced text is searched again only on the outer loop's next pass.
        std::string out;
        out.reserve(text.size());
        size_t at = 0;
        while (true) {
            const size_t hit = text.find(what, at);
            if (hit == std::string::npos) {
                out.append(text, at, std::string::npos);
                break;
            }
            out.append(text, at, hit - at);
            out += with;
            at = hit + what.size();
        }
        text.swap(out);
    }
}

// The file name part of a path (either separator).
size_t NameStart(const std::string& path)
{
    // Either separator counts: "C:\books/a.htm" gives the position of "a".
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string WithoutExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: "old.v2/notes" stays whole, while "a/b.htm"
    // becomes "a/b".
    return dot == std::string::npos || dot < NameStart(path) ? path : path.substr(0, dot);
}

// The loader rows the converter takes, and the kind each one is to it.
struct TakenRow {
    bookloaders::BookFormat format;
    Kind kind;
};
constexpr TakenRow kTakenRows[] = {
    {bookloaders::BookFormat::HTML, Kind::Html},
    {bookloaders::BookFormat::RTF, Kind::Rtf},
    {bookloaders::BookFormat::PalmDOC, Kind::PalmDoc},
};

std::string SpacedList()
{
    // Every dot becomes a space, so the list starts with one; DescriptionLine trims it and
    // ReminderText keeps it.
    std::string list = ExtensionList();
    for (char& c : list)
        if (c == '.')
            c = ' ';
    return list;
}

// A blank, line end, tab, control character, DEL or no-break space.
bool Invisible(unsigned char c) { return c <= ' ' || c == 127 || c == 0xA0; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

// The 0-based position just behind the first `what` at or after `from`
// (letter case ignored); the text's end when there is none.
size_t PastNoCase(std::string_view text, std::string_view what, size_t from)
{
    // FindNoCase works in 1-based positions with 0 for none, so from is shifted up and the hit
    // shifted back. In "a-->b" from 0, "-->" is found at 2 and the result is 4, the "b".
    const size_t at = cp1252::FindNoCase(text, what, from + 1);
    return at == 0 ? text.size() : at - 1 + what.size();
}

// The length of the entity or character reference at text[at] ("&amp;",
// "&#233;", "&#xE9;"), or 0 when none stands there.
size_t ReferenceLength(std::string_view text, size_t at)
{
    size_t p = at + 1;
    if (p < text.size() && text[p] == '#')
        ++p;
    const size_t nameStart = p;
    while (p < text.size() && p - nameStart < 32 && IsAsciiAlnum(text[p]))
        ++p;
    // Needs at least one letter or digit and a closing ";" within 32 name characters: "&amp;"
    // gives 5 and "&#xE9;" gives 6, while "&#;" and "& b" give 0.
    return p > nameStart && p < text.size() && text[p] == ';' ? p + 1 - at : 0;
}

bool IsNoBreakSpace(std::string_view reference)
{
    const std::string lower = cp1252::ToLower(reference);
    return lower == "&nbsp;" || lower == "&#160;" || lower == "&#xa0;";
}

std::string Listed(const std::string& heading, const std::vector<KeptSource>& kept)
{
    std::string text = heading;
    for (size_t i = 0; i < kept.size() && i < kSummaryLines; ++i)
        text += "\r\n" + kept[i].entry + ": " + kept[i].reason;
    // With 25 kept sources, 20 lines are listed, followed by "... and 5 more".
    if (kept.size() > kSummaryLines)
        text += "\r\n... and " + std::to_string(kept.size() - kSummaryLines) + " more";
    return text;
}

} // namespace

const std::string& ExtensionList()
{
    static const std::string list = [] {
        bookloaders::BookFormat formats[std::size(kTakenRows)];
        for (size_t i = 0; i < std::size(kTakenRows); ++i)
            formats[i] = kTakenRows[i].format;
        return bookloaders::DottedExtensionList(formats);
    }();
    return list;
}

Kind KindOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < NameStart(name))
        return Kind::None;
    const bookloaders::BookFormat format = bookloaders::FormatOfExtension(std::string_view(name).substr(dot + 1));
    for (const TakenRow& row : kTakenRows) {
        if (row.format == format)
            return row.kind;
    }
    return Kind::None;
}

void CollapseLineBreaks(std::string& text)
{
    // CR LF pairs are joined before lone CRs and LFs: "a\r\n\r\nb" becomes "a\r\nb".
    ReplaceUntilGone(text, "\r\n\r\n", "\r\n");
    ReplaceUntilGone(text, "\r\r", "\r");
    ReplaceUntilGone(text, "\n\n", "\n");
}

void HtmlToFileText(std::string& text)
{
    cSharedHTML::Instance().HtmlToPlainTextFor(text, cSharedHTML::TextTarget::FileText);
}

std::string DescriptionLine()
{
    return "Converts " + rt::TrimBlanks(SpacedList()) + " files into .txt";
}

std::string ReminderText() { return "Remember to delete the source files (" + SpacedList() + ")"; }

// "books/a.rtf" gives "books/a.txt", and FailedFileFor gives "books/a_FAILED.txt"; a name with no
// extension gets the suffix appended to the whole name.
std::string TextFileFor(const std::string& source) { return WithoutExtension(source) + ".txt"; }

std::string FailedFileFor(const std::string& source) { return WithoutExtension(source) + "_FAILED.txt"; }

size_t ReadableCharacters(std::string_view html)
{
    size_t at = cp1252::FindNoCase(html, "</head>");
    // Counting starts just behind "</head>" (7 characters) when there is one, and at the text's
    // start otherwise. An unclosed comment below hides the rest of the text.
    at = at == 0 ? 0 : at - 1 + 7;
    size_t count = 0;
    while (at < html.size()) {
        const char c = html[at];
        const char next = at + 1 < html.size() ? html[at + 1] : '\0';
        if (c == '<' && html.substr(at, 4) == "<!--") {
            at = PastNoCase(html, "-->", at + 4);
        } else if (c == '<' && (IsAsciiLetter(next) || next == '/' || next == '!' || next == '?')) {
            // Reached only for "<" before a letter, "/", "!" or "?"; any other "<", as in "a < b",
            // falls through and is counted as text.
            const size_t end = html.find('>', at);
            if (end == std::string_view::npos) {
                // A tag start with no end is text, as the tag stripping leaves it.
                ++count;
                ++at;
            } else if (cp1252::EqualsNoCase(html.substr(at, 6), "<style") && !IsAsciiAlnum(html[at + 6])) {
                at = PastNoCase(html, "</style>", at);
            } else {
                at = end + 1;
            }
        } else if (const size_t length = c == '&' ? ReferenceLength(html, at) : 0; length > 0) {
            // "&amp;&nbsp;x" counts 2: one for the entity, none for the no-break space and one for
            // the x.
            count += IsNoBreakSpace(html.substr(at, length)) ? 0 : 1;
            at += length;
        } else {
            count += Invisible(static_cast<unsigned char>(c)) ? 0 : 1;
            ++at;
        }
    }
    return count;
}

size_t VisibleCharacters(std::string_view text)
{
    size_t count = 0;
    for (char c : text)
        count += Invisible(static_cast<unsigned char>(c)) ? 0 : 1;
    return count;
}

// readable - readable/2 is half rounded up and cannot underflow. With readable 7 the bar is 4, so
// written 3 is far shorter and 4 is not; with readable 0, nothing is far shorter.
bool FarShorter(size_t written, size_t readable) { return written < readable - readable / 2; }

std::string RunSummary(const std::vector<KeptSource>& notConverted, const std::vector<KeptSource>& notDeleted)
{
    std::string text;
    if (!notConverted.empty())
        text = Listed("These files were not converted and are kept:", notConverted);
    if (!notDeleted.empty())
        text += (text.empty() ? "" : "\r\n\r\n") + Listed("These files were converted but not deleted:", notDeleted);
    if (!text.empty())
        text += "\r\n\r\nThe log has the details.";
    return text;
}

} // namespace recaster
