/*
 * Holds the single table of book extensions and derives the book pattern, the dotted extension
 * lists and the extension lookup from it. Each of these walks the table in stored order, so
 * reordering rows reorders every list.
 */
#include "formats/BookExtensions.h"

#include "platform/Cp1252.h"

namespace bookloaders {

namespace {

// QRHTML is the only row left out of the pattern, and the archive rows choose None.
constexpr BookExtension kExtensions[] = {
    {"TXT", BookFormat::Text, true},      {"BRN", BookFormat::BRN, true},
    {"BFL", BookFormat::BFL, true},       {"HTM", BookFormat::HTML, true},
    {"HTML", BookFormat::HTML, true},     {"RTF", BookFormat::RTF, true},
    {"TEXT", BookFormat::Text, true},     {"QRTXT", BookFormat::Text, true},
    {"QRHTM", BookFormat::HTML, true},    {"QRHTML", BookFormat::HTML, false},
    {"QRRTF", BookFormat::RTF, true},     {"PDB", BookFormat::PalmDOC, true},
    {"PRC", BookFormat::PalmDOC, true},   {"ZIP", BookFormat::None, true},
    {"QRZIP", BookFormat::None, true},    {"QRRAR", BookFormat::None, true},
    {"RAR", BookFormat::None, true},
};

} // namespace

std::span<const BookExtension> BookExtensions() { return kExtensions; }

const std::string& BookPattern()
{
    // Built once on first call; ';' goes only between entries.
    static const std::string pattern = [] {
        std::string text;
        for (const BookExtension& e : kExtensions) {
            if (!e.InPattern)
                continue;
            if (!text.empty())
                text += ';';
            text += "*.";
            text += e.Name;
        }
        return text;
    }();
    return pattern;
}

std::string DottedExtensionList(std::span<const BookFormat> formats)
{
    std::string text;
    for (const BookExtension& e : kExtensions) {
        // The table, not formats, sets the order: {RTF, HTML} gives
        // ".htm.html.rtf.qrhtm.qrhtml.qrrtf". The break keeps a duplicate format from adding a row
        // twice.
        for (BookFormat f : formats) {
            if (f == e.Format) {
                text += '.';
                text += cp1252::ToLower(e.Name);
                break;
            }
        }
    }
    return text;
}

BookFormat FormatOfExtension(std::string_view extension)
{
    // Names are stored upper case, so upper-casing the input makes the match ignore case: "htm"
    // gives HTML, while "zip" gives None, as an unknown extension does.
    const std::string upper = cp1252::ToUpper(extension);
    for (const BookExtension& e : kExtensions) {
        if (e.Name == upper)
            return e.Format;
    }
    return BookFormat::None;
}

} // namespace bookloaders
