#include "formats/clsStripCR.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/cSharedLang.h"
#include "core/mSHAREDStatus.h"
#include "formats/BookText.h"
#include "formats/cSharedHTML_Replace.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

using namespace booktext;

namespace {

constexpr char CR = '\r';
const std::string kToken(kBreakToken);

ReformatOptions (*g_programOptions)() = nullptr;
ReformatStatus g_programStatus = nullptr;

void StatusWindowLine(const std::string& text) { ShowOnStatus(text); }

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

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

// Every run of blanks becomes one blank (what halving pairs of blanks until
// none are left gives).
void CollapseBlanks(std::string& text)
{
    // In place: what is kept never runs ahead of what is read.
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' && kept > 0 && text[kept - 1] == ' ')
            continue;
        text[kept++] = c;
    }
    text.resize(kept);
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

// Whether the text holds a run of n blanks.
bool HoldsBlankRun(const std::string& text, size_t n)
{
    const std::string blanks(n, ' ');
    return memmem(text.data(), text.size(), blanks.data(), blanks.size()) != nullptr;
}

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

// Where a piece of the text may end: between two bytes that no step looks
// for, changes or writes (letters, digits, most punctuation, the upper half
// from 160). No match of any step can hold such a byte, so no match reaches
// across that place, and a piece reformats alone exactly as it does inside
// the whole text.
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

size_t PieceEnd(const std::string& text, size_t start)
{
    for (size_t at = start + kPiece; at < text.size(); ++at) {
        if (Plain(text[at]) && Plain(text[at - 1]))
            return at;
    }
    return text.size();
}

// Line ends, tabs and quotation marks in one pass from a piece of the text
// into out: every CR LF and lone LF becomes one CR; tabs are blanks and a run
// of blanks is one blank; grave accents and curly single quotes are
// apostrophes, curly double quotes straight ones, and two apostrophes one
// double quote. Nothing here lengthens the text.
void FirstSteps(std::string_view in, std::string& out)
{
    out.resize(in.size());
    char* const start = out.data();
    char* o = start;
    char before = '\0';
    for (const char c : in) {
        switch (c) {
        case '\n':
            if (before != CR)
                *o++ = CR;
            break;
        case '\t':
        case ' ':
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
            *o++ = c;
        }
        before = c;
    }
    out.resize(static_cast<size_t>(o - start));
}

} // namespace

void clsStripCR::SetProgramDefaults(ReformatOptions (*options)(), ReformatStatus status)
{
    g_programOptions = options;
    g_programStatus = status;
}

clsStripCR::clsStripCR()
    : options_(g_programOptions ? g_programOptions() : ReformatOptions()),
      status_(g_programStatus ? g_programStatus : &StatusWindowLine)
{
}

clsStripCR::clsStripCR(const ReformatOptions& options, ReformatStatus status)
    : options_(options), status_(status ? status : &StatusWindowLine)
{
}

void clsStripCR::LaterSteps(std::string& piece, bool first) const
{
    const ReformatOptions& options = options_;
    // The steps' status lines are shown as the first piece passes them.
    const auto Status = [this, first](const char* english) {
        if (first)
            status_(cSharedLang::Instance().GetTranslation(english));
    };
    const bool older = rt::CurrentLibraryForm() == LibraryForm::Older;
    auto step = [](auto&& body) { rt::GuardDash("Reformat", "clsStripCR", body); };
    Rewriter rewriter(piece);
    auto replace = [&rewriter](std::string_view from, std::string_view to) { return rewriter.Replace(from, to); };

    // 5. A line that ends in a quote or a style-off code ends its paragraph.
    step([&] {
        Status("Trimming spaces from end of lines");
        // Patterns with i blanks cannot match once the text holds no run of
        // i blanks, and then nothing changes any more for larger i.
        bool runsLeft = true;
        for (int i = 0; i <= 20; ++i) {
            if (runsLeft && i > 0 && !HoldsBlankRun(piece, static_cast<size_t>(i)))
                runsLeft = false;
            if (runsLeft) {
                const std::string b = Blanks(i);
                for (char c : {'"', '\'', kItalicOff, kBoldOff, kUnderlineOff})
                    replace(std::string(1, c) + b + CR, std::string(1, c) + kToken);
                replace("\"" + b + "\"", "\"" + kToken + "\"");
            }
            if (i == 5)
                Status("Pondering the meaning of life");
        }
    });
    // 6. Sentence ends at a line end, and lines holding only blanks.
    step([&] {
        Status("Applying bold and italics");
        replace(".\r", "." + kToken);
        replace("!\r", "!" + kToken);
        replace("?\r", "?" + kToken);
        for (int i = 1; i <= 15 && HoldsBlankRun(piece, static_cast<size_t>(i)); ++i)
            replace(std::string(1, CR) + Blanks(i) + CR, kToken);
    });
    // 7. Paragraphs.
    step([&] {
        if (options.Reformat) {
            Status("Constructing paragraphs");
            while (piece.find("\r\r") != std::string::npos)
                replace("\r\r", kToken);
            cHtml::MyReplaceNoCaps(piece, "\r", " ");
        } else {
            replace("\r", kToken);
        }
    });
    // 8. An empty line after every line end.
    step([&] {
        if (options.ExtraParagraphLine)
            replace(kToken, kToken + kToken);
    });
    // 9. Dashes, scene breaks and ellipses. A centred scene break keeps a line
    // of its own.
    step([&] {
        Status("Replacing section and chapter headings");
        replace("--", std::string(1, kEmDash));
        if (!older)
            replace("***", "* * *");
        replace("...", std::string(1, kEllipsis));
        const std::string scene = std::string(1, kCentre) + "* * *";
        replace(kToken + kToken + scene, kToken + scene);
        replace(scene, kToken + scene + kToken);
    });
}

std::string clsStripCR::Reformat(std::string TXTstring, bool /*Dummy*/)
{
    std::string& text = TXTstring;
    const ReformatOptions& options = options_;
    const auto Status = [this](const char* english) { status_(cSharedLang::Instance().GetTranslation(english)); };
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
    // 2-9, a piece at a time. The reformatted pieces are written back over the
    // text already read; what would overtake the reading waits in a queue
    // (as long as the text has grown so far) and follows as soon as there is
    // room, so the text is never held twice.
    std::string piece;
    std::string waiting;
    size_t waitingAt = 0;
    size_t read = 0;
    size_t written = 0;
    do {
        const size_t end = PieceEnd(text, read);
        const std::string_view in(text.data() + read, end - read);
        if (!step([&] { FirstSteps(in, piece); }))
            piece.assign(in);
        LaterSteps(piece, read == 0);
        std::string_view out(piece);
        if (waitingAt < waiting.size()) {
            waiting += piece;
            out = std::string_view(waiting).substr(waitingAt);
        }
        const size_t room = std::min(out.size(), end - written);
        std::memcpy(text.data() + written, out.data(), room);
        written += room;
        if (out.data() == piece.data()) {
            waiting.assign(out.substr(room));
            waitingAt = 0;
        } else {
            waitingAt += room;
            if (waitingAt == waiting.size() || waitingAt > kPiece) {
                waiting.erase(0, waitingAt);
                waitingAt = 0;
            }
        }
        read = end;
    } while (read < text.size());
    text.resize(written);
    text.append(waiting, waitingAt);
    // 10. Curly double quotes.
    step([&] {
        if (options.SmartQuotes)
            SmartenQuotes(text);
    });
    // The text leaves as it came in, without a copy.
    return TXTstring;
}
