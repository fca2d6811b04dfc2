/*
 * Turns Project Gutenberg Australia's fetched catalogue into lines of GutIndex.txt.
 * ParsePGAustralia reads catalogue.txt, has CutCatalogueBody strip the page around its records,
 * decodes them and passes them to AustralianCatalogueLines, then appends the result to the index.
 * RecordReader keeps one position into a view of the text; Field and RestOfLine each move it past
 * what they consume, so a record's parts must be read in folder, name, type, title order.
 */
#include "collection/GutAustralia.h"

#include "collection/CatalogueFile.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"

namespace gutcat {

namespace {

// Reads the records field by field, as comma-separated values in which a line
// end (CR LF or LF) also ends a field.
class RecordReader {
public:
    explicit RecordReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    // Passes over blank lines where a record would begin.
    void SkipBlankLines()
    {
        // Each pass skips leading spaces and tabs; only when a line end follows them is the line
        // consumed, otherwise the position stays at the line's start and the blanks are left for
        // Field.
        for (;;) {
            size_t p = pos_;
            while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t'))
                ++p;
            const size_t after = LineEndAfter(p);
            if (after == p)
                return;
            pos_ = after;
        }
    }

    std::string Field()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
        if (AtEnd())
            return {};
        std::string field;
        // Example: in a ,"b,c"x,html the fields are "a", "b,c" (the x dropped) and "html"; a
        // quoted field takes the text up to the next quote as it stands.
        if (text_[pos_] == '"') {
            const size_t close = text_.find('"', pos_ + 1);
            const size_t stop = close == std::string_view::npos ? text_.size() : close;
            field = std::string(text_.substr(pos_ + 1, stop - pos_ - 1));
            pos_ = close == std::string_view::npos ? text_.size() : close + 1;
            // Whatever stands between the closing quote and the delimiter is dropped.
            while (pos_ < text_.size() && text_[pos_] != ',' && LineEndAfter(pos_) == pos_)
                ++pos_;
        } else {
            size_t p = pos_;
            while (p < text_.size() && text_[p] != ',' && LineEndAfter(p) == p)
                ++p;
            field = rt::TrimBlanksRight(text_.substr(pos_, p - pos_));
            pos_ = p;
        }
        // A comma or a line end is consumed as the delimiter; at the text's end LineEndAfter
        // leaves the position where it is.
        if (pos_ < text_.size() && text_[pos_] == ',')
            ++pos_;
        else
            pos_ = LineEndAfter(pos_);
        return field;
    }

    // The rest of the line, without its line end.
    std::string RestOfLine()
    {
        size_t p = pos_;
        while (p < text_.size() && LineEndAfter(p) == p)
            ++p;
        std::string rest(text_.substr(pos_, p - pos_));
        pos_ = LineEndAfter(p);
        return rest;
    }

private:
    // Where the line end at p stops; p itself when no line end stands there.
    size_t LineEndAfter(size_t p) const
    {
        // A lone CR is not a line end, so it stays inside a field.
        if (p < text_.size() && text_[p] == '\n')
            return p + 1;
        if (p + 1 < text_.size() && text_[p] == '\r' && text_[p + 1] == '\n')
            return p + 2;
        return p;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

bool CutCatalogueBody(std::string_view page, std::string& body)
{
    // The search runs in a lowered copy so any letter case matches, and the offsets found are used
    // on page. Example: "x<PRE>ab</pre>" gives body "ab".
    const std::string lower = cp1252::ToLower(page);
    const size_t open = lower.find("<pre>");
    if (open == std::string::npos)
        return false;
    const size_t start = open + 5;
    const size_t close = lower.rfind("</pre>");
    // A "</pre>" that stands before the body's start, or none at all, lets the body run to the
    // text's end.
    const size_t stop = close == std::string::npos || close < start ? page.size() : close;
    body = std::string(page.substr(start, stop - start));
    return true;
}

std::string AustralianCatalogueLines(std::string_view records)
{
    std::string out;
    RecordReader reader(records);
    for (;;) {
        reader.SkipBlankLines();
        if (reader.AtEnd())
            break;
        const std::string folder = reader.Field();
        std::string name = reader.Field();
        const std::string type = reader.Field();
        const std::string title = rt::TrimBlanks(reader.RestOfLine());
        // The record's fields are read before this check, so an empty name still moves the reader
        // on.
        if (name.empty())
            continue;
        out += '/';
        out += folder;
        out += '/';
        // Example: record "etext01,0100011,html,A Title" gives "/etext01/0100011h.html, *PG-OZ* A
        // Title" and CR LF; "HTML" in any letter case counts.
        if (cp1252::EqualsNoCase(type, "html")) {
            if (name.back() != 'h')
                name += 'h';
            out += name;
            out += ".html";
        } else {
            out += name;
            out += ".txt";
        }
        out += ", *PG-OZ* ";
        out += title;
        out += "\r\n";
    }
    return out;
}

void ParsePGAustralia(const std::string& folder)
{
    const std::string catalogueName = InFolder(folder, "catalogue.txt");
    if (!rt::FileExists(catalogueName)) {
        rt::Interaction().MsgBox("PG Australia file not found. Please download again.", rt::vbOKOnly, "");
        return;
    }
    // Failing steps are passed over without a message or a trail entry.
    try {
        std::string records = rt::ReadWholeFile(catalogueName);
        std::string body;
        // catalogue.txt is rewritten only when the page wrapper was found; a failed rewrite is
        // ignored and parsing goes on with the cut records.
        if (CutCatalogueBody(records, body)) {
            records.swap(body);
            try {
                ReplaceCatalogueFile(catalogueName, records);
            } catch (...) {
            }
        }
        // Decoding comes after the rewrite, so catalogue.txt keeps the fetched bytes as they were.
        const std::string lines = AustralianCatalogueLines(DecodeFetchedText(records));
        const std::string indexName = InFolder(folder, "GutIndex.txt");
        std::string index;
        // Without an index the new file holds only these lines; otherwise the whole index is
        // written again with them after it.
        if (rt::FileExists(indexName))
            index = rt::ReadWholeFile(indexName);
        ReplaceCatalogueFile(indexName, index + lines);
    } catch (...) {
    }
}

} // namespace gutcat
