#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include <QList>
#include <QString>

#include "platform/LongTextSearch.h"
#include "platform/Utf8.h"

namespace cp1252 {
namespace {

// Code points of the bytes 0x80 to 0x9F; 0 marks the five undefined bytes.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr unsigned char LowerByte(unsigned char b)
{
    if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + 32);
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<unsigned char>(b + 32);
    switch (b) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return b;
    }
}

// Every byte lower-cased, as ToLower does it.
constexpr std::array<unsigned char, 256> kFolded = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = LowerByte(static_cast<unsigned char>(b));
    return t;
}();

// True for a byte that no other byte equals when case is ignored.
constexpr std::array<bool, 256> kOnlyItself = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int same = 0;
        for (int o = 0; o < 256; ++o) same += kFolded[o] == kFolded[b];
        t[b] = same == 1;
    }
    return t;
}();

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char32_t ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0)
        return kHigh[byte - 0x80];
    return byte;
}

std::optional<unsigned char> FromUnicode(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp && cp != 0)
            return static_cast<unsigned char>(0x80 + i);
    }
    if (cp >= 0x80 && cp <= 0x9F && kHigh[cp - 0x80] == 0)
        return static_cast<unsigned char>(cp);
    return std::nullopt;
}

QString ToQString(std::string_view text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text)
        out.append(QChar(static_cast<char16_t>(ToUnicode(static_cast<unsigned char>(c)))));
    return out;
}

std::string FromQString(const QString& text)
{
    // One byte per character: a surrogate pair (a character beyond the code
    // page) or a lone surrogate gives one "?".
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const size_t count = static_cast<size_t>(text.size());
    std::string out;
    out.resize(count);
    size_t o = 0;
    for (size_t i = 0; i < count; ++i) {
        const char16_t u = units[i];
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out[o++] = static_cast<char>(u);
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < count && QChar::isLowSurrogate(units[i + 1]))
            ++i;
        const auto b = FromUnicode(u);
        out[o++] = b ? static_cast<char>(*b) : '?';
    }
    out.resize(o);
    return out;
}

std::string ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text)
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

namespace {

// UTF-8 as code-page text: a stray byte is taken as it stands in the code
// page, a character the code page lacks is written by lacking.
template <class Lacking>
std::string FromUtf8Writing(std::string_view utf8, Lacking&& lacking)
{
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const auto cp = utf8::Next(utf8, pos);
        if (!cp)
            out += utf8[pos++];
        else if (const auto b = FromUnicode(*cp))
            out += static_cast<char>(*b);
        else
            lacking(out, *cp);
    }
    return out;
}

} // namespace

std::string FromUtf8(std::string_view utf8)
{
    return FromUtf8Writing(utf8, [](std::string& out, char32_t) { out += '?'; });
}

namespace {

// The code point a spelling "{U+hhhh}" at text[i] stands for (four to six
// hex digits), and where it ends; none when none begins there. A letter the
// code page holds is written as itself, so only those it lacks, and the "{"
// that a name's own text spells to stay apart from a spelling, are spellings.
std::optional<char32_t> SpellingAt(std::string_view text, size_t i, size_t& end)
{
    if (text.substr(i, 3) != "{U+")
        return std::nullopt;
    end = i + 3;
    char32_t cp = 0;
    while (end < text.size() && end - i - 3 < 6 && std::isxdigit(static_cast<unsigned char>(text[end]))) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[end])));
        cp = cp * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
        ++end;
    }
    if (end - i - 3 < 4 || end >= text.size() || text[end] != '}' || cp > 0x10FFFF || (FromUnicode(cp) && cp != '{'))
        return std::nullopt;
    ++end;
    return cp;
}

// The "{" that begins text[i] written as a spelling when the text there
// would read as one.
bool SpellBrace(std::string& out, std::string_view text, size_t i)
{
    size_t end = 0;
    if (text[i] != '{' || !SpellingAt(text, i, end))
        return false;
    out += "{U+007B}";
    return true;
}

} // namespace

std::string SpeltName(std::string_view utf8)
{
    // A name's own "{U+...}" text is kept apart from the spelling of a letter
    // first; its braces and spellings are ASCII, so UTF-8 reads them alike.
    return FromUtf8Writing(SpeltCodePage(utf8), [](std::string& out, char32_t cp) {
        char code[16];
        std::snprintf(code, sizeof code, "{U+%04X}", static_cast<unsigned>(cp));
        out += code;
    });
}

std::string SpeltCodePage(std::string_view name)
{
    if (name.find("{U+") == std::string_view::npos)
        return std::string(name);
    std::string out;
    for (size_t i = 0; i < name.size(); ++i)
        if (!SpellBrace(out, name, i)) out += name[i];
    return out;
}

std::string NameFromSpelling(std::string_view spelt)
{
    std::string out;
    for (size_t i = 0; i < spelt.size();) {
        size_t end = 0;
        if (const std::optional<char32_t> cp = SpellingAt(spelt, i, end)) {
            AppendUtf8(out, *cp);
            i = end;
            continue;
        }
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(spelt[i])));
        ++i;
    }
    return out;
}

std::optional<std::string> FromUtf8Exact(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const auto cp = utf8::Next(utf8, pos);
        if (!cp)
            return std::nullopt;
        const auto b = FromUnicode(*cp);
        if (!b)
            return std::nullopt;
        out += static_cast<char>(*b);
    }
    return out;
}

bool LooksLikeUtf8(std::string_view bytes)
{
    bool high = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) >= 0x80)
            high = true;
        if (!utf8::Next(bytes, pos))
            return false;
    }
    return high;
}

char ToUpper(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 32);
    switch (b) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return c;
    }
}

char ToLower(char c) { return static_cast<char>(kFolded[static_cast<unsigned char>(c)]); }

std::string ToUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = ToUpper(c);
    return out;
}

std::string ToLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = ToLower(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLower(a[i]) != ToLower(b[i])) return false;
    return true;
}

namespace {

size_t FindNoCaseAlone(std::string_view haystack, std::string_view needle, size_t start)
{
    if (start < 1) start = 1;
    if (needle.empty()) return start <= haystack.size() + 1 ? start : 0;
    if (needle.size() > haystack.size()) return 0;
    const size_t last = haystack.size() - needle.size(); // the last 0-based place a match can start
    if (start - 1 > last) return 0;
    const auto* hay = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto* pin = reinterpret_cast<const unsigned char*>(needle.data());
    auto matchesAt = [&](size_t i) {
        for (size_t j = 0; j < needle.size(); ++j)
            if (kFolded[hay[i + j]] != kFolded[pin[j]]) return false;
        return true;
    };
    // The needle is anchored on its rarest byte: one that only matches itself
    // (a digit, a sign, "<"), else its letter that is rarest in prose ("j" of
    // "project gutenberg"), never a blank (the commonest byte of a text). The
    // bytes that fold to the anchor are each looked for with where they next
    // occur, so the text is skipped through at memchr's speed with few stops,
    // and the whole needle is compared around each one found.
    auto rarity = [](unsigned char byte) {
        constexpr std::string_view kCommonFirst = "etaoinsrhldcumfpgwybvkxjqz";
        if (byte == ' ') return -1;
        if (kOnlyItself[byte]) return static_cast<int>(kCommonFirst.size()) + 1;
        const size_t at = kCommonFirst.find(static_cast<char>(kFolded[byte]));
        return at == std::string_view::npos ? static_cast<int>(kCommonFirst.size()) : static_cast<int>(at);
    };
    size_t anchor = 0;
    for (size_t j = 1; j < needle.size(); ++j)
        if (rarity(pin[j]) > rarity(pin[anchor])) anchor = j;
    struct Candidate {
        unsigned char byte;
        size_t next;
    };
    std::array<Candidate, 256> candidates;
    size_t count = 0;
    if (kOnlyItself[pin[anchor]])
        candidates[count++] = {pin[anchor], 0};
    else
        for (int b = 0; b < 256; ++b)
            if (kFolded[static_cast<size_t>(b)] == kFolded[pin[anchor]])
                candidates[count++] = {static_cast<unsigned char>(b), 0};
    const size_t lastAnchor = last + anchor; // the last place the anchor can stand
    auto findFrom = [&](unsigned char byte, size_t from) {
        if (from > lastAnchor) return std::string_view::npos;
        const void* hit = std::memchr(hay + from, byte, lastAnchor - from + 1);
        return hit ? static_cast<size_t>(static_cast<const unsigned char*>(hit) - hay) : std::string_view::npos;
    };
    for (size_t k = 0; k < count; ++k)
        candidates[k].next = findFrom(candidates[k].byte, start - 1 + anchor);
    for (;;) {
        size_t at = std::string_view::npos;
        for (size_t k = 0; k < count; ++k)
            at = std::min(at, candidates[k].next);
        if (at == std::string_view::npos) return 0;
        if (matchesAt(at - anchor)) return at - anchor + 1;
        for (size_t k = 0; k < count; ++k)
            if (candidates[k].next == at) candidates[k].next = findFrom(candidates[k].byte, at + 1);
    }
}

} // namespace

size_t FindLastNoCase(std::string_view haystack, std::string_view needle, size_t start)
{
    if (needle.empty()) return std::min(start, haystack.size() + 1);
    if (start < 1 || needle.size() > haystack.size()) return 0;
    // Back from the start a stretch at a time: the last match of the nearest
    // stretch that holds one is the answer, so a match close behind the start
    // is found without reading the rest of the text.
    constexpr size_t kStretch = 64 * 1024;
    size_t end = std::min(start, haystack.size() - needle.size() + 1); // the last start allowed
    for (;;) {
        const size_t from = end > kStretch ? end - kStretch + 1 : 1;
        const std::string_view stretch = haystack.substr(from - 1, end - from + needle.size());
        size_t last = 0;
        for (size_t at = FindNoCaseAlone(stretch, needle, 1); at != 0; at = FindNoCaseAlone(stretch, needle, at + 1))
            last = at;
        if (last != 0) return from + last - 1;
        if (from == 1) return 0;
        end = from - 1;
    }
}

size_t FindNoCase(std::string_view haystack, std::string_view needle, size_t start)
{
    if (start < 1) start = 1;
    if (needle.empty() || start - 1 >= haystack.size()) return FindNoCaseAlone(haystack, needle, start);
    // A long text is searched in pieces, the later ones by worker threads.
    const size_t at = rt::FirstInLongText(haystack.substr(start - 1), needle.size(), [&](std::string_view piece) {
        const size_t found = FindNoCaseAlone(piece, needle, 1);
        return found == 0 ? std::string_view::npos : found - 1;
    });
    return at == std::string_view::npos ? 0 : start + at;
}

} // namespace cp1252
