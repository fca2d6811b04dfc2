#include "formats/BookEncoding.h"

#include <QList>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/InPlacePieces.h"
#include "formats/Markstrip/CodePoints.h"
#include "platform/Cp1252.h"
#include "platform/ParallelFor.h"
#include "platform/Utf8.h"

namespace bookencoding {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// Declarations stand near the top of a file; only that much is searched.
constexpr size_t kDeclarationWindow = 4096;

// "charset=utf-8" of a meta tag or "encoding="utf-8"" of an XML declaration,
// with optional quotes and blanks, in any letter case.
bool DeclaresUtf8(std::string_view bytes)
{
    const std::string head = cp1252::ToLower(bytes.substr(0, kDeclarationWindow));
    for (std::string_view key : {std::string_view("charset"), std::string_view("encoding")}) {
        size_t at = head.find(key);
        while (at != std::string::npos) {
            size_t p = at + key.size();
            while (p < head.size() && (head[p] == ' ' || head[p] == '\t'))
                ++p;
            if (p < head.size() && head[p] == '=') {
                ++p;
                while (p < head.size() && (head[p] == ' ' || head[p] == '"' || head[p] == '\''))
                    ++p;
                std::string_view value = std::string_view(head).substr(p, 5);
                if (value == "utf-8" || value.substr(0, 4) == "utf8")
                    return true;
            }
            at = head.find(key, at + key.size());
        }
    }
    return false;
}

// What a character on a style-code byte of the code page becomes (the euro
// sign, the low quotes, the daggers ...): its look-alike in book text, or
// that byte itself in plain text.
enum class Reserved { LookAlike, Byte };

// Appends the book text (or plain text) of one code point.
void AppendCodePoint(std::string& out, char32_t cp, Reserved reserved, int depth = 0)
{
    if (cp < 128) {
        out += static_cast<char>(cp);
        return;
    }
    if (reserved == Reserved::Byte) {
        if (const unsigned char byte = codepoints::CodePageByte(cp)) {
            out += static_cast<char>(byte);
            return;
        }
    }
    if (!codepoints::CodePageByte(cp) && !codepoints::OtherLookAlike(cp) && depth < 4) {
        // A character the code page lacks: its decomposition, when it has one
        // ("s" with a dot below gives "s", the "fi" ligature "fi"); the
        // combining marks in it go.
        const QString parts = QChar::decomposition(cp);
        if (!parts.isEmpty()) {
            for (char32_t part : parts.toUcs4())
                AppendCodePoint(out, part, reserved, depth + 1);
            return;
        }
    }
    char text[8];
    out.append(text, codepoints::BookText(cp, text));
}

// Unicode text composed (NFC) and then mapped, character by character.
void AppendComposed(std::string& out, QStringView text, Reserved reserved)
{
    for (const char32_t cp : text.toString().normalized(QString::NormalizationForm_C).toUcs4())
        AppendCodePoint(out, cp, reserved);
}

// Windows-1252 bytes of a file: the style-code bytes that do not pair up
// become the characters the code page gives them (has: which of the bytes
// 128 to 136 the text holds).
// Which of the style-code bytes 128 to 136 are codes in a code-page text
// that holds those has tells (the others are characters).
class StyleCodes {
public:
    explicit StyleCodes(const bool (&has)[9])
        : has_(has), bold_(has[0] && has[1]), italic_(has[2] && has[3]), underline_(has[7] && has[8])
    {
    }

    bool IsCode(unsigned char b) const
    {
        switch (b) {
        case 128: case 129: return bold_;
        case 130: case 131: return italic_;
        case 135: case 136: return underline_;
        case 132: case 134: return bold_ || italic_ || underline_;
        default: return true;
        }
    }
    // True when every style-code byte the text holds is a code.
    bool AllCodes() const
    {
        for (unsigned char b = 128; b <= 136; ++b)
            if (has_[b - 128] && !IsCode(b))
                return false;
        return true;
    }

private:
    const bool (&has_)[9];
    // The pairs the text holds whole.
    bool bold_;
    bool italic_;
    bool underline_;
};

std::string FromCodePage(std::string bytes, const bool (&has)[9])
{
    const StyleCodes codes(has);
    if (codes.AllCodes())
        return bytes;
    // Written over the bytes as they are read: a large book is not held twice.
    InPlaceWriter out(bytes);
    size_t from = 0; // the bytes from here on are not written yet
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char* alike = codes.IsCode(b) ? nullptr : codepoints::MarkupLookAlike(b);
        if (!alike)
            continue;
        out.Keep(from, i);
        out.Append(alike);
        from = i + 1;
        out.Read(from);
    }
    out.Keep(from, bytes.size());
    out.Finish();
    return bytes;
}

// The code points of UTF-16 bytes after their byte order mark.
std::u32string FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t pos = 0; pos + 1 < bytes.size(); pos += 2) {
        const auto first = static_cast<unsigned char>(bytes[pos]);
        const auto second = static_cast<unsigned char>(bytes[pos + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    std::u32string codePoints;
    codePoints.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            codePoints += 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            codePoints += U'?';
        } else {
            codePoints += u;
        }
    }
    if (bytes.size() % 2 != 0)
        codePoints += U'?';
    return codePoints;
}

QString FromCodePoints(const std::u32string& codePoints)
{
    return QString::fromUcs4(codePoints.data(), static_cast<qsizetype>(codePoints.size()));
}


// Whether a code point is neither a mark nor any other character that
// composes with the one before it, nor one that composing replaces: a
// stretch of such characters comes out of composing as it went in. So are
// all below the combining marks (U+0300), and the code page's characters from
// the general punctuation block, the euro sign and the trade mark sign.
bool StaysComposed(char32_t cp)
{
    if (cp < 0x300)
        return true;
    switch (cp) {
    case 0x2013: case 0x2014: case 0x2018: case 0x2019: case 0x201A: case 0x201C: case 0x201D:
    case 0x201E: case 0x2020: case 0x2021: case 0x2022: case 0x2026: case 0x2030: case 0x2039:
    case 0x203A: case 0x20AC: case 0x2122:
        return true;
    default:
        return false;
    }
}

// The book text of one stretch of UTF-8 bytes: each byte that is no UTF-8 is
// taken as the code page's character, and the whole is composed. A stretch
// of characters that all stay as they are when composed (a book's accented
// letters, quotation marks and dashes, nearly always) is taken character by
// character, without the composing.
void AppendFromUtf8(std::string& out, std::string_view text, std::u32string& codePoints, Reserved reserved)
{
    codePoints.clear();
    bool composed = true;
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        if (const auto valid = utf8::Next(text, pos))
            cp = *valid;
        else
            cp = cp1252::ToUnicode(static_cast<unsigned char>(text[pos++]));
        composed = composed && StaysComposed(cp);
        codePoints += cp;
    }
    if (!composed) {
        AppendComposed(out, FromCodePoints(codePoints), reserved);
        return;
    }
    for (const char32_t cp : codePoints)
        AppendCodePoint(out, cp, reserved);
}

// The book text of UTF-8 bytes, made a piece at a time over the bytes already
// read, so that a large book is never held in several forms at once. A piece
// ends before a line feed: no UTF-8 sequence holds one, and no character
// composes with it, so every piece decodes and composes alone as it does
// inside the whole text. The code page's text is mostly shorter than the
// UTF-8; what would overtake the reading waits in a queue until the reading
// has freed enough bytes. A byte that is no UTF-8 is taken as the code page's character.
// Within a piece the same holds before every ASCII character (none composes
// with what stands before it, and each is its own book text), so ASCII runs
// are taken as they are and only the stretches around other bytes, from the
// character before them, are decoded and composed.
std::string FromUtf8(std::string bytes, Reserved reserved)
{
    constexpr size_t kPiece = 64 * 1024;
    size_t read = std::string_view(bytes).substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    InPlacePieces writer(bytes);
    std::u32string codePoints;
    std::string made;
    while (read < bytes.size()) {
        size_t end = read + kPiece < bytes.size() ? bytes.find('\n', read + kPiece) : std::string::npos;
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view text(bytes.data() + read, end - read);
        made.clear();
        size_t done = 0;
        for (size_t at = utf8::NextNonAscii(text, 0); at < text.size(); at = utf8::NextNonAscii(text, done)) {
            // The stretch begins with the ASCII character before it, which a mark may compose with.
            const size_t from = at > done ? at - 1 : at;
            made.append(text.substr(done, from - done));
            size_t to = at;
            while (to < text.size() && static_cast<unsigned char>(text[to]) >= 0x80)
                ++to;
            AppendFromUtf8(made, text.substr(from, to - from), codePoints, reserved);
            done = to;
        }
        made.append(text.substr(done));
        writer.Put(made, end);
        read = end;
    }
    writer.Finish();
    return bytes;
}
} // namespace

bool IsUtf16Book(std::string_view bytes)
{
    const std::string_view mark = bytes.substr(0, 2);
    return mark == kUtf16LeBom || mark == kUtf16BeBom;
}

namespace {

using uchar = unsigned char;

// Bit b - 128 for a style-code byte b (128 to 136); nothing for other bytes.
constexpr std::array<uint16_t, 256> kCodeBit = [] {
    std::array<uint16_t, 256> bits{};
    for (int b = 128; b <= 136; ++b)
        bits[static_cast<size_t>(b)] = static_cast<uint16_t>(1u << (b - 128));
    return bits;
}();

// How many bytes the valid UTF-8 sequence that begins at s[pos] holds, or 0
// when none begins there.
size_t SequenceLength(std::string_view s, size_t pos)
{
    size_t end = pos;
    return utf8::Next(s, end) ? end - pos : 0;
}

} // namespace

// Reading in order passes over only continuation bytes (80 to BF) inside a
// valid sequence, and no sequence begins with one. So every other byte is
// met as a start: a valid sequence is counted at each byte that begins one,
// wherever it stands, and the strays are the high bytes that no valid
// sequence holds. The counts therefore need no reading in order: the high
// bytes, the lead bytes C2 to DF before a continuation byte (each a whole
// sequence of two), and the longer sequences from the lead bytes E0 and up.
namespace {

HighBytes ScanHighBytesAlone(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const size_t n = bytes.size();
    size_t highCount = 0;
    size_t valid = 0;
    size_t validBytes = 0;
    unsigned codes = 0; // bit b - 128 for each style-code byte b met
    // The longer sequence or the style-code byte that p[at], a high byte, may begin or be.
    auto takeRare = [&](size_t at) {
        codes |= kCodeBit[p[at]];
        if (p[at] >= 0xE0) {
            const size_t length = SequenceLength(bytes, at);
            valid += length != 0;
            validBytes += length;
        }
    };
    size_t pos = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time with the sixteen one byte on, the masks made by
    // signed comparisons: the high bytes are below 0, C2 to DF from -62 to
    // -33, the continuation bytes below -64, E0 and above from -32, and the
    // style-code bytes below -119. Only a lead byte E0 or above before a
    // continuation byte can begin a longer sequence, and only those and the
    // style-code bytes are looked at one by one. Per byte lane, the high
    // bytes and the two-byte sequences are counted up to 255 times before
    // they are summed.
    auto below = [](__m128i v, int limit) { return _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(limit))); };
    auto above = [](__m128i v, int limit) { return _mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(limit))); };
    const __m128i zero = _mm_setzero_si128();
    auto sum = [&](__m128i lanes) {
        uint64_t halves[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), _mm_sad_epu8(lanes, zero));
        return static_cast<size_t>(halves[0] + halves[1]);
    };
    while (pos + 16 < n) {
        const size_t stop = std::min(n - 16, pos + 255 * 16);
        __m128i highLanes = zero;
        __m128i twoLanes = zero;
        for (; pos < stop; pos += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos + 1));
            const __m128i high = below(v, 0);
            const __m128i continued = below(after, -64);
            const __m128i two = _mm_and_si128(_mm_and_si128(above(v, -63), below(v, -32)), continued);
            highLanes = _mm_sub_epi8(highLanes, high);
            twoLanes = _mm_sub_epi8(twoLanes, two);
            const __m128i longLead = _mm_and_si128(_mm_and_si128(above(v, -33), high), continued);
            const __m128i rare = _mm_or_si128(longLead, below(v, -119));
            for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(rare)); mask != 0; mask &= mask - 1)
                takeRare(pos + static_cast<size_t>(std::countr_zero(mask)));
        }
        highCount += sum(highLanes);
        const size_t twos = sum(twoLanes);
        valid += twos;
        validBytes += 2 * twos;
    }
#endif
    for (pos = utf8::NextNonAscii(bytes, pos); pos < n; pos = utf8::NextNonAscii(bytes, pos + 1)) {
        ++highCount;
        if (p[pos] >= 0xC2 && p[pos] <= 0xDF) {
            const size_t length = SequenceLength(bytes, pos);
            valid += length != 0;
            validBytes += length;
        } else {
            takeRare(pos);
        }
    }
    HighBytes high;
    high.valid = valid;
    high.stray = highCount - validBytes;
    for (unsigned k = 0; k < 9; ++k)
        high.has[k] = (codes >> k & 1u) != 0;
    return high;
}

bool IsContinuation(char c) { return (static_cast<uchar>(c) & 0xC0) == 0x80; }

} // namespace

HighBytes ScanHighBytes(std::string_view bytes)
{
    const unsigned workers = rt::WorkersFor(bytes.size());
    if (workers == 0)
        return ScanHighBytesAlone(bytes);
    // A long text in pieces in parallel, each cut in front of a byte that
    // is no continuation byte: no sequence runs across such a byte, so the
    // pieces' counts add up to the whole's.
    std::vector<size_t> bounds = SegmentStarts(bytes.size(), workers + 1, [&](size_t at, size_t before) {
        while (at < before && IsContinuation(bytes[at]))
            ++at;
        return at < before ? at : std::string_view::npos;
    });
    bounds.push_back(bytes.size());
    std::vector<HighBytes> found(bounds.size() - 1);
    rt::ParallelFor(found.size(), workers, [&](size_t k) {
        found[k] = ScanHighBytesAlone(bytes.substr(bounds[k], bounds[k + 1] - bounds[k]));
    });
    HighBytes high;
    for (const HighBytes& piece : found) {
        high.valid += piece.valid;
        high.stray += piece.stray;
        for (size_t k = 0; k < 9; ++k)
            high.has[k] = high.has[k] || piece.has[k];
    }
    return high;
}

namespace {

// UTF-8 by its byte order mark or its own declaration.
bool MarkedUtf8(std::string_view bytes) { return bytes.substr(0, kBom.size()) == kBom || DeclaresUtf8(bytes); }

} // namespace

bool IsUtf8Book(std::string_view bytes)
{
    if (MarkedUtf8(bytes))
        return true;
    const HighBytes high = ScanHighBytes(bytes);
    return high.valid > high.stray;
}

namespace {

// ASCII characters of a Unicode text as they are.
void AppendAscii(std::string& out, QStringView ascii)
{
    size_t o = out.size();
    out.resize(o + static_cast<size_t>(ascii.size()));
    for (const QChar c : ascii)
        out[o++] = static_cast<char>(c.unicode());
}

// A piece of Unicode text as book text. As in FromUtf8, ASCII characters are
// taken as they are (none composes with what stands before it), and only the
// stretches of others are composed, each from the ASCII character before it,
// which a mark may compose with; a stretch none of whose characters composes
// is mapped as it stands.
void AppendUnicodePiece(std::string& out, QStringView piece, Reserved reserved)
{
    const qsizetype n = piece.size();
    qsizetype done = 0;
    for (;;) {
        qsizetype at = done;
        while (at < n && piece[at].unicode() < 0x80)
            ++at;
        if (at == n)
            break;
        const qsizetype from = at > done ? at - 1 : at;
        AppendAscii(out, piece.mid(done, from - done));
        qsizetype to = at;
        while (to < n && piece[to].unicode() >= 0x80)
            ++to;
        const QStringView stretch = piece.mid(from, to - from);
        const bool composed = std::all_of(stretch.begin(), stretch.end(), [](QChar c) {
            return !c.isSurrogate() && StaysComposed(c.unicode());
        });
        if (!composed) {
            AppendComposed(out, stretch, reserved);
        } else {
            for (const QChar c : stretch)
                AppendCodePoint(out, c.unicode(), reserved);
        }
        done = to;
    }
    AppendAscii(out, piece.mid(done));
}

std::string FromUnicodeAs(const QString& text, qsizetype pieceChars, Reserved reserved)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype at = 0; at < n;) {
        qsizetype end = n - at > pieceChars ? at + std::max<qsizetype>(pieceChars, 1) : n;
        while (end < n && text[end].unicode() >= 0x80)
            ++end;
        AppendUnicodePiece(out, QStringView(text).mid(at, end - at), reserved);
        at = end;
    }
    return out;
}

// A file's bytes decoded: UTF-16 by its byte order mark, UTF-8 by its signs,
// else the code page, whose bytes plain text takes as they are.
std::string Decode(std::string bytes, Reserved reserved)
{
    if (IsUtf16Book(bytes)) {
        const QString text = FromCodePoints(FromUtf16(std::string_view(bytes).substr(2), bytes[0] == kUtf16BeBom[0]));
        return FromUnicodeAs(text, kUnicodePiece, reserved);
    }
    if (MarkedUtf8(bytes))
        return FromUtf8(std::move(bytes), reserved);
    const HighBytes high = ScanHighBytes(bytes);
    if (high.valid > high.stray)
        return FromUtf8(std::move(bytes), reserved);
    if (reserved == Reserved::Byte)
        return bytes;
    return FromCodePage(std::move(bytes), high.has);
}

} // namespace

std::string FromUnicode(const QString& text, qsizetype pieceChars)
{
    return FromUnicodeAs(text, pieceChars, Reserved::LookAlike);
}

std::string CodePageFromUnicode(const QString& text, qsizetype pieceChars)
{
    return FromUnicodeAs(text, pieceChars, Reserved::Byte);
}

std::string ToBookText(std::string bytes) { return Decode(std::move(bytes), Reserved::LookAlike); }

std::string ToCodePageText(std::string bytes) { return Decode(std::move(bytes), Reserved::Byte); }

} // namespace bookencoding
