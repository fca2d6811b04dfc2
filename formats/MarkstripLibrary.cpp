#include "formats/MarkstripLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/InPlacePieces.h"
#include "formats/Markstrip/Markstrip.h"
#include "platform/ByteScan.h"
#include "platform/AppPaths.h"
#include "platform/LongTextSearch.h"
#include "platform/ParallelFor.h"
#include "platform/RtError.h"

namespace markstrip {
namespace {

constexpr int kFunctionNotFound = 453;

void* g_handle = nullptr;

void* Handle()
{
    if (!g_handle) {
        std::string path = rt::NativePath(LibraryPath());
        g_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!g_handle)
            rt::Raise(rt::errLibraryLoad, "File not found: " + LibraryFileName());
    }
    return g_handle;
}

// Bound routines by name, kept until the library is unloaded.
std::map<std::string, void*, std::less<>> g_bound;
// Counts the unloads, so that a routine bound once per call site (the small
// arithmetic routines a decoder calls per byte) is bound again afterwards.
unsigned g_loadGeneration = 0;

// A routine bound at its first call from one call site and kept there.
template <class Fn>
struct BoundOnce {
    Fn fn = nullptr;
    unsigned generation = 0;
    Fn Get(const char* name);
};

// Binds a routine by name at its first call.
template <class Fn>
Fn Bind(const char* name)
{
    auto found = g_bound.find(std::string_view(name));
    if (found != g_bound.end())
        return reinterpret_cast<Fn>(found->second);
    void* symbol = dlsym(Handle(), name);
    if (!symbol)
        rt::Raise(kFunctionNotFound, std::string("Can't find DLL entry point ") + name + " in " + LibraryFileName());
    g_bound.emplace(name, symbol);
    return reinterpret_cast<Fn>(symbol);
}

template <class Fn>
Fn BoundOnce<Fn>::Get(const char* name)
{
    if (!fn || generation != g_loadGeneration) {
        fn = Bind<Fn>(name);
        generation = g_loadGeneration;
    }
    return fn;
}

// The library reads a text up to its first NUL. A NUL byte is no character
// of a text, and must not end it there: the library gets the text without
// its NUL bytes (a copy only when there are any), so nothing after one is lost.
std::string WithoutNul(std::string text)
{
    rt::EraseNul(text);
    return text;
}

// A routine that writes into an output buffer of twice the text's length. The
// text goes in as the string's own NUL-ended bytes. The buffer is handed over
// unfilled: a routine writes its result and its NUL and returns the length,
// so the blanks the contract puts there would never be read. Should the NUL
// not stand where the routine says, the routine runs again on the buffer of
// blanks the contract describes, and the result is that buffer cut at its
// first NUL.
std::string WithOutBuffer(const char* routine, const std::string& whole)
{
    using Fn = int32_t (*)(const char*, char*);
    Fn fn = Bind<Fn>(routine);
    const bool nul = rt::HoldsNul(whole);
    const std::string withoutNul = nul ? WithoutNul(whole) : std::string();
    const std::string& in = nul ? withoutNul : whole;
    const size_t size = in.size() * 2 + 1;
    std::unique_ptr<char[]> out(new char[size]);
    out[size - 1] = 0;
    const int32_t length = fn(in.c_str(), out.get());
    size_t kept = 0;
    if (length >= 0 && static_cast<size_t>(length) < size && out[static_cast<size_t>(length)] == 0) {
        const void* nul = std::memchr(out.get(), 0, static_cast<size_t>(length));
        kept = nul ? static_cast<size_t>(static_cast<const char*>(nul) - out.get()) : static_cast<size_t>(length);
    } else {
        std::fill(out.get(), out.get() + size - 1, ' ');
        out[size - 1] = 0;
        fn(in.c_str(), out.get());
        kept = strnlen(out.get(), size);
    }
    return std::string(out.get(), kept);
}

// Hands a routine's piece to the InPlacePieces its context is.
void PutInPlace(void* context, const char* piece, int32_t length, int32_t read)
{
    static_cast<InPlacePieces*>(context)->Put(std::string_view(piece, static_cast<size_t>(length)),
                                             static_cast<size_t>(read));
}

// A routine that hands its result over a piece at a time, run over the text
// itself: each piece is written over the part of the text the routine has
// read, so the text and its result are never both held whole. With
// keepWhenBlank, a text of nothing but blanks (its NUL bytes aside), whose
// result is nothing but blanks, stays as it was.
void InPieces(const char* routine, std::string& text, bool keepWhenBlank = false)
{
    using Fn = int32_t (*)(const char*, MarkstripPieceWriter, void*);
    Fn fn = Bind<Fn>(routine);
    if (keepWhenBlank && text.find_first_not_of(std::string_view(" \0", 2)) == std::string::npos)
        return;
    rt::EraseNul(text);
    InPlacePieces pieces(text);
    fn(text.c_str(), &PutInPlace, &pieces);
    pieces.Finish();
}

// Runs an in-place routine on the text without its NUL bytes and keeps what
// precedes the NUL the routine leaves at its result's end.
template <class F>
void InPlace(std::string& text, F&& call)
{
    rt::EraseNul(text);
    call(text.data());
    text.resize(strnlen(text.data(), text.size()));
}

} // namespace

std::string LibraryFileName() { return "libMarkstrip.so"; }

std::string LibraryPath() { return rt::ProgramFolder() + "/" + LibraryFileName(); }

namespace {

// How many segments a text is done in: as asked, or as many as its length
// calls for (0); one for a text too long for the library's lengths.
size_t SegmentsOf(const std::string& text, size_t asked)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return 1;
    return asked == 0 ? rt::SegmentsFor(text.size()) : asked;
}

// Takes a routine's pieces for a segment that begins at from, whose reads
// count from there, to the segment's writer.
struct SegmentPieces {
    InPlaceWriter& writer;
    size_t from;
    static void Write(void* context, const char* piece, int32_t length, int32_t read)
    {
        auto* s = static_cast<SegmentPieces*>(context);
        s->writer.Put(std::string_view(piece, static_cast<size_t>(length)), s->from + static_cast<size_t>(read));
    }
};

// Where a text's segments begin: at the places the library's cut routine
// finds (a place at or after from, before before; -1 for none).
std::vector<size_t> StartsAtCuts(const char* cutRoutine, const std::string& text, size_t segments)
{
    using CutFn = int32_t (*)(const char*, int32_t, int32_t, int32_t);
    CutFn cut = Bind<CutFn>(cutRoutine);
    return SegmentStarts(text.size(), segments, [&](size_t from, size_t before) {
        const int32_t place = cut(text.data(), static_cast<int32_t>(text.size()), static_cast<int32_t>(from),
                                  static_cast<int32_t>(before));
        return place > 0 ? static_cast<size_t>(place) : std::string::npos;
    });
}

// A routine over a length that hands its result to write, bound.
using PiecesOf = std::function<int32_t(const char* text, int32_t length, MarkstripPieceWriter write, void* context)>;

// A routine over a length that hands its result to write, run over the text
// itself in segments in parallel (the text without NUL bytes), each
// beginning at the first place startsHere allows, where nothing carries
// over from before.
void InSegments(const PiecesOf& fn, std::string& text, size_t segments, const std::function<bool(size_t at)>& startsHere)
{
    rt::EraseNul(text);
    const std::vector<size_t> starts = SegmentStarts(text.size(), segments, [&](size_t from, size_t before) {
        while (from < before && !startsHere(from))
            ++from;
        return from < before ? from : std::string::npos;
    });
    InPlaceSegments(text, starts, rt::WorkersFor(text.size()), [&](size_t from, size_t to, InPlaceWriter& writer) {
        SegmentPieces segment{writer, from};
        fn(text.data() + from, static_cast<int32_t>(to - from), &SegmentPieces::Write, &segment);
    });
}

// The same by the routine's name; a text with one segment goes whole,
// through the routine of that name over a NUL-ended text.
void PiecesInSegments(const char* routine, const char* wholeRoutine, std::string& text, size_t segments,
                      const std::function<bool(size_t at)>& startsHere)
{
    segments = SegmentsOf(text, segments);
    if (segments <= 1) {
        InPieces(wholeRoutine, text);
        return;
    }
    using Fn = int32_t (*)(const char*, int32_t, MarkstripPieceWriter, void*);
    InSegments(Bind<Fn>(routine), text, segments, startsHere);
}

// An entity ends before the next blank: segments begin at blanks.
bool AtBlank(const std::string& text, size_t at) { return text[at] == ' '; }

} // namespace

void StripHTML(std::string& text) { StripHTML(text, 0); }

void StripHTML(std::string& text, size_t segments) { StripHTML(text, segments, codepoints::TextTarget::BookText); }

void StripHTML(std::string& text, size_t segments, codepoints::TextTarget target)
{
    // Book text through the library's routines for it (cStripHTML,
    // cStripHTMLFrom); a text file's text through cStripHTMLFor.
    const bool fileText = target == codepoints::TextTarget::FileText;
    using Fn = int32_t (*)(char*);
    using ForFn = int32_t (*)(char*, int32_t, int32_t, int32_t);
    Fn fn = fileText ? nullptr : Bind<Fn>("cStripHTML");
    ForFn forFileText = fileText ? Bind<ForFn>("cStripHTMLFor") : nullptr;
    segments = SegmentsOf(text, segments);
    if (segments > 1) {
        // A long text in segments in parallel, each but the first beginning
        // behind a paragraph's end, where nothing carries over from before
        // but that end. A comment could reach over any place: a text with
        // one is stripped whole.
        using FromFn = int32_t (*)(char*, int32_t, int32_t);
        FromFn bookText = fileText ? nullptr : Bind<FromFn>("cStripHTMLFrom");
        auto from = [&](char* at, int32_t length, bool afterParagraph) {
            return fileText ? forFileText(at, length, afterParagraph, 1) : bookText(at, length, afterParagraph);
        };
        rt::EraseNul(text);
        std::vector<size_t> starts{0};
        if (rt::FindInLongText(text, "<!--") == std::string::npos)
            starts = StartsAtCuts("cStripHTMLCut", text, segments);
        if (starts.size() > 1) {
            std::vector<Stretch> order(starts.size());
            rt::ParallelFor(starts.size(), rt::WorkersFor(text.size()), [&](size_t k) {
                const size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
                const int32_t made = from(text.data() + starts[k], static_cast<int32_t>(end - starts[k]), k > 0);
                order[k] = {starts[k], starts[k] + static_cast<size_t>(made), {}};
            });
            JoinStretches(text, order);
            return;
        }
    }
    if (fileText) {
        rt::EraseNul(text);
        text.resize(static_cast<size_t>(forFileText(text.data(), static_cast<int32_t>(text.size()), 0, 1)));
        return;
    }
    InPlace(text, [&](char* buf) { fn(buf); });
}

std::string HtmlToChar(const std::string& text) { return WithOutBuffer("cHtmlToChar", text); }

std::string ConvertKnownFormatting(const std::string& text)
{
    return WithOutBuffer("cConvertKnownFormatting", text);
}

std::string RemoveExtraSpaces(const std::string& text) { return WithOutBuffer("cRemoveExtraSpaces", text); }

void HtmlToCharInPlace(std::string& text) { HtmlToCharInPlace(text, 0); }

void ConvertKnownFormattingUnlessBlank(std::string& text) { InPieces("cConvertKnownFormattingPieces", text, true); }

void RemoveExtraSpacesInPlace(std::string& text) { RemoveExtraSpacesInPlace(text, 0); }

void HtmlToCharInPlace(std::string& text, size_t segments)
{
    PiecesInSegments("cHtmlToCharPiecesOf", "cHtmlToCharPieces", text, segments,
                     [&](size_t at) { return AtBlank(text, at); });
}

void HtmlToCharInPlace(std::string& text, size_t segments, codepoints::TextTarget target)
{
    if (target == codepoints::TextTarget::BookText) {
        HtmlToCharInPlace(text, segments);
        return;
    }
    using ForFn = int32_t (*)(const char*, int32_t, int32_t, MarkstripPieceWriter, void*);
    const ForFn fn = Bind<ForFn>("cHtmlToCharPiecesFor");
    const PiecesOf fileText = [fn](const char* at, int32_t length, MarkstripPieceWriter write, void* context) {
        return fn(at, length, 1, write, context);
    };
    segments = SegmentsOf(text, segments);
    if (segments > 1) {
        InSegments(fileText, text, segments, [&](size_t at) { return AtBlank(text, at); });
        return;
    }
    rt::EraseNul(text);
    InPlacePieces pieces(text);
    fileText(text.c_str(), static_cast<int32_t>(text.size()), &PutInPlace, &pieces);
    pieces.Finish();
}

void RemoveExtraSpacesInPlace(std::string& text, size_t segments)
{
    // Segments begin between two characters that are not blanks: no run of
    // blanks reaches over a segment's bounds, and the blanks at the text's
    // start and end lie in its first and last.
    PiecesInSegments("cRemoveExtraSpacesPiecesOf", "cRemoveExtraSpacesPieces", text, segments,
                     [&](size_t at) { return text[at] != ' ' && text[at - 1] != ' '; });
}

void RemoveChar(std::string& text, unsigned char code)
{
    using Fn = int32_t (*)(char*, int32_t);
    Fn fn = Bind<Fn>("cRemoveChar");
    InPlace(text, [&](char* buf) { fn(buf, code); });
}

void Replace(std::string& text, unsigned char findCode, unsigned char replaceCode)
{
    using Fn = int32_t (*)(char*, int32_t, int32_t);
    Fn fn = Bind<Fn>("cReplace");
    InPlace(text, [&](char* buf) { fn(buf, findCode, replaceCode); });
}

int32_t WordCount(const std::string& text) { return WordCount(text, rt::WorkersFor(text.size())); }

int32_t WordCount(const std::string& text, unsigned workers)
{
    using Fn = int32_t (*)(const char*, int32_t);
    Fn fn = Bind<Fn>("cWordCountOf");
    // The routine reads a length and takes a NUL byte for no byte at all:
    // the text itself will do. A long text is counted in pieces that end
    // after a blank (no word goes over one), in parallel.
    constexpr size_t kPiece = 1024 * 1024;
    std::vector<size_t> ends;
    for (size_t end = 0; end < text.size() || ends.empty();) {
        const size_t blank = end + kPiece < text.size() ? text.find(' ', end + kPiece) : std::string::npos;
        end = blank == std::string::npos ? text.size() : blank + 1;
        ends.push_back(end);
    }
    std::vector<int64_t> words(ends.size());
    auto count = [&](size_t k) {
        const size_t begin = k > 0 ? ends[k - 1] : 0;
        // A piece longer than the routine's lengths goes in parts, each
        // ending after a blank where it has one.
        constexpr auto kMost = static_cast<size_t>(std::numeric_limits<int32_t>::max());
        size_t from = begin;
        do {
            size_t to = ends[k];
            if (to - from > kMost) {
                const size_t blank = text.rfind(' ', from + kMost - 1);
                to = blank != std::string::npos && blank >= from ? blank + 1 : from + kMost;
            }
            words[k] += fn(text.data() + from, static_cast<int32_t>(to - from));
            from = to;
        } while (from < ends[k]);
    };
    rt::ParallelFor(ends.size(), workers, count);
    int64_t all = 0;
    for (const int64_t w : words)
        all += w;
    return static_cast<int32_t>(all);
}

ShiftRoutine BoundShiftLeft()
{
    static BoundOnce<ShiftRoutine> routine;
    return routine.Get("cShiftLeft");
}

ShiftRoutine BoundShiftRight()
{
    static BoundOnce<ShiftRoutine> routine;
    return routine.Get("cShiftRight");
}

SumRoutine BoundRotateThenSum()
{
    static BoundOnce<SumRoutine> routine;
    return routine.Get("cRotateThenSum");
}

int32_t ShiftLeft(int32_t value, int32_t count) { return BoundShiftLeft()(value, count); }

int32_t ShiftRight(int32_t value, int32_t count) { return BoundShiftRight()(value, count); }

int32_t RotateThenSum(int32_t high, int32_t low, int32_t count) { return BoundRotateThenSum()(high, low, count); }

void UnloadForTests()
{
    g_bound.clear();
    ++g_loadGeneration;
    if (g_handle) {
        dlclose(g_handle);
        g_handle = nullptr;
    }
}

} // namespace markstrip
