#include "engine/clsReindex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <climits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/EngineHost.h"
#include "engine/RaisedFlag.h"
#include "engine/modSubs.h"
#include "formats/BookText.h"
#include "platform/Clock.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"
#include "platform/ParallelFor.h"
#include "platform/WorkAhead.h"

using namespace booktext;

namespace {

// The next blank at or after from: most words are short, so the first bytes
// are looked at here and only a longer stretch goes to the library search.
size_t NextBlank(const std::string& text, size_t from)
{
    const size_t near = std::min(text.size(), from + 16);
    for (size_t i = from; i < near; ++i)
        if (text[i] == ' ')
            return i;
    return near < text.size() ? text.find(' ', near) : std::string::npos;
}

// Names as views, measured once: the guards run for every word.
constexpr std::string_view kModule = "clsReindex";

// One bit for each byte pagination looks for in a word: the codes 0x80 to
// 0x88, the line feed, the NUL that ends what is drawn of it and the "[" a
// picture tag opens with.
constexpr std::array<uint32_t, 256> kWordBits = [] {
    std::array<uint32_t, 256> bits{};
    for (int c = 0x80; c <= 0x88; ++c)
        bits[static_cast<size_t>(c)] = 1u << (c - 0x80);
    bits[static_cast<unsigned char>(kLineFeed)] = 1u << 9;
    bits[0] = 1u << 10;
    bits[static_cast<unsigned char>(kPictureTag[0])] = 1u << 11;
    return bits;
}();

// The bytes that take a word off the short code path of clsReindex::Run::PlaceShortWord:
// every byte kWordBits marks, the dash a word may be cut at and the blank
// that ends it.
constexpr std::array<bool, 256> kNotPlain = [] {
    std::array<bool, 256> stops{};
    for (size_t c = 0; c < 256; ++c)
        stops[c] = kWordBits[c] != 0;
    stops[static_cast<unsigned char>('-')] = true;
    stops[static_cast<unsigned char>(' ')] = true;
    return stops;
}();

// The longest word that is never cut to fit a line.
constexpr size_t kShortWord = 20;
static_assert(kShortWord + 1 <= clsFontMetrics::kExactRun);

// The codes and other marks a word holds, found in one pass over the word.
struct CodeSet {
    uint32_t bits = 0;
    explicit CodeSet(std::string_view s)
    {
        for (char c : s)
            bits |= kWordBits[static_cast<unsigned char>(c)];
    }
    bool Holds(char c) const { return (bits & kWordBits[static_cast<unsigned char>(c)]) != 0; }
};

} // namespace

// The working state of one run.
struct clsReindex::Run {
    std::string& text;
    PageTable& table;
    int32_t linesPerPage;

    int64_t scan = 1;       // where the next word starts (1-based)
    int64_t wordStart = 1;  // where the word read last from the text starts
    int64_t blank = 0;      // where the last word read ended; 0 when no blank is left
    bool cutAtHyphen = false;
    bool runOver = false;
    bool lineEnd = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int32_t lineCount = 0;
    int32_t countBeforeBreak = 0; // the line count before a page-break code forced it
    bool pageBreak = false;       // the word (or the piece of it placed) holds the page-break code
    int64_t pageBreakAt = 0;      // where that code stands (1-based)
    // The line so far, as far as its codes and whether it is empty go (a
    // short plain word leaves only a blank: see PlaceShortWord), and its width.
    std::string lineText;
    double lineWidth = 0;
    // The last style code of each kind (bold, italic, underline) in the lines
    // placed on the page so far: 1 an opening code, 0 a closing one, -1 none.
    std::array<int8_t, 3> pageStyles{-1, -1, -1};
    bool passed = false;
    // The page may still end an empty first line, which the renderer does not
    // draw: it has drawn nothing, and does not start at the line feed of a
    // line the page before counted (the renderer's empty first line there).
    bool firstLineMayBeEmpty = true;
    // The last drawn character of the text (1-based, 0 for none; -1 until
    // asked). A page laid out for drawing whose text goes on behind it has
    // none: kNoEnd.
    int64_t lastDrawn = -1;
    static constexpr int64_t kNoEnd = INT64_MAX;
    // Where the line in progress begins (1-based), and whether it begins with
    // the paragraph indent.
    int64_t lineFrom = 1;
    bool lineIndented = false;
    // A page laid out for drawing (clsReindex::LayOutPage): every line
    // counted, in order. Null in a pagination.
    std::vector<PageLine>* laidOut = nullptr;
    // A pagination's counted lines, with their pages, when asked for.
    std::vector<CountedLine>* counted = nullptr;
    const std::string_view addPageProc = modSubs::ProcName("AddPage", "sub addpage");

    // A word too wide for a line is placed piece by piece. The pieces are
    // views into one copy of the word; the remainder is the suffix from
    // remainderAt. The last places of the codes in the copy answer "does the
    // remainder hold it" without reading the remainder again.
    std::string longWord;
    bool remainderPending = false;
    size_t remainderAt = 0;
    // The bold and italic in force where the remainder begins, in text order:
    // a piece is measured character by character in the styles its codes
    // switch, as it is drawn, so its width depends on nothing behind it (a
    // page that ends inside the word holds only its own pieces).
    std::array<bool, 2> longStyles{};
    std::array<int64_t, 256> lastCode{};
    int64_t lastPictureTag = -1;

    // The first "-" at or after dashFrom (1-based; 0 when there is none).
    int64_t dash = 0;
    int64_t dashFrom = 0;
    bool dashKnown = false;

    // How far the text was looked at for separators, and the last one found
    // up to there: where the next page starts.
    int64_t sepCursor = 0;
    int64_t lastSeparator = 0;

    double pictureLines = 0;
    int32_t lastReported = -1; // the last page count told

    // A worker's record of its piece: every line closed, and the style codes
    // of the lines committed before each.
    std::vector<LineMark> lines;
    std::vector<StyleMark> styles;

    Run(std::string& t, PageTable& p, int32_t l) : text(t), table(p), linesPerPage(l) {}

    // A line is closed; a page it closes starts at NextStart(separator, own),
    // which the run works out where it knows the page being closed.
    void MarkLine(int64_t separator, int64_t own, bool wordEnds)
    {
        lines.push_back({static_cast<int32_t>(separator), static_cast<int32_t>(own), wordEnds});
    }
    // The style codes committed since the last mark.
    void MarkStyles()
    {
        if (pageStyles == std::array<int8_t, 3>{-1, -1, -1})
            return;
        styles.push_back({lines.size(), pageStyles});
        pageStyles = {-1, -1, -1};
    }
    // The state every run is in after the line feed word in front of at: a
    // fresh line, the styles open as given.
    void StartLineAt(int64_t at, const std::array<bool, 3>& open, const clsFontMetrics& fm)
    {
        scan = at;
        bold = open[0];
        italic = open[1];
        underline = open[2];
        lineEnd = false;
        remainderPending = false;
        dashKnown = false;
        lineText = "   ";
        lineWidth = fm.WordWidth(bold, italic, lineText);
    }
    std::array<bool, 3> Open() const { return {bold, italic, underline}; }

    // The line so far joins the page: its style codes count for the page.
    void CommitLine()
    {
        // Most lines hold no code at all: they are passed over sixteen bytes at a time.
        size_t from = 0;
#if defined(__SSE2__)
        const __m128i lastCode = _mm_set1_epi8(static_cast<char>(kUnderlineOff + 1));
        // Signed, the bytes 0x80 to 0x88 are those below 0x89.
        auto holdsCode = [&](size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lineText.data() + at));
            return _mm_movemask_epi8(_mm_cmplt_epi8(v, lastCode)) != 0;
        };
        while (from + 16 <= lineText.size() && !holdsCode(from))
            from += 16;
        // Fewer than sixteen bytes left: the line's last sixteen, read again
        // where they overlap, tell whether any code is left.
        if (from >= 16 && from + 16 > lineText.size() && from < lineText.size() && !holdsCode(lineText.size() - 16))
            return;
#endif
        for (char c : std::string_view(lineText).substr(from)) {
            switch (c) {
            case kBoldOn: pageStyles[0] = 1; break;
            case kBoldOff: pageStyles[0] = 0; break;
            case kItalicOn: pageStyles[1] = 1; break;
            case kItalicOff: pageStyles[1] = 0; break;
            case kUnderlineOn: pageStyles[2] = 1; break;
            case kUnderlineOff: pageStyles[2] = 0; break;
            default: break;
            }
        }
    }

    int64_t Length() const { return static_cast<int64_t>(text.size()); }

    // Most words are short and hold no code, no dash and no picture: such a
    // word is read, measured and placed in one pass over its bytes, with
    // exactly the sums and steps of the word-by-word code path. On the line begun
    // when it fits; else the line so far is committed and the word begins the
    // next, which the caller then counts or marks. kNone, with nothing
    // changed, for any other word (that code path then takes it).
    enum class Placed { kNone, kOnLine, kOnNextLine };
    Placed PlaceShortWord(const clsFontMetrics& fm, double lineWidthMax)
    {
        if (remainderPending || lineEnd)
            return Placed::kNone;
        const size_t from = static_cast<size_t>(scan - 1);
        const size_t limit = std::min(text.size(), from + kShortWord + 1);
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        size_t at = from;
        // The word's widths and then its blank's, from its first byte on.
        auto measure = [&](const auto& table) {
            std::remove_cvref_t<decltype(table[0])> sum{};
            for (; at < limit && !kNotPlain[bytes[at]]; ++at)
                sum += table[bytes[at]];
            return sum + table[static_cast<unsigned char>(' ')];
        };
        // Whole numbers, where the table has them: no sum waits for the one before it.
        const std::array<int32_t, 256>* units = fm.Sixtyfourths(bold, italic);
        const float w = units ? static_cast<float>(measure(*units)) / 64 : measure(fm.Table(bold, italic));
        if (at >= limit || bytes[at] != ' ')
            return Placed::kNone;
        // An empty word (two separators in a row) is a blank at the line's
        // end: it never begins a line, so that a page starts at a separator
        // in front of a word.
        const bool fits = lineWidth + static_cast<double>(w) <= lineWidthMax || at == from;
        blank = static_cast<int64_t>(at) + 1;
        cutAtHyphen = false;
        wordStart = static_cast<int64_t>(from) + 1;
        scan = blank + 1;
        pageBreak = false;
        // The line's text is kept for its codes and whether it is empty: a
        // word without codes leaves a blank in it, not its letters.
        if (fits) {
            if (lineText.empty())
                lineText = ' ';
            lineWidth += w;
            return Placed::kOnLine;
        }
        CommitLine();
        lineText = ' ';
        lineWidth = w;
        return Placed::kOnNextLine;
    }

    int64_t NextDash()
    {
        if (!dashKnown || scan < dashFrom || (dash != 0 && dash < scan)) {
            const size_t at = scan - 1 < Length() ? text.find('-', static_cast<size_t>(scan - 1))
                                                  : std::string::npos;
            dash = at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1;
            dashFrom = scan;
            dashKnown = true;
        }
        return dash;
    }

    // The later of the last blank and the last line feed at or before q
    // (1-based), 0 when there is none. q never moves back during a run.
    int64_t LastSeparator(int64_t q)
    {
        if (q < 1)
            return 0;
        if (q > Length())
            q = Length();
        if (q < sepCursor) { // not reached by the forward scan: search back
            for (int64_t i = q; i >= 1; --i)
                if (text[i - 1] == ' ' || text[i - 1] == '\n')
                    return i;
            return 0;
        }
        // Back from q to the scan's last place: the first separator met is
        // the last one; none there leaves the one found before.
        for (int64_t i = q; i > sepCursor; --i) {
            const char c = text[i - 1];
            if (c == ' ' || c == '\n') {
                lastSeparator = i;
                break;
            }
        }
        sepCursor = q;
        return lastSeparator;
    }

    // The separator in front of the word that starts at start (1-based): the
    // blank or line feed in front of it, or, behind the dash that ended the
    // word before, the word's own first character: the first part of a
    // hyphenated word stays on the page whose last line holds it.
    int64_t SeparatorInFront(int64_t start)
    {
        if (start > 1 && text[static_cast<size_t>(start - 2)] == '-')
            return start;
        return LastSeparator(start - 1);
    }

    // Where the next page starts when it opens with the text at own: at
    // separator, the blank or line feed in front of that text's word (0 for
    // none), when it lies past the start of the page being closed; else at
    // own itself. The second is text without a separator of its own on the
    // closed page: the text's first word, a part after a dash when the page
    // began in front of the hyphenated word, the text behind a page-break
    // word cut at a dash, a word whose line feed began the page.
    int64_t NextStart(int64_t separator, int64_t own) const
    {
        return separator > table.PageIndex[static_cast<size_t>(table.Numberpages)] ? separator : own;
    }
    // The last character of the word read last, its separator not counted:
    // the scan stays in front of the text's last word, which has none.
    int64_t WordEnd() const { return blank == 0 ? Length() : scan - 2; }
    // Where the text behind the word read last begins: at the blank that ends
    // it, or after the dash it was cut at (no page starts at a dash) or the
    // page-break code it was cut behind.
    int64_t BehindWord() const
    {
        if (blank == 0)
            return Length() + 1;
        const char end = text[static_cast<size_t>(blank - 1)];
        return end == '-' || end == kPageBreak ? blank + 1 : blank;
    }
    // The page-break code in the word read from from (0-based; the word runs
    // to its blank, or up to and with the dash it is cut at) when more of the
    // word follows it, as an HTML book's "[pb]" glued to the first word of the
    // next block leaves it: the word then ends with the code, and the page the
    // code closes is followed by one that starts right behind it. Its 1-based
    // place, or 0. A picture tag in front of the code keeps the word whole:
    // its spacer lines go in at the blank behind it.
    int64_t PageBreakInside(size_t from) const
    {
        const size_t end = blank == 0 ? text.size() : static_cast<size_t>(blank) - (cutAtHyphen ? 0 : 1);
        const std::string_view word = std::string_view(text).substr(from, end - from);
        const size_t code = word.find(kPageBreak);
        if (code == std::string_view::npos || code + 1 == word.size() ||
            word.substr(0, code).find(kPictureTag) != std::string_view::npos)
            return 0;
        return static_cast<int64_t>(from + code) + 1;
    }

    // Whether the page in progress draws anything in front of position at
    // (1-based): a character other than a blank, a line feed or a style or
    // layout code (an ellipsis is drawn). Read back from at, so a page that
    // draws at once costs a step or two.
    bool PageDrawsBefore(int64_t at) const
    {
        const int64_t from = std::max<int64_t>(1, table.PageIndex[static_cast<size_t>(table.Numberpages)]);
        for (int64_t i = std::min(at, Length() + 1) - 1; i >= from; --i)
            if (IsDrawn(text[static_cast<size_t>(i - 1)]))
                return true;
        return false;
    }

    int64_t LastDrawn()
    {
        if (lastDrawn < 0) {
            lastDrawn = 0;
            for (int64_t i = Length(); i >= 1; --i)
                if (IsDrawn(text[static_cast<size_t>(i - 1)])) {
                    lastDrawn = i;
                    break;
                }
        }
        return lastDrawn;
    }
    // Whether the text draws anything behind position at (1-based): a
    // page-break code with nothing drawn behind it ends the text's last page.
    bool TextDrawsAfter(int64_t at) { return LastDrawn() > at; }

    // The line in progress ends in front of end (1-based), and the next one
    // begins there, with the paragraph indent when indented. Whether the line
    // counts: the page's undrawn first line does not (LineUndrawn), nor a
    // line that begins behind the text's last drawn character, whatever
    // blanks, line ends and codes end the text, so that no page is made of
    // them. A page laid out for drawing keeps each line that counts.
    bool CloseLine(int64_t end, bool indented)
    {
        const bool counts = !LineUndrawn(end) && lineFrom <= LastDrawn();
        if (counts && laidOut)
            laidOut->push_back({lineFrom, end, lineIndented});
        if (counts && counted)
            counted->push_back({table.Numberpages, {lineFrom, end, lineIndented}});
        lineFrom = end;
        lineIndented = indented;
        return counts;
    }

    // Whether the line that ends in front of position end (1-based) is the
    // page's empty first line, which the renderer does not draw and which
    // therefore counts no line: the page draws nothing in front of end. Once
    // the page draws something, no later line of it is asked about again.
    bool LineUndrawn(int64_t end)
    {
        if (!firstLineMayBeEmpty)
            return false;
        firstLineMayBeEmpty = false;
        const int64_t from = std::max<int64_t>(1, table.PageIndex[static_cast<size_t>(table.Numberpages)]);
        if (end <= from)
            return true;
        return modSubs::PageDrawsNothingBefore(std::string_view(text).substr(static_cast<size_t>(from - 1)),
                                               static_cast<size_t>(end - from));
    }

    void TakeLongWord(std::string_view word)
    {
        longWord.assign(word);
        lastCode.fill(-1);
        for (size_t i = 0; i < longWord.size(); ++i)
            lastCode[static_cast<unsigned char>(longWord[i])] = static_cast<int64_t>(i);
        const size_t tag = longWord.rfind(kPictureTag);
        lastPictureTag = tag == std::string::npos ? -1 : static_cast<int64_t>(tag);
    }
};

void clsReindex::Pump() { rt::Pump().ProcessEvents(); }

std::string clsReindex::NewLines(int32_t count) const
{
    if (!spacers_)
        return {};
    if (count < 0)
        rt::Raise(rt::errInvalidCall);
    std::string lines;
    lines.reserve(static_cast<size_t>(count) * kBreakToken.size());
    for (int32_t i = 0; i < count; ++i)
        lines.append(kBreakToken);
    return lines;
}

void clsReindex::AddLines(Run& r, int64_t position, int32_t count)
{
    if (!spacers_)
        return;
    rt::Guard(modSubs::ProcName("AddLines", "sub addlines"), kModule, [&] {
        if (position < 1 || position > r.Length())
            rt::Raise(rt::errInvalidCall);
        const std::string lines = NewLines(count);
        r.text.replace(static_cast<size_t>(position - 1), 1, lines);
        const int64_t delta = static_cast<int64_t>(lines.size()) - 1;
        if (r.lastDrawn > position && r.lastDrawn != Run::kNoEnd)
            r.lastDrawn += delta;
        if (r.dashKnown) {
            if (r.dash > position)
                r.dash += delta;
            else if (r.dash == position)
                r.dashKnown = false;
            if (r.dashFrom > position)
                r.dashKnown = false;
        }
    });
}

void clsReindex::AddPage(Run& r, int64_t start)
{
    rt::Guard(r.addPageProc, kModule, [&] {
        PageTable& t = r.table;
        // Lines that hold none of the text (an empty line in front of a word
        // too wide for it, where the page starts at that word itself: the
        // text's first word, or one right behind a page-break word cut at a
        // dash) make no page.
        // Nor does what follows the text's last drawn character: the blanks,
        // line ends and codes that end the text (a page-break code among
        // them) would make a page that draws nothing.
        if (start == t.PageIndex[static_cast<size_t>(t.Numberpages)] || start > r.LastDrawn()) {
            r.lineCount = 0;
            return;
        }
        ++t.Numberpages;
        if (t.Numberpages >= t.UBound())
            t.Grow(static_cast<int32_t>(std::nearbyint(t.Numberpages * 1.5)));
        const int32_t p = t.Numberpages;
        t.PageIndex[p] = static_cast<int32_t>(start);
        // A style is open on the next page when the last of its codes on this
        // page opens it; a page without its codes passes the state on.
        auto flag = [&](int8_t last, std::vector<uint8_t>& index) {
            index[p] = last < 0 ? index[p - 1] : static_cast<uint8_t>(last);
        };
        flag(r.pageStyles[0], t.BoldIndex);
        flag(r.pageStyles[1], t.ItalicIndex);
        flag(r.pageStyles[2], t.UnderlineIndex);
        r.pageStyles = {-1, -1, -1};
        r.lineCount = 0;
        r.firstLineMayBeEmpty = start > r.Length() || r.text[static_cast<size_t>(start - 1)] != kLineFeed;
    });
}

namespace {

// Where a piece of a spread run starts: the word after a bare line feed word
// (the break token " \n "). Every run passes that word, whatever came before
// it, and leaves it with a fresh line: only the open styles, the line count
// and the page's style codes carry over. Positions are 1-based scan places;
// the first piece starts at 1.
std::vector<int64_t> PieceStarts(const std::string& text, size_t pieceBytes)
{
    std::vector<int64_t> starts{1};
    size_t from = pieceBytes;
    while (from < text.size()) {
        const size_t token = text.find(kBreakToken, from);
        if (token == std::string::npos || token + kBreakToken.size() >= text.size())
            break;
        starts.push_back(static_cast<int64_t>(token + kBreakToken.size()) + 1);
        from = token + kBreakToken.size() + pieceBytes;
    }
    return starts;
}

// True when a picture tag starts in the text's bytes [from, to) (1-based):
// its spacer lines change the text, which no worker may be reading then.
bool PictureIn(const std::string& text, int64_t from, int64_t to)
{
    const size_t begin = static_cast<size_t>(from - 1);
    const size_t end = std::min(text.size(), static_cast<size_t>(std::min<int64_t>(to, INT32_MAX) - 1) +
                                                 kPictureTag.size() - 1);
    return begin < end && std::string_view(text).substr(begin, end - begin).find(kPictureTag) != std::string_view::npos;
}

// The styles most likely open where a piece starts: those whose last code
// in the stretch before it opens them. A guess, checked against the run's
// own styles before the piece's lines are taken.
constexpr size_t kGuessReach = 64 * 1024;

std::array<bool, 3> GuessStyles(const std::string& text, int64_t start)
{
    std::array<int8_t, 3> last{-1, -1, -1};
    const size_t end = static_cast<size_t>(start - 1);
    const size_t stop = end > kGuessReach ? end - kGuessReach : 0;
    int found = 0;
    for (size_t i = end; i > stop && found < 3; --i) {
        int kind = -1;
        int8_t open = 0;
        switch (text[i - 1]) {
        case kBoldOn: kind = 0; open = 1; break;
        case kBoldOff: kind = 0; break;
        case kItalicOn: kind = 1; open = 1; break;
        case kItalicOff: kind = 1; break;
        case kUnderlineOn: kind = 2; open = 1; break;
        case kUnderlineOff: kind = 2; break;
        default: continue;
        }
        if (last[static_cast<size_t>(kind)] < 0) {
            last[static_cast<size_t>(kind)] = open;
            ++found;
        }
    }
    return {last[0] == 1, last[1] == 1, last[2] == 1};
}

// A piece's worker met something only the run itself may lay out.
struct NotPlain {};

// The run was asked to stop.
struct RunStopped {};

} // namespace

// One piece of a spread run: where it lies, and what its worker recorded.
struct clsReindex::Piece {
    int64_t from = 1;
    int64_t to = 0; // where the next piece starts; past the text for the last
    bool last = false;
};

struct clsReindex::PieceMarks {
    std::array<bool, 3> guess{};
    std::array<bool, 3> exit{};
    std::vector<LineMark> lines;
    std::vector<StyleMark> styles;
};

clsReindex::Spread clsReindex::DefaultSpread() { return {kPieceBytes, 0, true}; }

void clsReindex::NewReindexFile(std::string& FileString, bool InitialReindex, PageTable& Table, bool /*Indent*/,
                                int32_t CurrentLoc, double MaxSentenceLength, int32_t LinesPerPage,
                                double LineHeight)
{
    Run r(FileString, Table, LinesPerPage);
    r.counted = countedLines_;
    const Measures m{MaxSentenceLength, LinesPerPage, LineHeight, CurrentLoc};
    const std::string_view proc = modSubs::ProcName("NewReindexFile", "sub newreindexfile");
    auto step = [proc](auto&& body) { rt::GuardDash(proc, kModule, body); };

    spacers_ = InitialReindex;
    stopped_ = false;
    const RaisedFlag running(paginating_);
    step([&] { Pump(); });
    step([&] {
        const int32_t first = Table.Numberpages;
        Table.Reallocate(rt::CurrentLibraryForm() == LibraryForm::Older ? kOlderCapacity : kInitialCapacity);
        Table.Numberpages = first;
        if (first >= 1 && first <= Table.UBound())
            Table.PageIndex[first] = 1;
        else
            rt::Raise(rt::errSubscript);
    });

    std::vector<int64_t> starts;
    const unsigned workers = spread_.bySize ? rt::WorkersFor(FileString.size()) : spread_.workers;
    if (workers > 0 && spread_.pieceBytes > 0 && FileString.size() > 2 * spread_.pieceBytes &&
        FileString.size() < static_cast<size_t>(INT32_MAX))
        starts = PieceStarts(FileString, spread_.pieceBytes);
    try {
        if (starts.size() > 1 && !PictureIn(FileString, 1, starts[1]))
            SpreadRun(r, m, starts, workers);
        else
            Words<false>(r, cFM, m, kNoStop);
    } catch (const RunStopped&) {
        // The workers have stopped with the spread run's unwinding.
        stopAsked_ = false;
        stopped_ = true;
        return;
    }

    stopAsked_ = false;
    EndRun(Table, CurrentLoc, r.passed);
}

std::vector<clsReindex::PageLine> clsReindex::LayOutPage(std::string pageText, bool goesOn,
                                                         const std::array<bool, 3>& open, const clsFontMetrics& fm,
                                                         double lineWidth, int32_t linesPerPage)
{
    std::vector<PageLine> lines;
    clsReindex engine;
    PageTable table;
    table.Reallocate(16);
    table.PageIndex[1] = 1;
    const int64_t end = static_cast<int64_t>(pageText.size()) + 1;
    // The page's last word ends where the page does: at its separator, or,
    // where the next page opens behind a dash or inside a word, at a blank
    // put there (the run stops in front of it).
    if (goesOn && !pageText.empty() && pageText.back() != ' ')
        pageText += ' ';
    Run r(pageText, table, linesPerPage);
    r.laidOut = &lines;
    if (goesOn)
        r.lastDrawn = Run::kNoEnd;
    r.bold = open[0];
    r.italic = open[1];
    r.underline = open[2];
    // A page that starts on a blank starts with the word behind it, at the
    // start of its first line.
    if (!pageText.empty() && pageText[0] == ' ')
        r.scan = r.lineFrom = 2;
    const Measures m{lineWidth, linesPerPage, 0, 0};
    engine.Words<false>(r, fm, m, goesOn ? end : kNoStop);
    // The line in progress where the page ends is its last, unless nothing
    // was placed on it since the line before ended. A paragraph's indent
    // with the blank in front of the next page's first word behind it is a
    // line of its own: that word did not fit behind the indent.
    if (goesOn && r.lineFrom < end) {
        const std::string_view rest =
            std::string_view(pageText).substr(static_cast<size_t>(r.lineFrom - 1), static_cast<size_t>(end - r.lineFrom));
        if (r.lineIndented || rest.find_first_not_of(std::string_view(" \n", 2)) != std::string_view::npos)
            r.CloseLine(end, false);
    }
    return lines;
}

void clsReindex::Progress(Run& r, const Measures& m)
{
    if (stopAsked_)
        throw RunStopped{};
    const PageTable& Table = r.table;
    const int32_t pages = Table.Numberpages;
    const bool passes = !r.passed && pages > 4 && Table.PageIndex[pages - 3] > m.currentLoc;
    const bool counts = pages % 25 == 0 && pages != r.lastReported;
    if (!passes && !counts)
        return;
    rt::GuardDash(modSubs::ProcName("NewReindexFile", "sub newreindexfile"), kModule, [&] {
        if (passes) {
            r.passed = true;
            if (events_)
                events_->PassedPage(m.currentLoc);
        }
        if (counts) {
            r.lastReported = pages;
            if (events_)
                events_->CurrentPage(pages);
        }
    });
}

template <bool Record>
void clsReindex::Words(Run& r, const clsFontMetrics& fm, const Measures& m, int64_t stopAt)
{
    const int32_t LinesPerPage = m.linesPerPage;
    const double MaxSentenceLength = m.maxSentenceLength;
    const double LineHeight = m.lineHeight;
    const float lineWidthSingle = static_cast<float>(MaxSentenceLength);
    const std::string_view proc = modSubs::ProcName("NewReindexFile", "sub newreindexfile");
    // A worker's failure ends its piece, which the run then lays out itself.
    auto step = [proc](auto&& body) {
        if constexpr (Record) {
            (void)proc;
            body();
        } else {
            rt::GuardDash(proc, kModule, body);
        }
    };
    auto commit = [&r] {
        r.CommitLine();
        if constexpr (Record)
            r.MarkStyles();
    };

    while (!r.runOver && (r.scan < stopAt || r.remainderPending)) {
        if (const Run::Placed placed = r.PlaceShortWord(fm, MaxSentenceLength); placed != Run::Placed::kNone) {
            // As the word-by-word code path closes a line in front of a word.
            if (placed == Run::Placed::kOnNextLine) {
                if constexpr (Record) {
                    r.MarkStyles();
                    r.MarkLine(r.SeparatorInFront(r.wordStart), r.wordStart, true);
                } else if (r.CloseLine(r.wordStart, false) && ++r.lineCount >= LinesPerPage) {
                    AddPage(r, r.NextStart(r.SeparatorInFront(r.wordStart), r.wordStart));
                }
            }
            if constexpr (!Record)
                Progress(r, m);
            continue;
        }
        std::string_view word;
        bool wordInLong = false;
        size_t wordAt = 0; // where the word starts in longWord

        // Next word.
        step([&] {
            if (r.remainderPending) {
                word = std::string_view(r.longWord).substr(r.remainderAt);
                wordInLong = true;
                wordAt = r.remainderAt;
                r.remainderPending = false;
                // The pieces keep the separator that follows the word: a
                // page that opens with one reads the rest of the word up to
                // that dash or blank.
                if (r.blank == 0)
                    r.runOver = true;
                return;
            }
            const size_t from = static_cast<size_t>(r.scan - 1);
            const size_t b = from < r.text.size() ? NextBlank(r.text, from) : std::string::npos;
            const int64_t blank = b == std::string::npos ? 0 : static_cast<int64_t>(b) + 1;
            const int64_t dash = blank != 0 ? r.NextDash() : 0;
            if (dash > r.scan && dash < blank) {
                r.blank = dash;
                r.cutAtHyphen = true;
            } else {
                r.blank = blank;
                r.cutAtHyphen = false;
            }
            // The page-break code a word is cut behind stays with it.
            const int64_t code = r.PageBreakInside(from);
            if (code != 0) {
                r.blank = code;
                r.cutAtHyphen = false;
            }
            if (r.blank == 0) {
                word = from < r.text.size() ? std::string_view(r.text).substr(from) : std::string_view();
                r.runOver = true;
                r.lineEnd = true;
            } else {
                const size_t length = static_cast<size_t>(r.blank - r.scan) + (code != 0 ? 1 : 0);
                word = std::string_view(r.text).substr(from, length);
                r.scan = r.blank + 1;
            }
            r.wordStart = static_cast<int64_t>(from) + 1;
        });

        // Codes anywhere in the word: opening codes count from this word on.
        const CodeSet wordCodes(wordInLong ? std::string_view() : word);
        const std::string_view codedWord = wordInLong ? std::string_view() : word;
        auto holds = [&](char c) {
            if (wordInLong)
                return r.lastCode[static_cast<unsigned char>(c)] >= static_cast<int64_t>(wordAt);
            return wordCodes.Holds(c);
        };
        r.pageBreak = false;
        // The styles in front of the word, in text order: a long word's
        // pieces are measured from them.
        const std::array<bool, 2> stylesBefore = wordInLong ? r.longStyles : std::array<bool, 2>{r.bold, r.italic};
        step([&] {
            if (holds(kLineFeed))
                r.lineEnd = true;
            if (holds(kBoldOn))
                r.bold = true;
            if (holds(kItalicOn))
                r.italic = true;
            if (holds(kUnderlineOn))
                r.underline = true;
            if (holds(kPageBreak)) {
                if constexpr (Record)
                    throw NotPlain();
                // The code closes its page after its line, unless its page
                // draws nothing in front of it (the text before it filled
                // the page before, or the text begins with it): then it only
                // ends its line, as the renderer ends it, and starts no page
                // that would show nothing. Nor does a code that nothing drawn
                // follows: the text ends on its page.
                const int64_t code = r.wordStart + static_cast<int64_t>(wordAt + word.find(kPageBreak));
                if (r.PageDrawsBefore(code)) {
                    r.pageBreak = true;
                    r.pageBreakAt = code;
                    r.countBeforeBreak = r.lineCount;
                    if (r.TextDrawsAfter(code))
                        r.lineCount = LinesPerPage - 1;
                }
                r.lineEnd = true;
            }
        });

        // A picture tag reserves the picture's height in lines.
        const bool picture = wordInLong ? r.lastPictureTag >= static_cast<int64_t>(wordAt)
                                        : wordCodes.Holds(kPictureTag[0]) &&
                                              word.find(kPictureTag) != std::string_view::npos;
        if constexpr (Record) {
            if (picture)
                throw NotPlain();
        } else if (picture && r.laidOut) {
            // A page laid out for drawing: the lines the picture reserves
            // were counted where the page was found; its spacer lines follow.
            word = {};
            wordInLong = false;
        } else if (picture) {
            double height = 0;
            step([&] {
                const size_t eq = word.find('=');
                const double number = modSubs::LeadingNumber(word.substr(eq + 1));
                const double index = std::nearbyint(number);
                if (index < -32768 || index > 32767)
                    rt::Raise(rt::errOverflow);
                const engine::PictureBox* box = engine::Host().Image(static_cast<int>(index));
                if (!box)
                    rt::Raise(rt::errObjectNotSet);
                height = box->Height;
            });
            step([&] { Pump(); });
            step([&] {
                if (LineHeight == 0)
                    rt::Raise(rt::errDivisionByZero);
                r.pictureLines = std::nearbyint(height / LineHeight + 1);
            });
            step([&] {
                const int32_t n = static_cast<int32_t>(r.pictureLines);
                const int32_t k = r.lineCount;
                const int32_t l = LinesPerPage;
                // The next page opens with the tag.
                auto tagOpens = [&] { return r.NextStart(r.LastSeparator(r.WordEnd()), r.wordStart); };
                if (n > l) {
                    AddLines(r, r.blank, l - k);
                    AddPage(r, tagOpens());
                    AddLines(r, r.blank, l);
                } else if (k + n > l) {
                    AddLines(r, r.blank, l - k);
                    AddPage(r, tagOpens());
                    AddLines(r, r.blank, n);
                } else {
                    AddLines(r, r.blank, n);
                    r.lineCount += n;
                }
            });
            word = {};
            wordInLong = false;
        }

        // A long word wider than a line is cut: the piece is the shortest
        // beginning that reaches the line width (the longest one that is
        // exactly as wide, when there is one), each character measured in the
        // styles in force where it stands.
        step([&] {
            if (word.size() <= 20)
                return;
            const std::vector<float> prefix = modSubs::WidthsPastLine(word, fm, stylesBefore, lineWidthSingle);
            if (prefix.empty())
                return; // not wider than a line
            const size_t first = prefix.size(); // length of the first beginning wider than a line
            size_t n = first;
            if (first > 1 && prefix[first - 2] == lineWidthSingle)
                n = first - 1;
            if (!wordInLong) {
                r.TakeLongWord(word);
                wordAt = 0;
            }
            const size_t end = wordAt + n;
            r.remainderPending = end < r.longWord.size();
            r.remainderAt = end;
            word = std::string_view(r.longWord).substr(wordAt, n);
            r.longStyles = modSubs::StylesAfter(word, stylesBefore);
            wordInLong = true;
            if (r.remainderPending)
                r.runOver = false;
            r.lineEnd = false;
            // The page-break code ends the page after the line of the piece
            // that holds it; a piece in front of it is placed as any piece.
            if (r.pageBreak) {
                if (word.find(kPageBreak) != std::string_view::npos) {
                    r.lineEnd = true;
                } else {
                    r.pageBreak = false;
                    r.lineCount = r.countBeforeBreak;
                }
            }
        });

        // A later piece of a cut word has no separator in front of it: a page
        // that opens with it starts at its first character, so that every
        // page of a long word holds its own share of it.
        const int64_t pieceStart = wordInLong && wordAt > 0 ? r.wordStart + static_cast<int64_t>(wordAt) : 0;

        // Place the word.
        step([&] {
            // The word as placed: up to any NUL, then the hyphen it was cut
            // at or a blank. Widths add up character by character, so the
            // joined word's width is the sum of its two parts.
            const bool same = !wordInLong && word.data() == codedWord.data() && word.size() == codedWord.size();
            const std::string_view head =
                same && !wordCodes.Holds('\0') ? word : word.substr(0, word.find('\0'));
            const char tail = r.cutAtHyphen ? '-' : ' ';
            const float w = fm.WordWidth(r.bold, r.italic, head) + fm.Table(r.bold, r.italic)[static_cast<unsigned char>(tail)];
            auto appendJoined = [&](std::string& to) {
                to.append(head);
                to += tail;
            };
            auto closeStyles = [&] {
                // The word's codes were found above, unless it was cut or replaced since.
                const CodeSet codes = same ? wordCodes : CodeSet(word);
                // A word that closes a style leaves it as its last code of
                // that kind does, as the page's record and the drawing take
                // it: a block that ends inside an open stretch closes it and
                // opens it again in one word (bold off, 132, bold on).
                auto leave = [&](char on, char off, bool& style) {
                    if (codes.Holds(off))
                        style = codes.Holds(on) && word.rfind(on) > word.rfind(off);
                };
                leave(kBoldOn, kBoldOff, r.bold);
                leave(kItalicOn, kItalicOff, r.italic);
                leave(kUnderlineOn, kUnderlineOff, r.underline);
            };
            // An empty word stays on the line it ends, as in PlaceShortWord.
            const bool fits = r.lineWidth + static_cast<double>(w) <= MaxSentenceLength || (word.empty() && !picture);
            if (!fits || r.lineEnd) {
                // A word that ends its line (the last of the text, or one that
                // carries a line end or a page break) but does not fit after
                // the line so far goes on a line of its own: the line so far
                // ends first, as the renderer ends it, so that no line runs past
                // the line width. A bare line feed word has nothing to place.
                // An empty line so far (the text's first word) has no line to end.
                const bool visible = word.find_first_not_of(kLineFeed) != std::string_view::npos;
                if (!fits && visible && (r.runOver || r.lineEnd) && !r.lineText.empty()) {
                    commit();
                    r.lineText.clear();
                    // The next page opens with the word (or the piece): it
                    // starts at the separator in front of the word.
                    const int64_t separator = pieceStart > 0 ? pieceStart : r.SeparatorInFront(r.wordStart);
                    const int64_t own = pieceStart > 0 ? pieceStart : r.wordStart;
                    if constexpr (Record) {
                        r.MarkLine(separator, own, false);
                    } else {
                        r.lineCount = (r.pageBreak ? r.countBeforeBreak : r.lineCount) + (r.CloseLine(own, false) ? 1 : 0);
                        if (r.lineCount >= LinesPerPage) {
                            AddPage(r, r.NextStart(separator, own));
                            // The closed page took all that was drawn in front
                            // of the page-break code (a word wider than a line
                            // whose last piece is the code alone): on the new
                            // page the code only ends its line.
                            if (r.pageBreak && !r.PageDrawsBefore(r.pageBreakAt))
                                r.pageBreak = false;
                        }
                    }
                    // The page break closes the page after the word's own line.
                    if (r.pageBreak && r.TextDrawsAfter(r.pageBreakAt))
                        r.lineCount = LinesPerPage - 1;
                }
                // Where the next page starts if this line closes the page: the
                // separator in front of the text it opens with, and that
                // text's first character.
                int64_t separator = 0;
                int64_t own = 0;
                bool indented = false;
                if (r.runOver) {
                    appendJoined(r.lineText);
                    commit();
                    r.lineText.clear();
                    // Past the text's end: the last page is empty.
                    separator = own = r.Length() + 1;
                } else if (!r.lineEnd) {
                    commit();
                    r.lineText.clear();
                    appendJoined(r.lineText);
                    // The word begins the next line. A later piece of a cut
                    // word has no separator of its own.
                    separator = pieceStart > 0 ? pieceStart : r.SeparatorInFront(r.wordStart);
                    own = pieceStart > 0 ? pieceStart : r.wordStart;
                } else {
                    r.lineEnd = false;
                    r.lineText += ' ';
                    r.lineText.append(word);
                    commit();
                    r.lineText = "   ";
                    indented = true;
                    // A page closed by the page-break code ends after the word
                    // (or the piece of it) that holds it: the next page starts
                    // behind it, not in front of it. A line feed ends the line
                    // where it stands: the next page starts at it.
                    own = r.remainderPending ? r.wordStart + static_cast<int64_t>(r.remainderAt) : r.BehindWord();
                    separator = r.pageBreak ? own : r.LastSeparator(r.WordEnd());
                }
                // The line ends in front of own.
                if constexpr (Record) {
                    r.MarkLine(separator, own, true);
                } else if (r.CloseLine(own, indented) && ++r.lineCount >= LinesPerPage) {
                    const int64_t start = r.NextStart(separator, own);
                    AddPage(r, start);
                    // A page that opens right behind the page-break code, with
                    // text glued to it or behind a blank, starts that text as
                    // any page starts the text in front of its first
                    // separator: on a line without the paragraph indent.
                    if (r.pageBreak && start <= r.Length() && r.text[static_cast<size_t>(start - 1)] != kLineFeed) {
                        r.lineText.clear();
                        r.lineIndented = false;
                    }
                }
                // The word that begins the new line is measured in the styles
                // it was placed with, as the renderer measures it: its own
                // closing codes take effect from the next word on. The
                // paragraph indent is drawn behind the codes of the line
                // before: it is measured in the styles they leave open.
                if (!indented)
                    r.lineWidth = fm.WordWidth(r.bold, r.italic, r.lineText);
                closeStyles();
                if (indented)
                    r.lineWidth = fm.WordWidth(r.bold, r.italic, r.lineText);
            } else {
                appendJoined(r.lineText);
                r.lineWidth += w;
                closeStyles();
            }
        });

        if constexpr (!Record)
            Progress(r, m);
    }
}

// Records one piece on a worker thread with a copy of the width tables,
// into marks (the buffers of a piece replayed before); false when the run must
// lay the piece out itself. The text is only read here.
bool clsReindex::RecordPiece(const Piece& piece, PieceMarks& marks, std::string& text, const clsFontMetrics& fm,
                             const Measures& m)
{
    try {
        if (PictureIn(text, piece.from, piece.to))
            return false;
        PageTable none;
        Run h(text, none, m.linesPerPage);
        h.lines.swap(marks.lines);
        h.styles.swap(marks.styles);
        h.lines.clear();
        h.styles.clear();
        marks.guess = GuessStyles(text, piece.from);
        h.StartLineAt(piece.from, marks.guess, fm);
        Words<true>(h, fm, m, piece.to);
        const bool landed = piece.last ? h.runOver : !h.runOver && h.scan == piece.to;
        h.MarkStyles();
        marks.exit = h.Open();
        marks.lines.swap(h.lines);
        marks.styles.swap(h.styles);
        return landed;
    } catch (...) {
        return false;
    }
}

// Goes through a recorded piece's lines with the run's own line count, page
// styles and table, closing pages where the run would have closed them.
void clsReindex::Replay(Run& r, const PieceMarks& marks, const Measures& m)
{
    size_t style = 0;
    auto takeStyles = [&](size_t before) {
        for (; style < marks.styles.size() && marks.styles[style].line <= before; ++style)
            for (size_t kind = 0; kind < 3; ++kind)
                if (marks.styles[style].codes[kind] >= 0)
                    r.pageStyles[kind] = marks.styles[style].codes[kind];
    };
    for (size_t i = 0; i < marks.lines.size(); ++i) {
        takeStyles(i);
        const LineMark& line = marks.lines[i];
        if (r.CloseLine(line.ownStart, false) && ++r.lineCount >= m.linesPerPage)
            AddPage(r, r.NextStart(line.pageStart, line.ownStart));
        if (line.wordEnds)
            Progress(r, m);
    }
    takeStyles(marks.lines.size());
}

// A long text's run with workers: the text is cut into pieces at line feed
// words, and workers record the later pieces' lines (without knowing the
// line count they start at) while the run goes through the pieces in order.
// A recorded piece whose guessed open styles are the run's own is replayed
// from its lines; any other piece the run lays out itself, word by word. A
// picture (its spacer lines change the text) or new width tables end the
// workers' work, and the run goes on alone.
void clsReindex::SpreadRun(Run& r, const Measures& m, const std::vector<int64_t>& starts, unsigned workers)
{
    const size_t count = starts.size();
    std::vector<Piece> pieces(count);
    for (size_t k = 0; k < count; ++k) {
        pieces[k].from = starts[k];
        pieces[k].last = k + 1 == count;
        pieces[k].to = pieces[k].last ? kNoStop : starts[k + 1];
    }
    const clsFontMetrics tables = cFM;
    rt::WorkAhead<PieceMarks> ahead(count, workers, static_cast<size_t>(workers),
                                      [&](size_t k, PieceMarks& marks) {
                                          return RecordPiece(pieces[k], marks, r.text, tables, m);
                                      });
    auto sameTables = [&] {
        return cFM.FontName() == tables.FontName() && cFM.FontSize() == tables.FontSize() &&
               cFM.Measured() == tables.Measured();
    };
    for (size_t k = 0; k < count; ++k) {
        const Piece& piece = pieces[k];
        const PieceMarks* marks = ahead.Take(k);
        if (!sameTables() || (!marks && PictureIn(r.text, piece.from, piece.to))) {
            ahead.Stop();
            Words<false>(r, cFM, m, kNoStop);
            return;
        }
        if (marks && marks->guess == r.Open()) {
            Replay(r, *marks, m);
            if (piece.last)
                r.runOver = true;
            else
                r.StartLineAt(piece.to, marks->exit, cFM);
        } else {
            Words<false>(r, cFM, m, piece.to);
            if (!piece.last && (r.runOver || r.scan != piece.to)) {
                ahead.Stop();
                Words<false>(r, cFM, m, kNoStop);
                return;
            }
        }
        ahead.Release(k);
    }
}

void clsReindex::EndRun(const PageTable& Table, int32_t CurrentLoc, bool passed)
{
    const std::string_view proc = modSubs::ProcName("NewReindexFile", "sub newreindexfile");
    auto step = [proc](auto&& body) { rt::GuardDash(proc, kModule, body); };
    step([&] {
        if (events_)
            events_->CurrentPage(Table.Numberpages);
    });
    paginating_ = false;
    step([&] {
        if (!passed && events_)
            events_->PassedPage(CurrentLoc);
    });
    step([&] {
        if (events_)
            events_->FinishedReindex();
    });
}

void clsReindex::TakeKeptTable(PageTable kept, PageTable& Table, int32_t CurrentLoc)
{
    const RaisedFlag running(paginating_);
    stopAsked_ = false;
    stopped_ = false;
    Table = std::move(kept);
    EndRun(Table, CurrentLoc, false);
}
