#include "formats/BookLoaders.h"

#include <algorithm>
#include <bit>
#include <chrono>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/cSharedLang.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookEncoding.h"
#include "formats/BookExtensions.h"
#include "formats/Markstrip/CodePoints.h"
#include "formats/cSharedHTML.h"
#include "formats/clsBIN.h"
#include "formats/clsHTML.h"
#include "formats/clsPDB.h"
#include "formats/clsPDBConv.h"
#include "formats/PalmDocDecompressor.h"
#include "formats/clsRTF.h"
#include "formats/clsStripCR.h"
#include "formats/cSharedHTML_Replace.h"
#include "formats/modBookMakingSubs.h"
#include "formats/modChapterSetup.h"
#include "formats/clsTXT.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/FileTable.h"
#include "platform/RtError.h"
#include "platform/RtfReader.h"

namespace bookloaders {

namespace {

// How much of a book's source or text its beginning is made from, and how
// much text that must give at least: the reformatter's first piece then lies
// well inside it.
constexpr size_t kBeginningPart = 512 * 1024;
constexpr size_t kEnoughText = 192 * 1024;

// Whether the reader's chapter breaks would change the text.
bool ChapterBreaksChange(const std::string& text)
{
    std::string broken = text;
    modChapterSetup::InsertChapterBreaks(broken);
    return broken != text;
}

// The reader puts chapter breaks into a book that never names Project
// Gutenberg, and decides that on the beginning and the part of the text it is
// told as read: a beginning the breaks would change is told only where both
// name it (the whole book then names it too, and gets none).
std::optional<std::string> UnlessBreaksMayDiffer(std::optional<std::string> beginning, bool partNamesIt)
{
    if (beginning && !(partNamesIt && cp1252::FindNoCase(*beginning, "project gutenberg") != 0) &&
        ChapterBreaksChange(*beginning))
        return std::nullopt;
    return beginning;
}

// An RTF document begins with "{\rtf", as the RTF reader (platform/RtfReader.h) requires.
// A Palm database names its type in its head, where its loader refuses it.
constexpr BookLoader kLoaders[] = {
    {BookFormat::BRN, "BRN File", LoadBRN, {}, nullptr, nullptr},
    {BookFormat::BFL, "BFL File", LoadBFL, {}, nullptr, nullptr},
    {BookFormat::HTML, "HTM/HTML File", LoadHTML, {}, "an HTML document", nullptr},
    {BookFormat::RTF, "RTF File", LoadRTF, "{\\rtf", "an RTF document", nullptr},
    {BookFormat::PalmDOC, "PDB/PRC File", LoadPalmDOC, {}, "a PalmDOC book", clsPDBConv::HeadRefused},
    {BookFormat::Text, "Text File", LoadText, {}, nullptr, nullptr},
};

// What may stand before a signature: the blanks the RTF reader passes over.
constexpr std::string_view kLeadingBlanks = " \t\r\n";

const BookLoader& TextRow() { return kLoaders[std::size(kLoaders) - 1]; }

// The runtime's number for a file its loader cannot read.

// A refusal that tells the folder the load found (LoadEnded::BookFolder).
[[noreturn]] void Refuse(BookRefused refused, const std::string& bookFolder)
{
    refused.BookFolder = bookFolder;
    throw refused;
}

// A file its loader gave up on is refused. One that is not there, or holds
// nothing, reads as an empty book (the reader tells a missing one itself).
void RefuseUnread(const std::string& path, std::string_view kind, const std::string& bookFolder = {})
{
    if (rt::FileLength(path) > 0)
        Refuse(BookRefused(rt::errInvalidFileFormat, CouldNotBeReadAs(path, kind)), bookFolder);
}

// So is a file with something in it whose book shows nothing: it was read,
// and holds no text.
void RefuseEmptyBook(const std::string& path)
{
    if (rt::FileLength(path) > 0)
        Refuse(BookRefused(rt::errInvalidFileFormat, HasNoTextToShow(path)), {});
}

// True when a book text shows nothing: no character but blanks, line ends
// and the codes that only style or place the text.
bool ShowsNothing(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || codepoints::IsStyleCode(u);
    });
}

void EndIfStopAsked(const LoadReport& report)
{
    if (report.StopAsked())
        throw LoadStopped();
}

// The read ahead of the file, waited for a frame at a time while the stop
// request is not given; given, the read is cancelled and the load ends.
void AwaitRead(rt::FileReadAhead& readAhead, const LoadReport& report)
{
    constexpr std::chrono::milliseconds kFrame{15};
    if (!report.StopRequested)
        return;
    while (!readAhead.WaitFor(kFrame)) {
        if (report.StopAsked()) {
            readAhead.Cancel();
            throw LoadStopped();
        }
    }
}

// The entities and the tags the loaders leave, with their status lines.
void HtmlEntitySteps(std::string& text, const LoadReport& report)
{
    cSharedHTML& html = cSharedHTML::Instance();
    report.ReportLine(cSharedLang::Instance().GetTranslation("Converting HTML tags"));
    report.Paint();
    html.HtmlToChar(text);
    report.ReportLine(cSharedLang::Instance().GetTranslation("Converting HTML constants"));
    report.Paint();
    html.HTMLConstToChar(text);
}

using uchar = unsigned char;

// True when lower, in lower case, stands at p[at] in any letter case, as
// cp1252::FindNoCase compares.
bool LowerAt(const uchar* p, size_t n, size_t at, std::string_view lower)
{
    if (n - at < lower.size())
        return false;
    for (size_t j = 0; j < lower.size(); ++j)
        if (cp1252::ToLower(static_cast<char>(p[at + j])) != lower[j])
            return false;
    return true;
}

// What a text shows of the signs, before it is weighed: the style codes
// count in pairs, which may stand far apart.
struct SignsFound {
    bool html = false;
    bool pageBreak = false;
    unsigned codes = 0; // bit b - 128 for each of the bytes 128 to 131 met

    PlainTextSigns Weighed() const { return {html, pageBreak || (codes & 3u) == 3u || (codes & 12u) == 12u}; }
};

// Both answers from one pass: every sign begins with "<", "&", "[" (bytes no
// other byte equals in any case) or is one of the bytes 128 to 131, so only
// those bytes are looked at, and the patterns are checked around each. The
// pass ends early once both answers are yes.
SignsFound FindSigns(std::string_view text)
{
    const auto* p = reinterpret_cast<const uchar*>(text.data());
    const size_t n = text.size();
    SignsFound found;
    bool& html = found.html;
    bool& pageBreak = found.pageBreak;
    unsigned& codes = found.codes;
    auto formattingPass = [&] { return found.Weighed().formattingPass; };
    auto look = [&](size_t at) {
        switch (p[at]) {
        case '<':
            html = html || LowerAt(p, n, at, "<htm") || LowerAt(p, n, at, "<b>") || LowerAt(p, n, at, "<a href");
            break;
        case '&':
            html = html || (at + 1 < n && p[at + 1] == '#');
            break;
        case '[':
            pageBreak = pageBreak || LowerAt(p, n, at, "[pb]");
            break;
        case 128: case 129: case 130: case 131:
            codes |= 1u << (p[at] - 128);
            break;
        default:
            break;
        }
    };
    size_t pos = 0;
#if defined(__SSE2__)
    // Signed, the bytes 128 to 131 are those below -124.
    auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i codeEnd = _mm_set1_epi8(static_cast<char>(132 - 256));
    for (; pos + 16 <= n; pos += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
        const __m128i signs = _mm_or_si128(_mm_or_si128(is(v, '<'), is(v, '&')),
                                           _mm_or_si128(is(v, '['), _mm_cmplt_epi8(v, codeEnd)));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(signs));
        if (mask == 0)
            continue;
        for (; mask != 0; mask &= mask - 1)
            look(pos + static_cast<size_t>(std::countr_zero(mask)));
        if (html && formattingPass())
            return found;
    }
#endif
    for (; pos < n; ++pos)
        look(pos);
    return found;
}

} // namespace

PlainTextSigns ReadPlainTextSigns(std::string_view text) { return FindSigns(text).Weighed(); }

namespace {

LoadedBook Compiled(const std::string& path, BookFormat format, const FirstPart& firstPart,
                    rt::FileReadAhead readAhead, const LoadReport& report)
{
    clsBIN bin;
    bin.Progress = [&report](short, short, const std::string& msg) { report.ReportLine(msg); };
    bin.ReformatLine = report.Line;
    if (firstPart)
        bin.FileRead = [&](const std::string& file) {
            if (const std::optional<std::string> beginning = CompiledBeginning(file))
                firstPart(*beginning, file);
        };
    if (format == BookFormat::BFL) bin.ConvertAndLoadBFL(path, std::move(readAhead));
    else bin.ConvertAndLoadBRN(path, std::move(readAhead));
    LoadedBook book{std::move(bin.ConvertedString), format};
    if (book.Text.find('<') != std::string::npos) HtmlEntitySteps(book.Text, report);
    return book;
}

} // namespace

std::span<const BookLoader> Loaders() { return kLoaders; }

const BookLoader& LoaderForExtension(const std::string& path)
{
    // An archive's extension or an unknown one (None) reads as text.
    return LoaderFor(FormatOfExtension(cSharedFileSubs::Instance().ExtOnly(path)));
}

const BookLoader& LoaderFor(BookFormat format)
{
    for (const BookLoader& row : kLoaders) {
        if (row.Format == format) return row;
    }
    return TextRow();
}

BookFormat FormatForExtension(const std::string& path) { return LoaderForExtension(path).Format; }

size_t ReadCapacity(BookFormat format, size_t fileSize)
{
    return format == BookFormat::BRN || format == BookFormat::BFL ? clsBIN::CapacityToUndo(fileSize) : 0;
}

namespace {

// Where the first byte that is no blank (kLeadingBlanks) stands in piece;
// npos when there is none. A long run of blanks is passed sixteen bytes at
// a time.
size_t FirstNotBlank(std::string_view piece)
{
    size_t at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= piece.size(); at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.data() + at));
        auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(is(' '), is('\t')), _mm_or_si128(is('\r'), is('\n')))) != 0xFFFF)
            break;
    }
#endif
    return piece.find_first_not_of(kLeadingBlanks, at);
}

std::function<void(const std::string& path)>& ContentPieceWatch()
{
    static std::function<void(const std::string& path)> watch;
    return watch;
}

} // namespace

void WatchContentPieces(std::function<void(const std::string& path)> watch) { ContentPieceWatch() = std::move(watch); }

bool RefusedAtItsHead(const BookLoader& row, const std::string& path)
{
    return row.HeadRefused && row.HeadRefused(path);
}

bool ContentFits(const BookLoader& row, const std::string& path)
{
    if (row.Signature.empty()) return true;
    try {
        // The bytes from the first one that is no blank, as far as the
        // signature reaches: a long run of blanks in front is passed a piece
        // at a time, never held whole.
        std::string found;
        rt::ReadFileInPieces(path, kContentPiece, [&](std::string_view piece) {
            if (ContentPieceWatch()) ContentPieceWatch()(path);
            if (found.empty()) {
                const size_t start = FirstNotBlank(piece);
                if (start == std::string_view::npos) return true;
                piece.remove_prefix(start);
            }
            found += piece.substr(0, row.Signature.size() - found.size());
            return found.size() < row.Signature.size();
        });
        return found == row.Signature;
    } catch (...) {
        return false;
    }
}

void InsertChapterBreaks(BookFormat format, std::string& text)
{
    if (format != BookFormat::BRN && format != BookFormat::BFL && cp1252::FindNoCase(text, "project gutenberg") == 0)
        modChapterSetup::InsertChapterBreaks(text);
}

std::string CouldNotBeReadAs(const std::string& path, std::string_view kind)
{
    return cSharedFileSubs::Instance().FileOnly(path) + " could not be read as " + std::string(kind) + ".";
}

std::string HasNoTextToShow(const std::string& path)
{
    return cSharedFileSubs::Instance().FileOnly(path) + " has no text to show.";
}

NotOfItsFormat::NotOfItsFormat(const std::string& path, const BookLoader& row)
    : BookRefused(rt::errTypeMismatch, CouldNotBeReadAs(path, row.Kind)), Kind(row.Kind)
{
}

LoadStopped::LoadStopped() : LoadEnded(rt::errUserInterrupt) {}

LoadedBook LoadBookFile(const std::string& path, const FirstPart& firstPart, rt::FileReadAhead readAhead,
                        const LoadSteps& steps, std::optional<bool> fits)
{
    const BookLoader& row = LoaderForExtension(path);
    if (steps.RowChosen) steps.RowChosen(row);
    if (!(fits ? *fits : ContentFits(row, path))) {
        readAhead.Cancel();
        throw NotOfItsFormat(path, row);
    }
    if (steps.FileFits) steps.FileFits(row);
    // A file its loader refuses from its head is not read whole: the loader
    // looks at the head alone. Any other waits for its read ahead.
    if (RefusedAtItsHead(row, path))
        readAhead.Cancel();
    else
        AwaitRead(readAhead, steps.Report);
    LoadedBook book = row.Load(path, firstPart, std::move(readAhead), steps.Report);
    try {
        EndIfStopAsked(steps.Report);
        // A file with something in it of which its loader made a book that
        // shows nothing: it holds no text to show.
        if (LoaderFor(book.Format).Kind && ShowsNothing(book.Text))
            RefuseEmptyBook(path);
        if (steps.BookMade) steps.BookMade(book);
        EndIfStopAsked(steps.Report);
    } catch (LoadEnded& ended) {
        ended.BookFolder = book.BookFolder;
        throw;
    }
    InsertChapterBreaks(book.Format, book.Text);
    return book;
}

LoadedBook LoadBRN(const std::string& path, const FirstPart& firstPart, rt::FileReadAhead readAhead,
                   const LoadReport& report)
{
    return Compiled(path, BookFormat::BRN, firstPart, std::move(readAhead), report);
}

LoadedBook LoadBFL(const std::string& path, const FirstPart& firstPart, rt::FileReadAhead readAhead,
                   const LoadReport& report)
{
    return Compiled(path, BookFormat::BFL, firstPart, std::move(readAhead), report);
}

LoadedBook LoadHTML(const std::string& path, const FirstPart& firstPart, rt::FileReadAhead readAhead,
                    const LoadReport& report)
{
    clsHTML html;
    if (firstPart)
        html.TextRead = [&](const std::string& whole) {
            // The head never reaches the book text: what is told as read is the rest.
            const std::string_view body = std::string_view(whole).substr(cSharedHTML::HeadEnd(whole));
            if (const std::optional<std::string> beginning = HtmlBeginning(body))
                firstPart(*beginning, body);
        };
    LoadedBook book{html.LoadAndConvert(path, std::move(readAhead), report), BookFormat::HTML};
    if (html.GaveUp) RefuseUnread(path, LoaderFor(BookFormat::HTML).Kind);
    HtmlEntitySteps(book.Text, report);
    return book;
}

LoadedBook LoadRTF(const std::string& path, const FirstPart& firstPart, rt::FileReadAhead readAhead,
                   const LoadReport& report)
{
    clsRTF rtf;
    if (firstPart)
        rtf.SourceRead = [&](const std::string& source) {
            if (const std::optional<std::string> beginning = RtfBeginning(source))
                firstPart(*beginning, source);
        };
    rtf.ConvertAndLoad(path, std::move(readAhead), report);
    if (rtf.GaveUp) RefuseUnread(path, LoaderFor(BookFormat::RTF).Kind);
    return {std::move(rtf.ConvertedString), BookFormat::RTF};
}

LoadedBook LoadPalmDOC(const std::string& path, const FirstPart& firstPart, rt::FileReadAhead readAhead,
                       const LoadReport& report)
{
    clsPDB pdb;
    if (firstPart) {
        pdb.Wanted = kBeginningPart;
        pdb.TextBegun = [&](const clsPDBConv::TextStart& start) {
            if (const std::optional<std::string> beginning = PalmDocBeginning(start.Text, start.HoldsTag))
                firstPart(*beginning, start.Text);
        };
    }
    pdb.ConvertAndLoad(path, std::move(readAhead), report);
    if (!pdb.Refusal.empty()) Refuse(BookRefused(rt::errInvalidFileFormat, pdb.Refusal), pdb.BookFolder);
    if (pdb.GaveUp) RefuseUnread(path, LoaderFor(BookFormat::PalmDOC).Kind, pdb.BookFolder);
    return {std::move(pdb.ConvertedString), BookFormat::PalmDOC, std::move(pdb.BookFolder)};
}

LoadedBook LoadText(const std::string& path, const FirstPart& firstPart, rt::FileReadAhead readAhead,
                    const LoadReport& report)
{
    FirstPart first = firstPart;
    std::string text = clsTXT::ReadText(path, std::move(readAhead));
    EndIfStopAsked(report);
    const PlainTextSigns signs = ReadPlainTextSigns(text);
    // The HTML loader reads the file again itself.
    if (signs.html) return LoadHTML(path, first, {}, report);
    if (signs.formattingPass) cSharedHTML::Instance().ConvertToQUIRELLEFormatting(text);
    if (first) {
        if (const std::optional<std::string> beginning = clsStripCR().FirstPiece(text))
            first(*beginning, text);
    }
    EndIfStopAsked(report);
    return {clsTXT::ReformatText(std::move(text), report), BookFormat::Text};
}

std::optional<std::string> HtmlBeginning(std::string_view body)
{
    // The steps of clsHTML::Convert and the entity steps after it, quietly,
    // on the source's first part: each goes from the text's start to its end,
    // so what they make of the part differs from the whole's only near the
    // part's end. Pictures are left out: numbering them changes the picture
    // list.
    if (body.size() <= kBeginningPart)
        return std::nullopt;
    const size_t end = body.rfind('<', kBeginningPart);
    if (end == std::string_view::npos || end == 0)
        return std::nullopt;
    std::string part(body.substr(0, end));
    cSharedHTML& html = cSharedHTML::Instance();
    if (!cSharedHTML::EndsLinesWithTags(part) || cp1252::FindNoCase(part, "<img") != 0)
        return std::nullopt;
    html.CollapseSourceLines(part);
    html.ConvertToQUIRELLEFormatting(part);
    html.StripHtml(part);
    // The reformatter's first piece lies well inside what the part made, away
    // from its end.
    if (part.size() < kEnoughText)
        return std::nullopt;
    std::optional<std::string> beginning = clsStripCR().FirstPiece(part);
    if (!beginning)
        return std::nullopt;
    html.RemoveExtraSpaces(*beginning);
    html.HtmlToChar(*beginning);
    html.HTMLConstToChar(*beginning);
    return beginning;
}

namespace {

// The end of the last paragraph mark ("\par", its delimiting blank included)
// that lies wholly before limit: a control word of its own, not an escaped
// backslash followed by "par", nor the start of a longer word or a word with
// a number. 0 when there is none.
size_t LastParagraphMark(std::string_view source, size_t limit)
{
    constexpr std::string_view kMark = "\\par";
    if (limit < kMark.size() + 1)
        return 0;
    for (size_t at = source.rfind(kMark, limit - kMark.size() - 1); at != std::string_view::npos && at > 0;
         at = source.rfind(kMark, at - 1)) {
        size_t end = at + kMark.size();
        const char next = source[end];
        if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9') ||
            next == '-')
            continue;
        size_t backslashes = 1;
        while (backslashes <= at && source[at - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            continue;
        return next == ' ' ? end + 1 : end;
    }
    return 0;
}

} // namespace

std::optional<std::string> RtfBeginning(std::string_view source)
{
    // The RTF reader reads from the start to the end, each control word,
    // group and character changing only what follows it, so the source up to
    // a complete control word reads alone as the whole document's text
    // begins, its footnotes aside: the reader gathers them behind the whole
    // text. The text is then cut after its last line end, where nothing that
    // follows changes it (the blanks before a line end are dropped; a mark
    // composes with the letter before it, never with a line end).
    constexpr size_t kParts[] = {kBeginningPart, 4 * 1024 * 1024};
    // A document the reader refuses for its size has no text at all.
    if (source.size() <= kParts[0] || source.size() > rtf::kMaxInput)
        return std::nullopt;
    try {
        for (const size_t part : kParts) {
            if (part >= source.size())
                break;
            const size_t end = LastParagraphMark(source, part);
            if (end == 0)
                continue;
            const rtf::Result read = rtf::ReadWithoutNotes(source.substr(0, end));
            if (!read.ok)
                return std::nullopt;
            std::string text = bookencoding::FromUnicode(read.text);
            const size_t lineEnd = text.rfind('\n');
            if (lineEnd == std::string::npos)
                continue;
            text.resize(lineEnd + 1);
            clsRTF::EndParagraphsWithEmptyLines(text);
            // The reformatter's first piece lies well inside the text made.
            if (text.size() < kEnoughText)
                continue;
            return clsStripCR().FirstPiece(text);
        }
    } catch (...) {
    }
    return std::nullopt;
}

namespace {

// The HTML code path of a Palm database book (clsPDB::ConvertAndLoad) over the
// beginning of its text: the head goes, then the source line ends, the
// formatting tags, the entities and the other tags, each step from the
// text's start to its end, so that what they make of a part differs from
// the whole's only near the part's end, which the reformatter's first piece
// never reaches. None where the part cannot tell: the end of the head not in
// it (the whole text loses everything before it), no tag in it that ends a
// line, a picture in it, too little text made of it, or a chapter break the
// reader would put into the beginning unless the book names Project
// Gutenberg, which neither the beginning nor the text as read (the reader
// looks in both) do.
std::optional<std::string> PalmDocHtmlBeginning(std::string text)
{
    cSharedHTML& html = cSharedHTML::Instance();
    if (cp1252::FindNoCase(text, "</head>") == 0)
        return std::nullopt;
    const bool readNamed = cp1252::FindNoCase(text, "project gutenberg") != 0;
    html.TrimHeadTags(text);
    const size_t end = text.rfind('<');
    if (end == std::string::npos || end == 0)
        return std::nullopt;
    text.resize(end);
    if (!cSharedHTML::EndsLinesWithTags(text) || cp1252::FindNoCase(text, "<img") != 0)
        return std::nullopt;
    html.CollapseSourceLines(text);
    html.ConvertToQUIRELLEFormatting(text);
    html.HtmlToChar(text);
    html.HTMLConstToChar(text);
    html.StripHtml(text);
    if (text.size() < kEnoughText)
        return std::nullopt;
    return UnlessBreaksMayDiffer(clsStripCR().FirstPiece(text), readNamed);
}

} // namespace

std::optional<std::string> PalmDocBeginning(std::string_view start, bool holdsTag)
{
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // The text is cut before its last line feed: no UTF-8 character holds
    // one and no mark composes with it, so the part decodes alone as it does
    // within the whole text.
    const size_t lineFeed = start.rfind('\n');
    if (lineFeed == std::string_view::npos || bookencoding::IsUtf16Book(start))
        return std::nullopt;
    std::string text(start.substr(0, lineFeed));
    try {
        if (text.starts_with(kBom)) {
            text = bookencoding::ToBookText(std::move(text));
        } else {
            // Whether the whole text is read as UTF-8 or in the code page
            // depends on all of it, and whether its bytes 128 to 136 are style
            // codes on their pairs: the part must read the same either way.
            if (std::any_of(text.begin(), text.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 128 && static_cast<unsigned char>(c) <= 136;
                }))
                return std::nullopt;
            if (bookencoding::ToBookText(std::string(kBom) + text) != text)
                return std::nullopt;
        }
        if (holdsTag)
            return PalmDocHtmlBeginning(std::move(text));
        if (text.size() < kEnoughText)
            return std::nullopt;
        // No chapter break finds its codes here: the bytes that are style
        // codes were refused above.
        return clsStripCR().FirstPiece(text);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> CompiledBeginning(std::string_view file)
{
    // The steps of clsBIN::ConvertFile over the file's first part, quietly:
    // decoding, the entities, the reformatting, the line-end mark (200 and a
    // blank); each goes from the text's start to its end, so the part's text
    // differs from the whole's only near its end, which the reformatter's
    // first piece never reaches.
    if (file.size() <= kBeginningPart)
        return std::nullopt;
    try {
        std::string text(file.substr(0, kBeginningPart));
        modBookMakingSubs::DecodeText(text);
        clsBIN::EntitiesToCharacters(text);
        if (text.size() < kEnoughText)
            return std::nullopt;
        std::optional<std::string> beginning = clsStripCR().FirstPiece(text);
        if (!beginning)
            return std::nullopt;
        // A mark at the very end may have its blank behind the piece.
        if (!beginning->empty() && beginning->back() == char(200))
            beginning->pop_back();
        clsBIN::EndMarkedLines(*beginning);
        // Pictures: the whole text's tags are rewritten as they are listed.
        // An "&": a text that holds a "<" has its entities converted once
        // more (LoadBRN).
        if (cp1252::FindNoCase(*beginning, "[IMG") != 0 || beginning->find('&') != std::string::npos)
            return std::nullopt;
        // The reader breaks chapters into pages in other books, never in a
        // compiled one: a beginning those breaks would change is not told.
        if (ChapterBreaksChange(*beginning))
            return std::nullopt;
        return beginning;
    } catch (...) {
        return std::nullopt;
    }
}

namespace {

constexpr std::string_view kProjectGutenberg = "project gutenberg";
constexpr std::string_view kGutenberg = "gutenberg";

} // namespace

bool WholeText::NamesProjectGutenberg() const { return cp1252::FindNoCase(text_, kProjectGutenberg) != 0; }

bool WholeText::NamesGutenberg() const { return cp1252::FindNoCase(text_, kGutenberg) != 0; }

bool LooksLikeHtml(const std::string& text) { return ReadPlainTextSigns(text).html; }

bool NeedsFormattingPass(const std::string& text) { return ReadPlainTextSigns(text).formattingPass; }

} // namespace bookloaders
