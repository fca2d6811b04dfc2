// HTML's own whitespace rules, applied to the source before the tag steps.
#include "formats/cSharedHTML.h"

#include <algorithm>
#include <vector>

#include "formats/InPlacePieces.h"
#include "formats/cSharedHTML_detail.h"
#include "platform/ByteScan.h"
#include "platform/Cp1252.h"
#include "platform/ParallelFor.h"

namespace {

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The characters that HTML source lays out text with, outside a <pre> block one blank.
bool IsSourceBlank(char c) { return c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == ' '; }

// True when text at i is the opening or closing tag of name ("<pre", "</pre"),
// the name ended by something other than a letter or digit.
bool IsTag(std::string_view text, size_t i, std::string_view name, bool closing)
{
    size_t at = i + (closing ? 2 : 1);
    if (text[i] != '<' || (closing && (i + 1 >= text.size() || text[i + 1] != '/')))
        return false;
    if (at + name.size() > text.size() ||
        !cp1252::EqualsNoCase(text.substr(at, name.size()), name))
        return false;
    return at + name.size() == text.size() || !IsNameChar(text[at + name.size()]);
}

// True when the text holds a tag that ends a line. A text without one (plain
// text that merely holds a bold tag or a character reference) has only its
// own line ends to show its paragraphs, and keeps them.
bool HasLineEndingTags(std::string_view text)
{
    static constexpr std::string_view kNames[] = {"p", "br", "div", "h1", "h2", "h3", "h4", "h5", "h6",
                                                  "li", "tr", "pre", "table", "body", "html", "blockquote"};
    for (size_t i = text.find('<'); i != std::string::npos; i = text.find('<', i + 1)) {
        bool closing = i + 1 < text.size() && text[i + 1] == '/';
        for (std::string_view name : kNames) {
            if (IsTag(text, i, name, closing))
                return true;
        }
    }
    return false;
}

} // namespace

void cSharedHTML::CollapseSourceLines(std::string& LoadedString) { htmldetail::CollapseSourceLines(LoadedString); }

void cSharedHTML::TrimHeadAndCollapseSourceLines(std::string& LoadedString)
{
    htmldetail::CollapseSourceLines(LoadedString, InPlaceWriter::kPieceBytes, 0, HeadEnd(LoadedString));
}

namespace {

// Collapses in[from, to) through out. Where the source holds no "<pre" at
// all (mayHoldPre false), no preformatted block is looked for, and nothing
// outside [from, to) is read.
void Collapse(const std::string& in, size_t from, size_t to, InPlaceWriter& out, bool mayHoldPre)
{
    bool inPre = false;
    bool skipFirstLineEnd = false; // the line end right behind <pre> belongs to the tag
    bool noTagEnd = false;         // no ">" further on: searched once, not again
    for (size_t i = from; i < to; ++i) {
        out.Read(i);
        char c = in[i];
        if (!inPre && c != '<' && !IsSourceBlank(c)) {
            // A run of text outside a preformatted block goes over as it is,
            // with the single blanks between its words.
            // It ends at a tag, at a source blank other than a blank, or at
            // a blank behind a blank.
            size_t j = rt::FirstOf<'<', '\r', '\n', '\t', '\f'>(in.data(), i + 1, to);
            if (const size_t twice = rt::FirstDoubled<' '>(in.data(), i, j); twice < j)
                j = twice + 1;
            out.Keep(i, j);
            i = j - 1;
            continue;
        }
        if (c == '<') {
            if (mayHoldPre && !inPre && !noTagEnd && IsTag(in, i, "pre", false)) {
                size_t end = in.find('>', i);
                noTagEnd = end == std::string::npos;
                if (end != std::string::npos) {
                    out.Keep(i, end + 1);
                    i = end;
                    inPre = true;
                    skipFirstLineEnd = true;
                    continue;
                }
            } else if (mayHoldPre && inPre && IsTag(in, i, "pre", true)) {
                inPre = false;
            }
            skipFirstLineEnd = false;
            out.Append(c);
            continue;
        }
        if (inPre) {
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n')
                    ++i;
                // Each line of a preformatted block keeps its end, written as an
                // empty line so that the reformatter does not join the lines.
                if (!skipFirstLineEnd)
                    out.Append("\n\n");
            } else {
                out.Append(c);
            }
            skipFirstLineEnd = false;
            continue;
        }
        if (IsSourceBlank(c)) {
            if (out.Last() != ' ')
                out.Append(' ');
            continue;
        }
        out.Append(c);
    }
}

} // namespace

namespace htmldetail {

// The new form is written over the source as the source is read, so a large
// book is not held twice; every look at the source is at or ahead of the
// reading. A long source without preformatted blocks is collapsed in
// segments in parallel: each begins with a character that is not a source
// blank, which goes over as it is whatever came before, so nothing carries
// over from one segment to the next.
void CollapseSourceLines(std::string& LoadedString, size_t pieceBytes, size_t segments, size_t dropFront)
{
    std::string& in = LoadedString;
    dropFront = std::min(dropFront, in.size());
    const std::string_view kept = std::string_view(in).substr(dropFront);
    if (!HasLineEndingTags(kept)) {
        in.erase(0, dropFront);
        return;
    }
    const unsigned workers = rt::WorkersFor(kept.size());
    if (segments == 0)
        segments = rt::SegmentsFor(kept.size());
    if (segments > 1 && cp1252::FindNoCase(kept, "<pre") == 0) {
        // The bytes dropped from the front lie in no segment: the joining of
        // the segments moves the text over them.
        std::vector<size_t> starts = SegmentStarts(kept.size(), segments, [&](size_t at, size_t before) {
            while (at < before && IsSourceBlank(kept[at]))
                ++at;
            return at < before ? at : std::string::npos;
        });
        for (size_t& start : starts)
            start += dropFront;
        InPlaceSegments(in, starts, workers, [&](size_t from, size_t to, InPlaceWriter& out) {
            Collapse(in, from, to, out, false);
        });
        return;
    }
    in.erase(0, dropFront);
    InPlaceWriter out(in, pieceBytes);
    Collapse(in, 0, in.size(), out, true);
    out.Finish();
}

} // namespace htmldetail

bool cSharedHTML::EndsLinesWithTags(std::string_view text) { return HasLineEndingTags(text); }
