/*
 * Splits one page's text slice into lines by walking it word by word, and measures each word with
 * the font metrics against the line width. Words end at blanks, at dashes and at page-break codes.
 * Line feeds and page-break codes force a line end, and bold and italic codes switch the measuring
 * style until the word holding their closing code is done. Picture tags record the line count they
 * fall on. Words over 20 characters that are wider than a line are split, and the rest is held in
 * remainder for the next pass. endLine stores each finished line through store, drops the page's
 * leading empty line once, and seeds the next line's text and width.
 */
#include "LiteralLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/modSubs.h"
#include "formats/cSharedHTML_Replace.h"
#include "platform/Cp1252.h"

namespace {

// Only blanks are trimmed; an all-blank or empty string gives "".
std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string TrimRight(const std::string& s)
{
    const size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

bool Has(const std::string& s, const std::string& f) { return s.find(f) != std::string::npos; }

void Remove(std::string& s, char c) { s.erase(std::remove(s.begin(), s.end(), c), s.end()); }

} // namespace

// L is the page's line count; lines is sized L + 11 so index 0 stays unused and at most L + 10
// lines are kept.
LiteralPage LiteralLayout(const clsFontMetrics& fm, const std::string& slice, double lw, bool indent, int L,
                          int imageCount)
{
    LiteralPage page;
    page.lines.assign(static_cast<size_t>(L + 11), "");
    // pos is the 1-based start of the next word; brk is the 1-based position just past its
    // separator, or 0 when no separator follows.
    size_t pos = 1, brk = 0;
    bool cut = false, last = false, mustEnd = false, heldLF = false, bold = false, italic = false,
         skipped = false, remainderPending = false;
    std::string remainder, line;
    double width = 0;
    // Every call counts a line, but lines past the vector's end are counted and dropped.
    auto store = [&](const std::string& l) {
        ++page.lineCount;
        if (page.lineCount < static_cast<int>(page.lines.size()))
            page.lines[static_cast<size_t>(page.lineCount)] = l;
    };
    bool pageBreakEnded = false;
    // Where the word starts in the slice and where the text behind it begins
    // (0-based); a piece of a cut word stands at the word's end.
    size_t wordFrom = 0, wordEnd = 0;
    // Only blanks, line feeds and page-break codes in front of at.
    auto nothingBefore = [&](size_t at) {
        // at is 0-based and exclusive, so at == 0 always answers true.
        for (size_t i = 0; i < at && i < slice.size(); ++i)
            if (slice[i] != ' ' && slice[i] != '\n' && slice[i] != '\x86')
                return false;
        return true;
    };
    // Starting at 2 makes the first word begin behind the leading blank.
    if (!slice.empty() && slice[0] == ' ')
        pos = 2; // the page's own separator
    while (!last) {
        std::string word;
        heldLF = false;
        bool heldPB = false;
        const bool afterPB = pageBreakEnded;
        pageBreakEnded = false;
        if (remainderPending) {
            word = remainder;
            remainder.clear();
            remainderPending = false;
            // brk == 0 means the cut word was the slice's last, so its remainder ends the layout.
            if (brk == 0)
                last = true;
            wordFrom = wordEnd;
        } else {
            wordFrom = pos - 1;
            const size_t b = pos - 1 < slice.size() ? slice.find(' ', pos - 1) : std::string::npos;
            // Example: for "ab cd" with pos 1, the blank at index 2 gives blank 3, so word is
            // "ab", pos becomes 4 and wordEnd 3.
            const size_t blank = b == std::string::npos ? 0 : b + 1;
            // A slice that ends with a dash: its last word is cut there.
            const size_t dashBefore =
                blank ? blank : (slice.size() > pos - 1 && slice.back() == '-' ? slice.size() + 1 : 0);
            const size_t d = dashBefore && pos - 1 < slice.size() ? slice.find('-', pos - 1) : std::string::npos;
            const size_t dash = d == std::string::npos ? 0 : d + 1;
            // A dash cuts only when it lies past the word's first character and before the blank.
            // For "well-known x", dash 5 and blank 11 give brk 5, so word is "well" and cut is
            // passed to JoinWordPart.
            if (dash > pos && dash < dashBefore) {
                brk = dash;
                cut = true;
            } else {
                brk = blank;
                cut = false;
            }
            // A page-break code with more of the word (or its dash) behind it
            // ends the word, unless a picture tag stands in front of it.
            const size_t end = brk == 0 ? slice.size() : (cut ? brk : brk - 1);
            const size_t code = pos - 1 < slice.size() ? slice.find('\x86', pos - 1) : std::string::npos;
            // Example: "ab\x86cd ef" has its code at index 2, in front of the word's end at index
            // 5, so brk becomes 3 and word is "ab\x86" including the code.
            const bool codeEnds = code != std::string::npos && code + 1 < end &&
                                  slice.substr(pos - 1, code - (pos - 1)).find("[IMG=") == std::string::npos;
            if (codeEnds) {
                brk = code + 1;
                cut = false;
            }
            if (brk == 0) {
                word = pos - 1 < slice.size() ? slice.substr(pos - 1) : "";
                last = true;
                mustEnd = true;
                wordEnd = slice.size();
            } else {
                word = slice.substr(pos - 1, brk - pos + (codeEnds ? 1 : 0));
                pos = brk + 1;
                wordEnd = brk;
            }
        }
        // The codes are stripped after their position has settled the word's bounds; mustEnd makes
        // the word close its line.
        if (Has(word, "\n")) {
            Remove(word, '\n');
            mustEnd = true;
            heldLF = true;
        }
        if (Has(word, "\x86")) {
            Remove(word, '\x86');
            mustEnd = true;
            heldPB = true;
        }
        if (Has(word, "\x80"))
            bold = true;
        if (Has(word, "\x82"))
            italic = true;
        for (const char* m : {"[npn=r]", "[npn=n]", "[npn=d]"})
            if (Has(word, m))
                cHtml::MyReplace(word, m, "", false);
        if (Has(word, "[IMG=")) {
            // The rounded number after the first '=' must lie in 0 to imageCount - 1 for the
            // picture to be recorded at the current line count.
            const double n = std::nearbyint(modSubs::LeadingNumber(word.substr(word.find('=') + 1)));
            if (n >= 0 && n < imageCount)
                page.pictures.push_back(page.lineCount);
            // The tag becomes " \n " after the line-feed checks have already run, so this line
            // feed sets no mustEnd.
            word = " \n ";
        }
        const float lwf = static_cast<float>(lw);
        if (word.size() > 20 && fm.WordWidth(bold, italic, word) > lwf) {
            remainder = word;
            long n = static_cast<long>(word.size());
            // The prefix shrinks 25 characters at a time until it fits or is one character long;
            // example: 60 gives 35, then 10.
            while (fm.WordWidth(bold, italic, word.substr(0, static_cast<size_t>(n))) > lwf && n > 1)
                n = std::max(1L, n - 25);
            // It then grows one character at a time until it reaches the line width, so the first
            // piece may overhang slightly.
            while (fm.WordWidth(bold, italic, word.substr(0, static_cast<size_t>(n))) < lwf)
                ++n;
            remainder = static_cast<size_t>(n) < word.size() ? word.substr(static_cast<size_t>(n)) : "";
            remainderPending = !remainder.empty();
            word = word.substr(0, static_cast<size_t>(n));
            if (remainderPending)
                last = false;
            mustEnd = false;
        }
        const std::string joined = modSubs::JoinWordPart(word, cut);
        const float w = fm.WordWidth(bold, italic, joined);
        bool end = false;
        // behindWord picks wordEnd over wordFrom when the first-empty-line test should include the
        // current word.
        auto endLine = [&](bool lineMustEnd, bool lineHeldLF, bool behindWord) {
            line = TrimRight(line);
            // The first line is dropped once when only blanks, line feeds and page-break codes
            // stand before it.
            if (!skipped && nothingBefore(behindWord ? wordEnd : wordFrom)) {
                skipped = true;
            } else {
                if (lineHeldLF)
                    line += '\n';
                if (line.rfind("   ", 0) == 0) {
                    std::string l = line;
                    const std::string t = Trim(l);
                    const size_t fb = t.find(' ');
                    const size_t ch = cp1252::FindNoCase(t, "chapter");
                    // An indented line with exactly one inner blank, and a case-free "chapter"
                    // match in front of that blank, is wrapped between the codes "\x84\x80" and
                    // "\x81".
                    if (cp1252::FindNoCase(l, "chapter") && fb != std::string::npos && fb == t.rfind(' ') && ch
                        && ch - 1 < fb) {
                        Remove(l, '\n');
                        l = "   \x84\x80" + l + "\x81\n";
                    }
                    store(l);
                } else {
                    store(Trim(line));
                    // A lone line feed as the first stored line gives way to a real second line,
                    // and the count drops back to 1.
                    if (page.lineCount == 2 && page.lines[1] == "\n" && page.lines[2] != "\n" && !page.lines[2].empty()) {
                        page.lines[1] = page.lines[2];
                        page.lineCount = 1;
                    }
                }
            }
            if (lineMustEnd) {
                // The indent in the styles the line's codes leave open.
                line = "   ";
                // A word that closes bold or italic leaves the indent measured without that style.
                width = indent ? fm.WordWidth(bold && word.find('\x81') == std::string::npos,
                                              italic && word.find('\x83') == std::string::npos, line)
                               : 0.0f;
            } else {
                line = joined;
                width = fm.WordWidth(bold, italic, joined);
            }
        };
        // Only a word that needs no forced end and fits is appended to the line.
        if (!mustEnd && width + w <= lw) {
            line += joined;
            width += w;
        } else if (last && word.empty() && afterPB) {
            // the next page's separator after a page break: no line
        } else if (last) {
            // The final word that overflows goes to a new line; indented lines are stored
            // untrimmed.
            if (width + w > lw && !word.empty()) {
                if (heldLF)
                    line += '\n';
                store(line.rfind("   ", 0) == 0 ? line : Trim(line));
                line = joined;
            } else {
                line += word;
            }
            end = true;
        } else {
            // A forced end that overflows stores the current line first. A word that merely
            // overflows falls to endLine at end, which stores the line and starts the next with
            // joined.
            if (mustEnd && width + w > lw && !word.empty() && !line.empty())
                endLine(false, false, false); // the word takes a line of its own
            else if (mustEnd)
                line += joined;
            end = true;
        }
        if (end) {
            // The whole slice is scanned, and codes 128 to 136 other than 133 count as undrawn;
            // when nothing is drawn past the word, the loop stops.
            pageBreakEnded = heldPB && mustEnd;
            endLine(mustEnd, heldLF, mustEnd || last);
            mustEnd = false;
            // Nothing drawn behind a page-break code: the text ends there.
            if (pageBreakEnded && !remainderPending) {
                bool before = false, behind = false;
                for (size_t i = 0; i < slice.size(); ++i) {
                    const auto c = static_cast<unsigned char>(slice[i]);
                    const bool drawn = c != ' ' && c != '\n' && (c == 133 || c < 128 || c > 136);
                    (i < wordEnd ? before : behind) |= drawn;
                }
                if (before && !behind)
                    last = true;
            }
        }
        // Styles close only after the word is measured and stored, so the closing word itself
        // keeps its style.
        if (Has(word, "\x81"))
            bold = false;
        if (Has(word, "\x83"))
            italic = false;
    }
    return page;
}
