#include "LiteralReindex.h"

#include <algorithm>
#include <cmath>

#include "engine/modSubs.h"

namespace {

// 1-based InStr / InStrRev; 0 when absent or when start is out of range.
long InStr(long start, const std::string& s, const std::string& find)
{
    if (start < 1 || start > static_cast<long>(s.size()))
        return 0;
    const size_t at = s.find(find, static_cast<size_t>(start - 1));
    return at == std::string::npos ? 0 : static_cast<long>(at) + 1;
}

long InStrRev(const std::string& s, const std::string& find, long start)
{
    if (start < 1)
        return 0;
    if (start > static_cast<long>(s.size()))
        start = static_cast<long>(s.size());
    for (long i = start; i >= 1; --i)
        if (s.compare(static_cast<size_t>(i - 1), find.size(), find) == 0)
            return i;
    return 0;
}

std::string Left(const std::string& s, long n) { return s.substr(0, static_cast<size_t>(std::max(0L, n))); }

std::string Mid(const std::string& s, long start)
{
    return start - 1 >= static_cast<long>(s.size()) ? std::string() : s.substr(static_cast<size_t>(start - 1));
}

bool Has(const std::string& s, char c) { return s.find(c) != std::string::npos; }

} // namespace

void LiteralReindex(const clsFontMetrics& fm, std::string& text, bool initial, PageTable& t, double lineWidth,
                    int L, double lineHeight, const PictureHeightFn& pictureHeight)
{
    long scan = 1, blankPos = 0, wordStart = 1;
    long longAt = 0, nextAt = 0; // offsets in a cut word of the word and of its remainder
    int countBeforeBreak = 0;
    bool cut = false, runOver = false, lineEnd = false, bold = false, italic = false;
    std::string remainder, lineText, pageText;
    bool remainderPending = false;
    // A long word's pieces are measured character by character in the bold
    // and italic in force where each stands; longBold and longItalic are
    // those where the remainder begins.
    bool longBold = false, longItalic = false;
    auto switchStyle = [](char c, bool& b, bool& i) {
        if (c == '\x80') b = true;
        if (c == '\x81') b = false;
        if (c == '\x82') i = true;
        if (c == '\x83') i = false;
    };
    auto inOrderWidth = [&](bool b, bool i, const std::string& s) {
        float w = 0;
        for (char c : s) {
            switchStyle(c, b, i);
            w += fm.Table(b, i)[static_cast<unsigned char>(c)];
        }
        return w;
    };
    int lineCount = 0;
    // The page may still end its empty first line, which the renderer does
    // not draw: it does not start at a line feed the page before counted.
    bool firstLineMayBeEmpty = true;
    double lineW = 0;
    const int first = t.Numberpages;
    t.Reallocate(6000);
    t.Numberpages = first;
    t.PageIndex[first] = 1;

    auto addLines = [&](long position, int count) {
        if (!initial || position < 1 || position > static_cast<long>(text.size()))
            return;
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += " \n ";
        text = Left(text, position - 1) + lines + Mid(text, position + 1);
    };
    // The later of the last blank and the last line feed at or before q.
    auto separatorAt = [&](long q) { return std::max(InStrRev(text, " ", q), InStrRev(text, "\n", q)); };
    // The separator in front of the word at start; behind a dash that cut the
    // word before, the word's own first character.
    auto separatorInFront = [&](long start) {
        return start > 1 && text[static_cast<size_t>(start - 2)] == '-' ? start : separatorAt(start - 1);
    };
    // The next page opens with the text at own: it starts at the separator in
    // front of that text's word unless that is not past the closed page's start.
    auto nextStart = [&](long separator, long own) { return separator > t.PageIndex[t.Numberpages] ? separator : own; };
    auto isDrawn = [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c != ' ' && c != '\n' && (c == 133 || c < 128 || c > 136);
    };
    auto lastDrawn = [&] {
        for (long i = static_cast<long>(text.size()); i >= 1; --i)
            if (isDrawn(text[static_cast<size_t>(i - 1)]))
                return i;
        return 0L;
    };
    auto addPage = [&](long start) {
        // Lines without text make no page, nor does the rest of a text behind
        // its last drawn character.
        if (start == t.PageIndex[t.Numberpages] || start > lastDrawn()) {
            lineCount = 0;
            return;
        }
        ++t.Numberpages;
        if (t.Numberpages >= t.UBound())
            t.Grow(static_cast<int32_t>(std::nearbyint(t.Numberpages * 1.5)));
        const int p = t.Numberpages;
        t.PageIndex[p] = static_cast<int32_t>(start);
        auto flag = [&](char open, char close, std::vector<uint8_t>& index) {
            const long o = InStrRev(pageText, std::string(1, open), static_cast<long>(pageText.size()));
            const long c = InStrRev(pageText, std::string(1, close), static_cast<long>(pageText.size()));
            index[p] = o ? (o > c) : (c ? 0 : index[p - 1]);
        };
        flag('\x80', '\x81', t.BoldIndex);
        flag('\x82', '\x83', t.ItalicIndex);
        flag('\x87', '\x88', t.UnderlineIndex);
        pageText.clear();
        lineCount = 0;
        firstLineMayBeEmpty = start > static_cast<long>(text.size()) || text[static_cast<size_t>(start - 1)] != '\n';
    };
    // Whether the page in progress draws anything in front of position at.
    auto drawsBefore = [&](long at) {
        for (long i = std::max<long>(1, t.PageIndex[t.Numberpages]); i < at; ++i) {
            const auto c = static_cast<unsigned char>(text[static_cast<size_t>(i - 1)]);
            if (c != ' ' && c != '\n' && (c == 133 || c < 128 || c > 136))
                return true;
        }
        return false;
    };
    // Whether anything is drawn behind position at.
    auto drawsAfter = [&](long at) {
        for (long i = at + 1; i <= static_cast<long>(text.size()); ++i) {
            const auto c = static_cast<unsigned char>(text[static_cast<size_t>(i - 1)]);
            if (c != ' ' && c != '\n' && (c == 133 || c < 128 || c > 136))
                return true;
        }
        return false;
    };
    // Whether the line that ends in front of end is the page's empty first
    // line: only blanks, line feeds and page-break codes stand on the page in
    // front of end. It counts no line; the question is asked once a page.
    auto undrawn = [&](long end) {
        if (!firstLineMayBeEmpty)
            return false;
        firstLineMayBeEmpty = false;
        for (long i = std::max<long>(1, t.PageIndex[t.Numberpages]); i < end; ++i) {
            const char c = text[static_cast<size_t>(i - 1)];
            if (c != ' ' && c != '\n' && c != '\x86')
                return false;
        }
        return true;
    };
    // A line counts unless it is the page's empty first line or begins
    // behind the text's last drawn character; the next begins at its end.
    long lineFrom = 1;
    auto counts = [&](long end) {
        const bool line = !undrawn(end) && lineFrom <= lastDrawn();
        lineFrom = end;
        return line;
    };
    double n = 0;

    while (!runOver) {
        std::string word;
        if (remainderPending) {
            longAt = nextAt;
            word = remainder;
            remainder.clear();
            remainderPending = false;
            if (blankPos == 0)
                runOver = true;
        } else {
            longAt = 0;
            wordStart = scan;
            const long blank = InStr(scan, text, " ");
            const long dash = InStr(scan, text, "-");
            if (dash > scan && dash < blank) {
                blankPos = dash;
                cut = true;
            } else {
                blankPos = blank;
                cut = false;
            }
            // A page-break code with more of the word (or its dash) behind it
            // ends the word, unless a picture tag stands in front of it.
            const long end = blankPos == 0 ? static_cast<long>(text.size()) + 1 : (cut ? blankPos + 1 : blankPos);
            const long code = InStr(scan, text, "\x86");
            const bool inWord = code > 0 && code + 1 < end;
            const bool codeEnds =
                inWord && text.substr(static_cast<size_t>(scan - 1), static_cast<size_t>(code - scan)).find("[IMG=") ==
                              std::string::npos;
            if (codeEnds) {
                blankPos = code;
                cut = false;
            }
            if (blankPos == 0) {
                word = Mid(text, scan);
                runOver = true;
                lineEnd = true;
            } else {
                const long length = blankPos - scan + (codeEnds ? 1 : 0);
                word = text.substr(static_cast<size_t>(scan - 1), static_cast<size_t>(length));
                scan = blankPos + 1;
            }
        }
        const bool boldBefore = longAt > 0 ? longBold : bold;
        const bool italicBefore = longAt > 0 ? longItalic : italic;
        if (Has(word, '\n'))
            lineEnd = true;
        if (Has(word, '\x80'))
            bold = true;
        if (Has(word, '\x82'))
            italic = true;
        bool pageBreak = Has(word, '\x86');
        long pageBreakAt = 0;
        if (pageBreak) {
            // A page that draws nothing in front of the code (blanks, line
            // feeds and codes only; the ellipsis 133 is drawn): the code ends
            // its line and no page.
            pageBreakAt = wordStart + longAt + static_cast<long>(word.find('\x86'));
            if (drawsBefore(pageBreakAt)) {
                countBeforeBreak = lineCount;
                if (drawsAfter(pageBreakAt))
                    lineCount = L - 1;
            } else {
                pageBreak = false;
            }
            lineEnd = true;
        }
        const bool pictureWord = word.find("[IMG=") != std::string::npos;
        if (pictureWord) {
            const double number = std::nearbyint(modSubs::LeadingNumber(word.substr(word.find('=') + 1)));
            double h = pictureHeight(static_cast<int>(number));
            if (h < 0)
                h = 0;
            n = std::nearbyint(h / lineHeight + 1);
            const int k = lineCount;
            // The next page opens with the tag; the text's last word has no blank behind it.
            const long tagEnd = blankPos == 0 ? static_cast<long>(text.size()) : scan - 2;
            if (n > L) {
                addLines(blankPos, L - k);
                addPage(nextStart(separatorAt(tagEnd), wordStart));
                addLines(blankPos, L);
            } else if (k + n > L) {
                addLines(blankPos, L - k);
                addPage(nextStart(separatorAt(tagEnd), wordStart));
                addLines(blankPos, static_cast<int>(n));
            } else {
                addLines(blankPos, static_cast<int>(n));
                lineCount += static_cast<int>(n);
            }
            word.clear();
        }
        const float lw = static_cast<float>(lineWidth);
        if (word.size() > 20 && inOrderWidth(boldBefore, italicBefore, word) > lw) {
            remainder = word;
            long len = static_cast<long>(remainder.size());
            while (len > 1 && inOrderWidth(boldBefore, italicBefore, Left(remainder, len)) > lw)
                --len;
            while (inOrderWidth(boldBefore, italicBefore, Left(remainder, len)) < lw)
                ++len;
            word = Left(remainder, len);
            longBold = boldBefore;
            longItalic = italicBefore;
            for (char c : word)
                switchStyle(c, longBold, longItalic);
            nextAt = longAt + len;
            remainder = Mid(remainder, len + 1);
            remainderPending = !remainder.empty();
            if (remainderPending)
                runOver = false;
            lineEnd = false;
            // The page break belongs to the piece that holds it.
            if (pageBreak) {
                if (Has(word, '\x86')) {
                    lineEnd = true;
                } else {
                    pageBreak = false;
                    lineCount = countBeforeBreak;
                }
            }
        }
        // A page that opens with a later piece of a cut word starts at the piece.
        const long pieceStart = longAt > 0 ? wordStart + longAt : 0;
        const std::string joined = modSubs::JoinWordPart(word, cut);
        const float w = fm.WordWidth(bold, italic, joined);
        // A word that closes a style leaves it as its last code of that kind.
        auto closing = [&] {
            if (Has(word, '\x81'))
                bold = word.rfind('\x80') != std::string::npos && word.rfind('\x80') > word.rfind('\x81');
            if (Has(word, '\x83'))
                italic = word.rfind('\x82') != std::string::npos && word.rfind('\x82') > word.rfind('\x83');
        };
        // An empty word (not a picture's) never begins a line.
        const bool fits = lineW + w <= lineWidth || (word.empty() && !pictureWord);
        if (!fits || lineEnd) {
            // A word that ends its line but does not fit: the line so far ends
            // first and the word takes a line of its own.
            const bool visible = word.find_first_not_of('\n') != std::string::npos;
            if (!fits && visible && (runOver || lineEnd) && !lineText.empty()) {
                pageText += lineText;
                lineText.clear();
                lineCount = (pageBreak ? countBeforeBreak : lineCount) + (counts(pieceStart > 0 ? pieceStart : wordStart) ? 1 : 0);
                if (lineCount >= L) {
                    if (pieceStart > 0)
                        addPage(pieceStart);
                    else
                        addPage(nextStart(separatorInFront(wordStart), wordStart));
                    // Nothing drawn in front of the code on the new page.
                    if (pageBreak && !drawsBefore(pageBreakAt))
                        pageBreak = false;
                }
                if (pageBreak && drawsAfter(pageBreakAt))
                    lineCount = L - 1;
            }
            long start = 0; // where the next page starts if this line closes the page
            long end = 0;   // where the line ends
            if (runOver) {
                lineText += joined;
                pageText += lineText;
                lineText.clear();
                start = end = static_cast<long>(text.size()) + 1;
            } else if (!lineEnd) {
                pageText += lineText;
                lineText = joined;
                start = pieceStart > 0 ? pieceStart : nextStart(separatorInFront(wordStart), wordStart);
                end = pieceStart > 0 ? pieceStart : wordStart;
            } else {
                lineEnd = false;
                lineText = lineText + " " + word;
                pageText += lineText;
                lineText = "   ";
                // Behind the word (or its piece) that holds a page break; at a
                // line feed that ends the line.
                long behind = blankPos + 1; // after a dash or the page-break code the word ends with
                if (remainderPending)
                    behind = wordStart + nextAt;
                else if (blankPos == 0)
                    behind = static_cast<long>(text.size()) + 1;
                else if (text[static_cast<size_t>(blankPos - 1)] == ' ')
                    behind = blankPos;
                start = pageBreak ? behind : nextStart(separatorAt(scan - 2), behind);
                end = behind;
            }
            if (counts(end)) {
                ++lineCount;
                if (lineCount >= L) {
                    addPage(start);
                    // Text behind the code that closed the page (glued or
                    // behind a blank) opens the next page on a line without
                    // the indent.
                    const char first = start <= static_cast<long>(text.size()) ? text[static_cast<size_t>(start - 1)] : ' ';
                    if (pageBreak && first != '\n')
                        lineText.clear();
                }
            }
            // The indent is measured in the styles the ended line leaves open.
            const bool indented = lineText == "   ";
            if (!indented)
                lineW = fm.WordWidth(bold, italic, lineText);
            closing();
            if (indented)
                lineW = fm.WordWidth(bold, italic, lineText);
        } else {
            lineText += joined;
            lineW += w;
            closing();
        }
    }
}
