#include "formats/clsStripCR.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/cSharedLang.h"
#include "formats/BookText.h"
#include "formats/cSharedHTML_Replace.h"
#include "formats/InPlacePieces.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"
#include "platform/ParallelFor.h"

using namespace booktext;

namespace {

constexpr char CR = '\r';

// The characters the paragraph steps copy as they are, whatever stands around them.
constexpr std::array<bool, 256> kGoesOver = [] {
    std::array<bool, 256> table{};
    table.fill(true);
    for (unsigned char c : {static_cast<unsigned char>(CR), static_cast<unsigned char>(' '),
                            static_cast<unsigned char>('"'), static_cast<unsigned char>('-'),
                            static_cast<unsigned char>('.'), static_cast<unsigned char>('*')})
        table[c] = false;
    return table;
}();
const std::string kToken(kBreakToken);

// Where the run of characters the paragraph steps copy as they are ends, from
// i: at a character of kGoesOver's exceptions, or at a blank before a CR or a
// quote (a blank at the very end goes over).
size_t GoesOverUntil(std::string_view s, size_t i)
{
    const size_t n = s.size();
#if defined(__SSE2__)
    // Sixteen characters at a time, while the one after them can be read too.
    const __m128i cr = _mm_set1_epi8(CR), quote = _mm_set1_epi8('"'), dash = _mm_set1_epi8('-'),
                  dot = _mm_set1_epi8('.'), star = _mm_set1_epi8('*'), blank = _mm_set1_epi8(' ');
    while (i + 17 <= n) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + 1));
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(here, quote)),
                         _mm_or_si128(_mm_cmpeq_epi8(here, dash),
                                      _mm_or_si128(_mm_cmpeq_epi8(here, dot), _mm_cmpeq_epi8(here, star))));
        const __m128i blankStops = _mm_and_si128(
            _mm_cmpeq_epi8(here, blank), _mm_or_si128(_mm_cmpeq_epi8(next, cr), _mm_cmpeq_epi8(next, quote)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(stops, blankStops))); mask != 0)
            return i + static_cast<size_t>(std::countr_zero(mask));
        i += 16;
    }
#endif
    while (i < n && (kGoesOver[static_cast<unsigned char>(s[i])] ||
                     (s[i] == ' ' && (i + 1 == n || (s[i + 1] != CR && s[i + 1] != '"')))))
        ++i;
    return i;
}

ReformatOptions (*g_programOptions)() = nullptr;
std::function<void(bool stops)> g_pieceTurn;

// Underscores to italic codes: an opening underscore finds its closing one at
// most 200 characters further on; otherwise both stay underscores. The older
// form pairs every two underscores whatever the distance.
void UnderscoresToItalics(std::string& text, bool older)
{
    bool open = false;
    size_t openAt = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '_')
            continue;
        if (!open) {
            text[i] = kItalicOn;
            open = true;
            openAt = i;
        } else {
            if (older || i - openAt <= 200) {
                text[i] = kItalicOff;
            } else {
                text[openAt] = '_';
            }
            open = false;
        }
    }
}

// Replace-all over one text in place, so that a long book is not copied into
// fresh memory by every step. Exact comparison:
// no pattern of the reformatter holds a letter, so letter case plays no part.
// A failure is recorded as the HTML service's replace-all records it, and the
// text stays as it was.
class Rewriter {
public:
    explicit Rewriter(std::string& text) : text_(text) {}

    // Guarded as the HTML service's replace-all is.
    size_t Replace(std::string_view from, std::string_view to)
    {
        size_t count = 0;
        const bool older = rt::CurrentLibraryForm() == LibraryForm::Older;
        rt::Guard(older ? "myreplace" : "MyReplace", older ? "mSHAREDHtmlDLL" : "cHtml",
                  [&] { count = Exact(from, to); });
        return count;
    }

    // Unguarded: a failure reaches the caller's guard, before the text has
    // changed (only the resize and the list of matches can fail).
    size_t Exact(std::string_view from, std::string_view to)
    {
        if (from.empty() || from.size() > text_.size())
            return 0;
        size_t at = text_.find(from);
        if (at == std::string::npos)
            return 0;
        size_t count = 0;
        if (from.size() == 1 && to.size() == 1) { // one character for another
            for (; at != std::string::npos; at = text_.find(from[0], at + 1)) {
                text_[at] = to[0];
                ++count;
            }
            return count;
        }
        if (to.size() <= from.size()) {
            // Shrinking: the text closes up behind the read position, which
            // the writing never passes; the search only reads what is ahead.
            size_t write = at;
            size_t done = at;
            while (at != std::string::npos) {
                if (write != done)
                    std::memmove(&text_[write], &text_[done], at - done);
                write += at - done;
                std::memcpy(&text_[write], to.data(), to.size());
                write += to.size();
                done = at + from.size();
                ++count;
                at = text_.find(from, done);
            }
            const size_t rest = text_.size() - done;
            if (write != done)
                std::memmove(&text_[write], &text_[done], rest);
            text_.resize(write + rest);
            return count;
        }
        // Growing: every match is found first, then the text opens up from
        // its end towards its start.
        std::vector<size_t> found;
        for (; at != std::string::npos; at = text_.find(from, at + from.size()))
            found.push_back(at);
        const size_t oldSize = text_.size();
        text_.resize(oldSize + found.size() * (to.size() - from.size()));
        size_t end = oldSize;
        size_t write = text_.size();
        for (size_t k = found.size(); k-- > 0;) {
            const size_t after = found[k] + from.size();
            const size_t tail = end - after;
            write -= tail;
            std::memmove(&text_[write], &text_[after], tail);
            write -= to.size();
            std::memcpy(&text_[write], to.data(), to.size());
            end = found[k];
        }
        return found.size();
    }
private:
    std::string& text_;
};

// Straight double quotes become opening and closing ones; inside a quotation a
// quote after a blank (from the third character on) opens again.
void SmartenQuotes(std::string& text)
{
    bool inside = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"')
            continue;
        if (!inside) {
            text[i] = kOpenQuote;
            inside = true;
        } else if (i >= 2 && text[i - 1] == ' ') {
            text[i] = kOpenQuote;
        } else {
            text[i] = kCloseQuote;
            inside = false;
        }
    }
}

// Where a piece of the text may end: beside a byte that no step looks for,
// changes or writes (letters, digits, most punctuation, the upper half from
// 160). No match of any step can hold such a byte, so no match reaches across
// that place; and what a step looks at across it (one byte ahead, or two
// behind after a blank) is that byte or stops at it, as the passes over a
// piece assume of what lies beyond the piece. So a piece reformats alone
// exactly as it does inside the whole text.
bool Plain(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0xA0)
        return true;
    if (c >= 0x80 || c <= ' ')
        return false;
    switch (c) {
    case '!': case '"': case '\'': case '*': case '-': case '.': case '?': case '_': case '`':
        return false;
    default:
        return true;
    }
}

// The text is reformatted a piece at a time, each small enough to stay in
// the processor's cache while every step passes over it.
constexpr size_t kPiece = 64 * 1024;
static_assert(clsStripCR::kFirstPieceReach == 2 * kPiece);

size_t PieceEnd(const std::string& text, size_t start)
{
    for (size_t at = start + kPiece; at < text.size(); ++at) {
        if (Plain(text[at]) || Plain(text[at - 1]))
            return at;
    }
    return text.size();
}

// Line ends, tabs and quotation marks in one pass from a piece of the text
// into out: every CR LF and lone LF becomes one CR; tabs are blanks and a run
// of blanks is one blank; grave accents and curly single quotes are
// apostrophes, curly double quotes straight ones, and two apostrophes one
// double quote. Nothing here lengthens the text. out keeps its size; the
// view of what was made is returned.
std::string_view FirstSteps(std::string_view in, std::string& out)
{
    // The bytes no step changes, and the blank, which only merges with a
    // blank before it: these take no branch on what they are.
    static constexpr auto kSimple = [] {
        std::array<bool, 256> simple{};
        simple.fill(true);
        for (const unsigned char c : {'\n', '\t', '\x60', '\x91', '\x92', '\'', '\x93', '\x94'})
            simple[c] = false;
        return simple;
    }();
    if (out.size() < in.size())
        out.resize(in.size());
    char* const start = out.data();
    char* o = start;
    char last = '\0'; // the last byte made
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t'), grave = _mm_set1_epi8('\x60'),
                  open1 = _mm_set1_epi8('\x91'), close1 = _mm_set1_epi8('\x92'), apostrophe = _mm_set1_epi8('\''),
                  open2 = _mm_set1_epi8('\x93'), close2 = _mm_set1_epi8('\x94'), blank = _mm_set1_epi8(' ');
#endif
    size_t plainUntil = 0; // sixteen bytes from here that hold nothing to change go over in one copy
    for (size_t i = 0; i < in.size(); ++i) {
#if defined(__SSE2__)
        while (i >= plainUntil && i + 17 <= in.size() && !(in[i] == ' ' && last == ' ')) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + i + 1));
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(here, tab)),
                             _mm_or_si128(_mm_cmpeq_epi8(here, grave), _mm_cmpeq_epi8(here, open1))),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, close1), _mm_cmpeq_epi8(here, apostrophe)),
                             _mm_or_si128(_mm_cmpeq_epi8(here, open2), _mm_cmpeq_epi8(here, close2))));
            const __m128i twoBlanks = _mm_and_si128(_mm_cmpeq_epi8(here, blank), _mm_cmpeq_epi8(next, blank));
            if (_mm_movemask_epi8(_mm_or_si128(special, twoBlanks)) != 0) {
                // Byte by byte through these sixteen.
                plainUntil = i + 16;
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), here);
            o += 16;
            i += 16;
            last = in[i - 1];
        }
        if (i == in.size())
            break;
#endif
        const char c = in[i];
        if (kSimple[static_cast<unsigned char>(c)]) {
            *o = c;
            o += !(c == ' ' && last == ' ');
            last = c;
            continue;
        }
        switch (c) {
        case '\n':
            if (i == 0 || in[i - 1] != CR)
                *o++ = CR;
            break;
        case '\t':
            if (o == start || o[-1] != ' ')
                *o++ = ' ';
            break;
        case '\x60':
        case '\x91':
        case '\x92':
        case '\'':
            if (o != start && o[-1] == '\'')
                o[-1] = '"';
            else
                *o++ = '\'';
            break;
        case '\x93':
        case '\x94':
            *o++ = '"';
            break;
        default:
            break;
        }
        last = o == start ? '\0' : o[-1];
    }
    return std::string_view(start, static_cast<size_t>(o - start));
}


// A quote or a style-off code: a line that ends in one ends its paragraph.
bool EndsQuoteOrStyle(char c)
{
    return c == '"' || c == '\'' || c == kItalicOff || c == kBoldOff || c == kUnderlineOff;
}

// Steps 5 to 9 but the scene breaks, in one pass over a piece that has been
// through the first steps (no LF, tab, run of blanks, curly quote or two
// apostrophes left in it). out gets what the steps' replace-alls, one after
// another, give:
// - a CR after a quote, a style-off code or one of . ! ? becomes the break
//   token, and so does blank-CR after a quote or style-off code;
// - two quotes together, and a quote, a blank and a quote, get the token
//   between them (the latter left to right, a quote closing one such pair
//   opening no other);
// - CR blank CR is one token (left to right);
// - of the CRs left, two together are one token and a single one is a blank
//   (every one a token when paragraphs are not made);
// - every token is doubled with an empty line after every line end;
// - in runs of hyphens, asterisks and full stops, from the left, every two
//   hyphens are an em dash, every three asterisks "* * *" (not in the older
//   form) and every three full stops an ellipsis.
// A place beside the piece holds a plain character, as beside a piece the
// whole text does. out has capacity for the most a piece of s's length can
// become (MostParagraphSteps); the length made is returned.
size_t MostParagraphSteps(size_t n, bool extraLine)
{
    // At most a quote and two tokens for every character.
    return n * (extraLine ? 7 : 4) + 16;
}

size_t ParagraphSteps(std::string_view s, char* out, bool paragraphs, bool extraLine, bool older)
{
    const size_t n = s.size();
    char* const start = out;
    char* o = start;
    auto at = [&](size_t i) { return i < n ? s[i] : 'a'; };
    auto before = [&](size_t i, size_t back) { return i >= back ? s[i - back] : 'a'; };
    auto token = [&] {
        std::memcpy(o, kToken.data(), kToken.size());
        o += kToken.size();
        if (extraLine) {
            std::memcpy(o, kToken.data(), kToken.size());
            o += kToken.size();
        }
    };
    // A CR that a quote, style-off code or sentence end before it turns into a token.
    auto endsLine = [&](size_t i) {
        const char b = before(i, 1);
        return EndsQuoteOrStyle(b) || b == '.' || b == '!' || b == '?' || (b == ' ' && EndsQuoteOrStyle(before(i, 2)));
    };
    // A CR that starts CR blank CR (the CR it starts is never taken by endsLine).
    auto startsBlankLine = [&](size_t i) { return !endsLine(i) && at(i + 1) == ' ' && at(i + 2) == CR; };
    // The length of the run of c from i.
    auto run = [&](size_t i, char c) {
        size_t j = i;
        while (j < n && s[j] == c)
            ++j;
        return j - i;
    };
    size_t quoteRun = 0;  // the place of this quote in a run of quotes together
    size_t closedAt = n;  // the quote that closed the last quote-blank-quote
    for (size_t i = 0; i < n; ++i) {
        // A run of characters that go over as they are, in one copy: all but
        // the ones the cases below look at, and a blank before anything but
        // a CR or a quote.
        const size_t j = GoesOverUntil(s, i);
        if (j > i) {
            std::memcpy(o, s.data() + i, j - i);
            o += j - i;
            i = j;
            if (i == n)
                break;
        }
        const char c = s[i];
        switch (c) {
        case CR:
            if (endsLine(i)) {
                token();
            } else if (startsBlankLine(i)) {
                token();
                i += 2;
            } else if (paragraphs && at(i + 1) == CR && !startsBlankLine(i + 1)) {
                token();
                i += 1;
            } else if (paragraphs) {
                *o++ = ' ';
            } else {
                token();
            }
            break;
        case ' ':
            if (at(i + 1) == CR && EndsQuoteOrStyle(before(i, 1))) {
                // The CR after it makes the token.
            } else if (before(i, 1) == '"' && at(i + 1) == '"' && closedAt + 1 != i) {
                token();
                closedAt = i + 1;
            } else {
                *o++ = ' ';
            }
            break;
        case '"':
            quoteRun = before(i, 1) == '"' ? quoteRun + 1 : 0;
            *o++ = '"';
            if (quoteRun % 2 == 0 && at(i + 1) == '"')
                token();
            break;
        case '-': {
            const size_t k = run(i, '-');
            for (size_t m = k / 2; m > 0; --m)
                *o++ = kEmDash;
            if (k % 2)
                *o++ = '-';
            i += k - 1;
            break;
        }
        case '.': {
            const size_t k = run(i, '.');
            for (size_t m = k / 3; m > 0; --m)
                *o++ = kEllipsis;
            for (size_t m = k % 3; m > 0; --m)
                *o++ = '.';
            i += k - 1;
            break;
        }
        case '*':
            if (!older) {
                const size_t k = run(i, '*');
                for (size_t m = k / 3; m > 0; --m) {
                    std::memcpy(o, "* * *", 5);
                    o += 5;
                }
                for (size_t m = k % 3; m > 0; --m)
                    *o++ = '*';
                i += k - 1;
            } else {
                *o++ = '*';
            }
            break;
        default:
            *o++ = c;
        }
    }
    return static_cast<size_t>(o - start);
}

} // namespace

void clsStripCR::SetProgramDefaults(ReformatOptions (*options)()) { g_programOptions = options; }

void clsStripCR::SetPieceTurnForTests(std::function<void(bool stops)> turn) { g_pieceTurn = std::move(turn); }

ReformatOptions clsStripCR::ProgramOptions() { return g_programOptions ? g_programOptions() : ReformatOptions(); }

clsStripCR::clsStripCR(bookloaders::LoadReport report) : report_(std::move(report)) {}

clsStripCR::clsStripCR(const ReformatOptions& options, bookloaders::LoadReport report)
    : options_(options), report_(std::move(report))
{
}

std::string_view clsStripCR::LaterSteps(std::string_view piece, PieceCapacity& capacity, bool older) const
{
    const ReformatOptions& options = options_;
    // 5-9. Paragraph ends, paragraphs, the empty line after each, dashes and
    // ellipses.
    char* const out = capacity.made.AtLeast(MostParagraphSteps(piece.size(), options.ExtraParagraphLine));
    const std::string_view made(out, ParagraphSteps(piece, out, options.Reformat, options.ExtraParagraphLine, older));
    // 9. A centred scene break keeps a line of its own.
    if (made.find(kCentre) == std::string_view::npos)
        return made;
    capacity.scene.assign(made);
    Rewriter rewriter(capacity.scene);
    const std::string scene = std::string(1, kCentre) + "* * *";
    rewriter.Replace(kToken + kToken + scene, kToken + scene);
    rewriter.Replace(scene, kToken + scene + kToken);
    return capacity.scene;
}

std::optional<std::string> clsStripCR::FirstPiece(std::string_view text) const
{
    if (options_.UnderScores || options_.SmartQuotes)
        return std::nullopt;
    // The whole text ends at its first NUL; so does the part taken here.
    std::string head(text.substr(0, std::min(text.size(), kFirstPieceReach)));
    cHtml::CutOffNull(head);
    const bool whole = head.size() == text.size() || head.size() < kFirstPieceReach;
    const size_t end = PieceEnd(head, 0);
    // A piece that would reach past the part taken ends elsewhere in the whole text.
    if (end == head.size() && !whole)
        return std::nullopt;
    PieceCapacity capacity;
    std::string_view piece(head.data(), end);
    const bool older = rt::CurrentLibraryForm() == LibraryForm::Older;
    if (!rt::GuardDash("Reformat", "clsStripCR",
                       [&] { piece = LaterSteps(FirstSteps(piece, capacity.first), capacity, older); }))
        return std::nullopt;
    return std::string(piece);
}

std::string clsStripCR::Reformat(std::string TXTstring, bool /*Dummy*/)
{
    std::string& text = TXTstring;
    const ReformatOptions& options = options_;
    const auto Status = [this](const char* english) {
        report_.ReportLine(cSharedLang::Instance().GetTranslation(english));
    };
    const bool older = rt::CurrentLibraryForm() == LibraryForm::Older;
    auto step = [](auto&& body) { return rt::GuardDash("Reformat", "clsStripCR", body); };

    // 1. Underscores to italics.
    step([&] {
        if (options.UnderScores) {
            Status("Replacing underscores with italics");
            UnderscoresToItalics(text, older);
        }
    });
    // 2-4. One CR for every line end; tabs, and no two blanks together;
    // quotation marks.
    step([&] {
        Status("Standardising end of line markers");
        cHtml::CutOffNull(text);
        Status("Replacing tabs");
        Status("Standardising quotation marks");
    });
    // 2-9, a piece at a time, each written back over the text already read,
    // so the text is never held twice. Where each piece ends is known before
    // any is made: no piece's end depends on what comes before it, and a
    // piece reformats alone as it does inside the text. A long text's pieces
    // are made in segments in parallel (InPlaceSegments), each segment
    // written over its own bytes, and then joined.
    std::vector<size_t> ends{0};
    while (ends.size() == 1 || ends.back() < text.size())
        ends.push_back(PieceEnd(text, ends.back()));
    const unsigned workers =
        workers_ ? (text.size() >= spreadFrom_ ? *workers_ : 0) : rt::WorkersFor(text.size());
    const size_t pieces = ends.size() - 1;
    const size_t segments = std::min(pieces, rt::SegmentsWith(workers));
    std::vector<size_t> starts;
    for (size_t g = 0; g < segments; ++g)
        starts.push_back(ends[pieces * g / segments]);
    // The steps' status lines, as the first piece passes them.
    step([&] {
        Status("Trimming spaces from end of lines");
        Status("Pondering the meaning of life");
        Status("Applying bold and italics");
        if (options.Reformat)
            Status("Constructing paragraphs");
        Status("Replacing section and chapter headings");
    });
    // A piece that fails to reformat (only memory can run out there) is still
    // the text itself; the first failure is recorded once all are joined.
    std::mutex failureLock;
    std::exception_ptr failure;
    // A stop is asked for on the calling thread, whose window may paint
    // between its pieces; every thread ends its segment at its next piece
    // once it was given. A stopped segment's form is the pieces it made.
    stopped_ = false;
    std::atomic<bool> stopped{false};
    const std::thread::id caller = std::this_thread::get_id();
    const auto stopping = [&] {
        if (stopped.load(std::memory_order_relaxed))
            return true;
        if (std::this_thread::get_id() != caller || !report_.StopAsked())
            return false;
        stopped.store(true, std::memory_order_relaxed);
        return true;
    };
    InPlaceSegments(text, starts, workers, [&](size_t from, size_t to, InPlaceWriter& writer) {
        PieceCapacity capacity;
        for (size_t k = static_cast<size_t>(std::lower_bound(ends.begin(), ends.end(), from) - ends.begin());
             k + 1 < ends.size() && ends[k] < to; ++k) {
            const bool stops = stopping();
            if (g_pieceTurn)
                g_pieceTurn(stops);
            if (stops)
                return;
            const std::string_view in(text.data() + ends[k], ends[k + 1] - ends[k]);
            std::string_view made = in;
            try {
                made = LaterSteps(FirstSteps(in, capacity.first), capacity, older);
            } catch (...) {
                const std::lock_guard<std::mutex> held(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
            writer.Put(made, ends[k + 1]);
        }
    });
    stopped_ = stopped.load();
    if (stopped_)
        return TXTstring;
    if (failure)
        step([&] { std::rethrow_exception(failure); });
    // 10. Curly double quotes.
    step([&] {
        if (options.SmartQuotes)
            SmartenQuotes(text);
    });
    // The text leaves as it came in, without a copy.
    return TXTstring;
}
