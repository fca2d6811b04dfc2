#include "engine/clsReindex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/EngineHost.h"
#include "engine/modSubs.h"
#include "formats/BookText.h"
#include "platform/Clock.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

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
    bool pageBreak = false;       // the word holds the page-break code
    // When set, the next page closed starts here instead of where the scan says.
    int64_t startOverride = 0;
    std::string lineText;
    double lineWidth = 0;
    // The last style code of each kind (bold, italic, underline) in the lines
    // placed on the page so far: 1 an opening code, 0 a closing one, -1 none.
    std::array<int8_t, 3> pageStyles{-1, -1, -1};
    bool passed = false;
    const std::string_view addPageProc = modSubs::ProcName("AddPage", "sub addpage");

    // A word too wide for a line is placed piece by piece. The pieces are
    // views into one copy of the word; the remainder is the suffix from
    // remainderAt. The last places of the codes in the copy answer "does the
    // remainder hold it" without reading the remainder again.
    std::string longWord;
    bool remainderPending = false;
    size_t remainderAt = 0;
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

    Run(std::string& t, PageTable& p, int32_t l) : text(t), table(p), linesPerPage(l) {}

    // The line so far joins the page: its style codes count for the page.
    void CommitLine()
    {
        // Most lines hold no code at all: they are passed over sixteen bytes at a time.
        size_t from = 0;
#if defined(__SSE2__)
        const __m128i lastCode = _mm_set1_epi8(static_cast<char>(kUnderlineOff + 1));
        while (from + 16 <= lineText.size()) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lineText.data() + from));
            // Signed, the bytes 0x80 to 0x88 are those below 0x89.
            if (_mm_movemask_epi8(_mm_cmplt_epi8(v, lastCode)) != 0)
                break;
            from += 16;
        }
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

void clsReindex::AddPage(Run& r)
{
    rt::Guard(r.addPageProc, kModule, [&] {
        PageTable& t = r.table;
        ++t.Numberpages;
        if (t.Numberpages >= t.UBound())
            t.Grow(static_cast<int32_t>(std::nearbyint(t.Numberpages * 1.5)));
        int64_t start;
        if (r.startOverride > 0) {
            start = r.startOverride;
            r.startOverride = 0;
        } else if (r.runOver) {
            start = r.Length() + 1;
        } else {
            start = r.LastSeparator(r.scan - 2);
            // The first word of the text has no separator in front of it.
            if (start < 1)
                start = 1;
        }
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
    });
}

void clsReindex::NewReindexFile(std::string& FileString, bool InitialReindex, PageTable& Table, bool /*Indent*/,
                                int32_t CurrentLoc, double MaxSentenceLength, int32_t LinesPerPage,
                                double LineHeight)
{
    Run r(FileString, Table, LinesPerPage);
    const float lineWidthSingle = static_cast<float>(MaxSentenceLength);
    const std::string_view proc = modSubs::ProcName("NewReindexFile", "sub newreindexfile");
    auto step = [proc](auto&& body) { rt::GuardDash(proc, kModule, body); };

    spacers_ = InitialReindex;
    Reindexing = true;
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
    int32_t lastReported = -1;

    while (!r.runOver) {
        std::string_view word;
        bool wordInLong = false;
        const bool fromRemainder = r.remainderPending;
        size_t wordAt = 0; // where the word starts in longWord

        // Next word.
        step([&] {
            if (r.remainderPending) {
                word = std::string_view(r.longWord).substr(r.remainderAt);
                wordInLong = true;
                wordAt = r.remainderAt;
                r.remainderPending = false;
                r.cutAtHyphen = false;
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
            if (r.blank == 0) {
                word = from < r.text.size() ? std::string_view(r.text).substr(from) : std::string_view();
                r.runOver = true;
                r.lineEnd = true;
            } else {
                word = std::string_view(r.text).substr(from, static_cast<size_t>(r.blank - r.scan));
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
                r.pageBreak = true;
                r.countBeforeBreak = r.lineCount;
                r.lineCount = LinesPerPage - 1;
                r.lineEnd = true;
            }
        });

        // A picture tag reserves the picture's height in lines.
        const bool picture = wordInLong ? r.lastPictureTag >= static_cast<int64_t>(wordAt)
                                        : wordCodes.Holds(kPictureTag[0]) &&
                                              word.find(kPictureTag) != std::string_view::npos;
        if (picture) {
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
                if (n > l) {
                    AddLines(r, r.blank, l - k);
                    AddPage(r);
                    AddLines(r, r.blank, l);
                } else if (k + n > l) {
                    AddLines(r, r.blank, l - k);
                    AddPage(r);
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
        // exactly as wide, when there is one).
        step([&] {
            if (word.size() <= 20)
                return;
            const std::vector<float> prefix =
                modSubs::WidthsPastLine(word, cFM.Table(r.bold, r.italic), lineWidthSingle);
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
            wordInLong = true;
            if (r.remainderPending)
                r.runOver = false;
            r.lineEnd = false;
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
            const float w = cFM.WordWidth(r.bold, r.italic, head) + cFM.Table(r.bold, r.italic)[static_cast<unsigned char>(tail)];
            auto appendJoined = [&](std::string& to) {
                to.append(head);
                to += tail;
            };
            auto closeStyles = [&] {
                // The word's codes were found above, unless it was cut or replaced since.
                const CodeSet codes = same ? wordCodes : CodeSet(word);
                if (codes.Holds(kBoldOff))
                    r.bold = false;
                if (codes.Holds(kItalicOff))
                    r.italic = false;
                if (codes.Holds(kUnderlineOff))
                    r.underline = false;
            };
            const bool fits = r.lineWidth + static_cast<double>(w) <= MaxSentenceLength;
            if (!fits || r.lineEnd) {
                // A word that ends its line (the last of the text, or one that
                // carries a line end or a page break) but does not fit after
                // the line so far goes on a line of its own: the line so far
                // ends first, as the renderer ends it, so that no line runs past
                // the line width. A bare line feed word has nothing to place.
                const bool visible = word.find_first_not_of(kLineFeed) != std::string_view::npos;
                if (!fits && visible && (r.runOver || (r.lineEnd && !r.lineText.empty()))) {
                    r.CommitLine();
                    r.lineText.clear();
                    r.lineCount = (r.pageBreak ? r.countBeforeBreak : r.lineCount) + 1;
                    if (r.lineCount >= LinesPerPage) {
                        // The next page starts at the separator in front of the word.
                        r.startOverride =
                            pieceStart > 0 ? pieceStart : std::max<int64_t>(1, r.LastSeparator(r.wordStart - 1));
                        AddPage(r);
                    }
                    // The page break closes the page after the word's own line.
                    if (r.pageBreak)
                        r.lineCount = LinesPerPage - 1;
                }
                if (r.runOver) {
                    appendJoined(r.lineText);
                    r.CommitLine();
                    r.lineText.clear();
                } else if (!r.lineEnd) {
                    r.CommitLine();
                    r.lineText.clear();
                    appendJoined(r.lineText);
                    if (pieceStart > 0 && r.lineCount + 1 >= LinesPerPage)
                        r.startOverride = pieceStart;
                } else {
                    r.lineEnd = false;
                    r.lineText += ' ';
                    r.lineText.append(word);
                    r.CommitLine();
                    r.lineText = "   ";
                    // A page closed by the page-break code ends after the word
                    // that holds it: the next page starts at the separator
                    // behind that word, not in front of it.
                    if (r.pageBreak && !fromRemainder && r.lineCount + 1 >= LinesPerPage)
                        r.startOverride = std::max<int64_t>(1, r.LastSeparator(r.scan - 1));
                }
                ++r.lineCount;
                if (r.lineCount >= LinesPerPage)
                    AddPage(r);
                // The word that begins the new line is measured in the styles
                // it was placed with, as the renderer measures it: its own
                // closing codes take effect from the next word on.
                r.lineWidth = cFM.WordWidth(r.bold, r.italic, r.lineText);
                closeStyles();
            } else {
                appendJoined(r.lineText);
                r.lineWidth += w;
                closeStyles();
            }
        });

        // Progress.
        step([&] {
            const int32_t pages = Table.Numberpages;
            if (!r.passed && pages > 4 && Table.PageIndex[pages - 3] > CurrentLoc) {
                r.passed = true;
                if (events_)
                    events_->PassedPage(CurrentLoc);
            }
            if (pages % 25 == 0 && pages != lastReported) {
                lastReported = pages;
                if (events_)
                    events_->CurrentPage(pages);
            }
        });
    }

    EndRun(Table, CurrentLoc, r.passed);
}

void clsReindex::EndRun(const PageTable& Table, int32_t CurrentLoc, bool passed)
{
    const std::string_view proc = modSubs::ProcName("NewReindexFile", "sub newreindexfile");
    auto step = [proc](auto&& body) { rt::GuardDash(proc, kModule, body); };
    step([&] {
        if (events_)
            events_->CurrentPage(Table.Numberpages);
    });
    Reindexing = false;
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
    Reindexing = true;
    Table = std::move(kept);
    EndRun(Table, CurrentLoc, false);
}
