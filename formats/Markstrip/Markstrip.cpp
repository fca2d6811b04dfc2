// The text library's routines. Plain C++ over byte buffers: no allocation
// beyond small locals, every write bounded by the buffer the contract gives.
#include "Markstrip.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CodePoints.h"
#include "platform/ByteScan.h"
#include "platform/HexDigit.h"
#include "EntityNames.h"

namespace {

using uchar = unsigned char;

constexpr bool IsAsciiLetter(uchar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(uchar c) { return c >= '0' && c <= '9'; }
char Lower(uchar c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); }

// The code page's letters above 127: these ten, and from 192 on all but the
// two signs 215 and 247.
constexpr uchar kHighLetters[] = {138, 140, 142, 154, 156, 158, 159, 170, 181, 186};
constexpr uchar kHighSigns[] = {215, 247};

constexpr bool IsLetter(uchar c)
{
    if (IsAsciiLetter(c))
        return true;
    for (uchar l : kHighLetters)
        if (c == l)
            return true;
    return c >= 192 && c != kHighSigns[0] && c != kHighSigns[1];
}

bool IsLineEnd(uchar c) { return c == '\n' || c == '\r'; }
// The book text's style codes (the ellipsis 133 is a character).
using codepoints::IsStyleCode;

using codepoints::TextTarget;

TextTarget TargetOf(int32_t fileText) { return fileText != 0 ? TextTarget::FileText : TextTarget::BookText; }

// True when word (lower case) stands at p in any ASCII letter case, before end.
bool StartsNoCase(const char* p, const char* end, std::string_view word)
{
    if (size_t(end - p) < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (Lower(uchar(p[i])) != uchar(word[i]))
            return false;
    }
    return true;
}

// A bounded writer: never writes at or past cap, so the closing NUL always fits.
struct Out {
    char* buf;
    size_t cap; // usable characters, the NUL excluded
    size_t len = 0;
    void put(char c)
    {
        if (len < cap)
            buf[len++] = c;
    }
    void put(const char* s, size_t n)
    {
        const size_t k = n < cap - len ? n : cap - len;
        std::memcpy(buf + len, s, k);
        len += k;
    }
    void put(const char* s) { put(s, std::strlen(s)); }
    // The text's own bytes [s, s + n), read with this.
    void putRead(const char* s, size_t n) { put(s, n); }
    // The text before p has been read and is not read again.
    void read(const char*) {}
    int32_t finish()
    {
        buf[len] = 0;
        return int32_t(len);
    }
};

Out MakeOut(const char* text, char* out)
{
    return Out{out, std::strlen(text) * 2};
}

// The same bounded writing, its result handed to the caller's writer a piece
// at a time, each with how much of the text has been read. A piece is
// gathered in a small buffer; a long run of the text's own bytes goes to the
// writer as it stands in the text.
class PieceOut {
public:
    PieceOut(const char* text, MarkstripPieceWriter write, void* context)
        : PieceOut(text, std::strlen(text), write, context)
    {
    }
    // At most cap bytes are handed on, twice the text's length unless told.
    PieceOut(const char* text, size_t length, MarkstripPieceWriter write, void* context)
        : PieceOut(text, length, write, context, length * 2)
    {
    }
    PieceOut(const char* text, size_t length, MarkstripPieceWriter write, void* context, size_t cap)
        : text_(text), textLen_(length), cap_(cap), write_(write), context_(context)
    {
        stop_ = buf_ + (cap_ < sizeof buf_ ? cap_ : sizeof buf_);
    }
    void put(char c)
    {
        if (at_ == stop_ && !regainCapacity())
            return;
        *at_++ = c;
    }
    void put(const char* s, size_t n) { gather(s, n, false); }
    void put(const char* s) { put(s, std::strlen(s)); }
    void putRead(const char* s, size_t n)
    {
        if (n < kDirect) {
            gather(s, n, true);
            return;
        }
        flush();
        const size_t k = n < cap_ - flushed_ ? n : cap_ - flushed_;
        read(s + n);
        if (k > 0)
            write_(context_, s, int32_t(k), int32_t(read_));
        flushed_ += k;
        stop_ = buf_ + (cap_ - flushed_ < sizeof buf_ ? cap_ - flushed_ : sizeof buf_);
    }
    void read(const char* p) { read_ = size_t(p - text_); }
    int32_t finish()
    {
        read_ = textLen_;
        flush();
        return int32_t(flushed_);
    }

private:
    static constexpr size_t kDirect = 4096;
    // Gathers n bytes from s a part at a time. The text's own bytes count as
    // read part by part as they are gathered: a piece handed on in the middle
    // of a run says so, and the text it stands for keeps step with it.
    void gather(const char* s, size_t n, bool ownBytes)
    {
        while (n > 0) {
            if (at_ == stop_ && !regainCapacity())
                return;
            const size_t m = n < size_t(stop_ - at_) ? n : size_t(stop_ - at_);
            std::memcpy(at_, s, m);
            at_ += m;
            s += m;
            n -= m;
            if (ownBytes)
                read(s);
        }
    }
    // Hands the gathered piece on; the buffer then takes up to the cap.
    void flush()
    {
        if (at_ > buf_)
            write_(context_, buf_, int32_t(at_ - buf_), int32_t(read_));
        flushed_ += size_t(at_ - buf_);
        at_ = buf_;
        stop_ = buf_ + (cap_ - flushed_ < sizeof buf_ ? cap_ - flushed_ : sizeof buf_);
    }
    // False at the cap: nothing more is written.
    bool regainCapacity()
    {
        flush();
        return at_ != stop_;
    }

    const char* text_;
    size_t textLen_;
    size_t cap_;
    MarkstripPieceWriter write_;
    void* context_;
    size_t flushed_ = 0; // handed on so far
    size_t read_ = 0;    // the text before this is read
    char buf_[16384];
    char* at_ = buf_;    // where the next byte is gathered
    char* stop_;         // the buffer's end or the cap, whichever comes first
};

// A tag name as the passes keep it: lower case, cut to 15 characters, the
// rest of its 16 bytes zero, so that two names compare as two words.
struct ShortName {
    char text[16] = {};
    constexpr ShortName() = default;
    constexpr explicit ShortName(std::string_view name)
    {
        for (size_t i = 0; i < name.size() && i < sizeof text - 1; ++i)
            text[i] = name[i];
    }
    bool operator==(const ShortName& other) const { return std::memcmp(text, other.text, sizeof text) == 0; }
    bool Is(const char (&word)[2]) const { return text[0] == word[0] && text[1] == 0; }
    bool Is(const char (&word)[3]) const { return text[0] == word[0] && text[1] == word[1] && text[2] == 0; }
};

// The tag name at p (just behind "<" or "</"): letters and digits, lower-cased.
// Returns its whole length.
size_t TagName(const char* p, ShortName& name)
{
    name = ShortName();
    size_t n = 0;
    while (IsAsciiLetter(uchar(p[n])) || IsDigit(uchar(p[n]))) {
        if (n + 1 < sizeof name.text)
            name.text[n] = Lower(uchar(p[n]));
        ++n;
    }
    return n;
}

// The tag names each pass treats apart.
constexpr std::string_view kBlockTags[] = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "dt", "dd",
                                           "tr", "table", "blockquote", "pre", "title", "hr", "ul", "ol", "dl",
                                           "center", "section", "article", "caption", "address", "figure",
                                           "figcaption", "header", "footer", "nav", "aside", "main", "form",
                                           "fieldset", "legend", "details", "summary", "body", "thead", "tbody",
                                           "tfoot"};
// Table cells: their contents are separated by a blank.
constexpr std::string_view kCellTags[] = {"td", "th"};
constexpr std::string_view kBoldTags[] = {"b", "strong"};
constexpr std::string_view kItalicTags[] = {"i", "em", "cite", "var"};
constexpr std::string_view kUnderlineTags[] = {"u", "ins"};
constexpr std::string_view kHeadingTags[] = {"h1", "h2", "h3", "h4", "h5", "h6"};
constexpr std::string_view kCentreTags[] = {"p", "div"};
// Blocks that close a paragraph still open in front of them.
constexpr std::string_view kClosesParagraph[] = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol",
                                                 "dl", "table", "blockquote", "pre", "hr", "center"};

// What a tag name is: a bit for each of the lists above that holds it.
enum TagKind : unsigned {
    kBlockTag = 1u << 0,
    kCellTag = 1u << 1,
    kBoldTag = 1u << 2,
    kItalicTag = 1u << 3,
    kUnderlineTag = 1u << 4,
    kHeadingTag = 1u << 5,
    kCentreTag = 1u << 6,
    kClosesParagraphTag = 1u << 7,
};

struct NamedKind {
    ShortName name;
    unsigned kind = 0;
};

// Every listed name once with all its bits, in a small table keyed by a hash
// of the name: a tag's kind is looked up for every tag of a book.
struct TagKinds {
    static constexpr size_t kSlots = 256;
    std::array<NamedKind, kSlots> slots{};
};

constexpr size_t TagHash(const ShortName& name)
{
    uint64_t h = 0;
    for (size_t i = 0; i < sizeof name.text && name.text[i]; ++i)
        h = (h ^ uchar(name.text[i])) * 0x100000001B3ull;
    return size_t(h >> 56);
}

constexpr TagKinds MakeTagKinds()
{
    TagKinds kinds;
    auto add = [&](const auto& list, unsigned kind) {
        for (std::string_view listed : list) {
            const ShortName name(listed);
            size_t at = TagHash(name);
            auto same = [&](const ShortName& other) {
                for (size_t i = 0; i < sizeof name.text; ++i)
                    if (name.text[i] != other.text[i])
                        return false;
                return true;
            };
            while (kinds.slots[at].name.text[0] != 0 && !same(kinds.slots[at].name))
                at = (at + 1) % TagKinds::kSlots;
            kinds.slots[at].name = name;
            kinds.slots[at].kind |= kind;
        }
    };
    add(kBlockTags, kBlockTag);
    add(kCellTags, kCellTag);
    add(kBoldTags, kBoldTag);
    add(kItalicTags, kItalicTag);
    add(kUnderlineTags, kUnderlineTag);
    add(kHeadingTags, kHeadingTag);
    add(kCentreTags, kCentreTag);
    add(kClosesParagraph, kClosesParagraphTag);
    return kinds;
}
constexpr TagKinds kTagKinds = MakeTagKinds();

// The bits of a tag name; 0 for a name on no list.
unsigned KindOf(const ShortName& name)
{
    for (size_t at = TagHash(name);; at = (at + 1) % TagKinds::kSlots) {
        const NamedKind& slot = kTagKinds.slots[at];
        if (slot.name.text[0] == 0)
            return 0;
        if (slot.name == name)
            return slot.kind;
    }
}

struct Entity {
    const char* name;
    const char* text; // what the entity becomes (in book text see PutNamedEntity)
};

using entitynames::kLatin1Names;

constexpr Entity kOtherEntities[] = {
    {"quot", "\""}, {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"apos", "'"},
    {"QUOT", "\""}, {"AMP", "&"}, {"LT", "<"}, {"GT", ">"}, {"NBSP", " "},
    {"lsquo", "\x91"}, {"rsquo", "\x92"}, {"ldquo", "\x93"}, {"rdquo", "\x94"},
    {"ndash", "\x96"}, {"mdash", "\x97"}, {"bull", "\x95"}, {"hellip", "\x85"},
    {"trade", "\x99"}, {"OElig", "\x8C"}, {"oelig", "\x9C"}, {"Scaron", "\x8A"},
    {"scaron", "\x9A"}, {"Yuml", "\x9F"}, {"Zcaron", "\x8E"}, {"zcaron", "\x9E"},
    {"lsaquo", "\x8B"}, {"rsaquo", "\x9B"}, {"permil", "\x89"}, {"tilde", "\x98"},
    {"euro", "\x80"}, {"sbquo", "\x82"}, {"bdquo", "\x84"}, {"fnof", "\x83"}, {"circ", "\x88"},
    {"dagger", "\x86"}, {"Dagger", "\x87"},
};

// The text a character reference to cp becomes. Numbers up to 255 are the
// code page's bytes, as decimal references are (so 128 to 136 are the book
// text's own codes); above that the fixed references, the code page's
// character (in book text its look-alike where that is a style code), another
// look-alike or "?".
template <class O>
void PutCodePoint(O& out, unsigned cp, TextTarget target)
{
    if (cp == 0 || cp > 0x10FFFF)
        return;
    if (cp <= 255) {
        out.put(char(cp));
        return;
    }
    if (const char* fixed = codepoints::FixedReference(cp)) {
        out.put(fixed);
        return;
    }
    char text[8];
    out.put(text, codepoints::TextOf(cp, target, text));
}

// Every entity name with its text, sorted by name for a binary search: the
// Latin-1 names (&nbsp; a plain blank, the others their code) and the rest.
struct NamedEntity {
    std::string_view name;
    char text[4]; // NUL-ended
};

constexpr size_t kEntityCount = 96 + sizeof kOtherEntities / sizeof kOtherEntities[0];

constexpr std::array<NamedEntity, kEntityCount> SortedEntities()
{
    std::array<NamedEntity, kEntityCount> all{};
    size_t n = 0;
    for (int i = 0; i < 96; ++i, ++n) {
        all[n].name = kLatin1Names[i];
        all[n].text[0] = i == 0 ? ' ' : char(160 + i);
    }
    for (const Entity& e : kOtherEntities) {
        all[n].name = e.name;
        for (size_t k = 0; e.text[k]; ++k)
            all[n].text[k] = e.text[k];
        ++n;
    }
    std::sort(all.begin(), all.end(), [](const NamedEntity& a, const NamedEntity& b) { return a.name < b.name; });
    return all;
}

constexpr std::array<NamedEntity, kEntityCount> kEntities = SortedEntities();

constexpr bool NamesDistinct()
{
    for (size_t i = 1; i < kEntities.size(); ++i)
        if (kEntities[i - 1].name == kEntities[i].name)
            return false;
    return true;
}
static_assert(NamesDistinct(), "an entity name stands twice");

// Decodes the entity whose name runs from p (behind "&") to its ";"; false
// when unknown. A character on a byte that book text keeps for a style code
// becomes its look-alike there.
template <class O>
bool PutNamedEntity(O& out, const char* name, size_t len, TextTarget target)
{
    const std::string_view wanted(name, len);
    const auto found = std::lower_bound(kEntities.begin(), kEntities.end(), wanted,
                                        [](const NamedEntity& e, std::string_view n) { return e.name < n; });
    if (found == kEntities.end() || found->name != wanted)
        return false;
    const char* alike = target == TextTarget::BookText && found->text[1] == 0
                            ? codepoints::MarkupLookAlike(uchar(found->text[0]))
                            : nullptr;
    out.put(alike ? alike : found->text);
    return true;
}

// Where the tag that starts at p ("<" and a tag character) ends: the next ">"
// or nullptr. A scan asks with rising p over text that does not change ahead
// of p, so the answer is kept and searched again only once p has passed it:
// the text is searched once in all, however many tags stay unclosed.
class TagEnds {
public:
    // The text ends at end.
    explicit TagEnds(const char* end) : end_(end) {}
    const char* at(const char* p)
    {
        if (none_)
            return nullptr;
        if (!next_ || next_ < p) {
            // Most tags are short: a few bytes are looked at before the
            // library's search is called.
            const char* near = p;
            const char* const nearEnd = end_ - p > 32 ? p + 32 : end_;
            while (near < nearEnd && *near != '>')
                ++near;
            next_ = near < nearEnd ? near : static_cast<const char*>(std::memchr(near, '>', size_t(end_ - near)));
            none_ = next_ == nullptr;
        }
        return next_;
    }

private:
    const char* end_;
    const char* next_ = nullptr;
    bool none_ = false;
};

bool StartsTag(const char* p)
{
    uchar next = uchar(p[1]);
    return p[0] == '<' && (IsAsciiLetter(next) || next == '/' || next == '!' || next == '?');
}

// True when the attribute text [from, to) asks for centred text.
bool AsksForCentre(const char* from, const char* to)
{
    char flat[512];
    size_t n = 0;
    for (const char* p = from; p < to && n + 1 < sizeof flat; ++p) {
        uchar c = uchar(*p);
        if (c != ' ' && c != '"' && c != '\'' && c != '\t' && c != '\r' && c != '\n')
            flat[n++] = Lower(c);
    }
    flat[n] = 0;
    return std::strstr(flat, "align=center") || std::strstr(flat, "text-align:center");
}

// Reads text[0, length) only.
template <class O>
int32_t HtmlToChar(const char* text, size_t length, TextTarget target, O& o)
{
    const char* p = text;
    const char* const end = text + length;
    while (p < end) {
        o.read(p);
        if (*p != '&') {
            const char* run = p;
            p = text + rt::FirstOf<'&'>(text, size_t(p - text), length);
            o.putRead(run, size_t(p - run));
            continue;
        }
        // An entity: "&", its name or number, ";".
        const char* semi = p + 1;
        while (semi < end && *semi != ';' && *semi != '&' && *semi != ' ' && semi - p < 12)
            ++semi;
        if (semi < end && *semi == ';') {
            const char* name = p + 1;
            size_t len = size_t(semi - name);
            if (len >= 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X')) {
                unsigned value = 0;
                bool ok = len > 2;
                for (size_t i = 2; i < len && ok; ++i) {
                    int h = rt::HexDigit(name[i]);
                    ok = h >= 0;
                    value = value > 0x10FFFF ? value : value * 16 + unsigned(h < 0 ? 0 : h);
                }
                if (ok) {
                    PutCodePoint(o, value, target);
                    p = semi + 1;
                    continue;
                }
            } else if (len > 0 && PutNamedEntity(o, name, len, target)) {
                p = semi + 1;
                continue;
            }
        }
        o.put(*p++);
    }
    return o.finish();
}

// Where the formatting pass stands at a place of a text: the blocks open,
// innermost last, each with the styles (bold, italic, underline) open where
// it began; the blocks opened beyond that capacity; the styles open. All zero
// at a text's start.
constexpr int kMaxFormattingBlocks = 64;
struct MarkstripFormatting {
    char names[kMaxFormattingBlocks][16];
    int32_t before[kMaxFormattingBlocks][3];
    int32_t depth;
    int32_t untracked;
    int32_t open[3];
};

// Reads text[0, length) only, beginning in state and leaving state where the
// text ends.
template <class O>
int32_t ConvertKnownFormatting(const char* text, size_t length, MarkstripFormatting& state, O& o)
{
    // The styles open now (bold, italic, underline) and, for each block that
    // is open, the styles that were open when it began: a style switched on
    // inside a block is switched off where the block ends, closed or not.
    static const char kOff[3] = {'\x81', '\x83', '\x88'};
    constexpr int kMaxBlocks = kMaxFormattingBlocks;
    int32_t* const now = state.open;
    int32_t& depth = state.depth;         // blocks on the stack
    int32_t& untracked = state.untracked; // blocks opened beyond the stack's capacity

    auto switchOn = [&](int style, char code) {
        o.put(code);
        ++now[style];
    };
    auto switchOff = [&](int style) {
        o.put(kOff[style]);
        if (now[style] > 0)
            --now[style];
    };
    // Closes the styles that the block at index opened, and the blocks above it.
    auto closeBlock = [&](int index) {
        for (int style = 2; style >= 0; --style) {
            while (now[style] > state.before[index][style])
                switchOff(style);
        }
        depth = index;
    };
    auto openBlock = [&](const ShortName& name, unsigned kind) {
        const bool closesParagraph = (kind & kClosesParagraphTag) != 0;
        if (depth > 0 && closesParagraph && state.names[depth - 1][0] == 'p' && state.names[depth - 1][1] == 0)
            closeBlock(depth - 1);
        if (depth == kMaxBlocks) {
            ++untracked;
            return;
        }
        std::memcpy(state.names[depth], name.text, sizeof state.names[depth]);
        std::memcpy(state.before[depth], now, sizeof state.before[depth]);
        ++depth;
    };
    auto endBlock = [&](const ShortName& name) {
        if (untracked > 0) {
            --untracked;
            return;
        }
        for (int i = depth - 1; i >= 0; --i) {
            if (std::memcmp(state.names[i], name.text, sizeof name.text) == 0) {
                closeBlock(i);
                return;
            }
        }
    };

    const char* p = text;
    const char* const textEnd = text + length;
    TagEnds tagEnds(textEnd);
    while (p < textEnd) {
        o.read(p);
        if (*p != '[' && *p != '<') {
            const char* run = p;
            p = text + rt::FirstOf<'[', '<'>(text, size_t(p - text), length);
            o.putRead(run, size_t(p - run));
            continue;
        }
        if (p[0] == '[' && StartsNoCase(p, textEnd, "[pb]")) {
            o.put('\x86');
            p += 4;
            continue;
        }
        if (p[0] == '<' && p + 1 < textEnd && (IsAsciiLetter(uchar(p[1])) || p[1] == '/')) {
            // A tag's name and what follows it are read only when the tag
            // ends in the text: nothing past its ">".
            const char* end = tagEnds.at(p);
            if (!end) {
                o.put(*p++);
                continue;
            }
            bool closing = p[1] == '/';
            const char* nameStart = p + (closing ? 2 : 1);
            ShortName name;
            size_t nameLen = TagName(nameStart, name);
            const char* afterName = nameStart + nameLen;
            bool plainEnd = *afterName == '>' || *afterName == ' ' || *afterName == '\t' ||
                            *afterName == '\r' || *afterName == '\n' || *afterName == '/';
            if (nameLen > 0 && plainEnd) {
                size_t tagLen = size_t(end - p) + 1;
                const unsigned kind = KindOf(name);
                int style = (kind & kBoldTag) ? 0 : (kind & kItalicTag) ? 1 : (kind & kUnderlineTag) ? 2 : -1;
                if (style >= 0) {
                    static const char kOn[3] = {'\x80', '\x82', '\x87'};
                    if (closing)
                        switchOff(style);
                    else
                        switchOn(style, kOn[style]);
                    p = end + 1;
                    continue;
                }
                bool block = (kind & (kBlockTag | kCellTag)) != 0;
                bool selfClosing = end > p && end[-1] == '/';
                if (block && closing) {
                    endBlock(name); // its styles go off in front of the closing tag
                } else if (block && !selfClosing && !name.Is("hr")) {
                    openBlock(name, kind);
                }
                if (kind & kHeadingTag) {
                    o.putRead(p, tagLen);
                    if (!closing) {
                        o.put('\x84');
                        switchOn(0, '\x80');
                    }
                    p = end + 1;
                    continue;
                }
                if (!closing && (name == ShortName("center") ||
                                 ((kind & kCentreTag) && AsksForCentre(afterName, end)))) {
                    o.putRead(p, tagLen);
                    o.put('\x84');
                    p = end + 1;
                    continue;
                }
                o.putRead(p, tagLen);
                p = end + 1;
                continue;
            }
        }
        o.put(*p++);
    }
    return o.finish();
}

// Reads text[0, length) only.
template <class O>
int32_t RemoveExtraSpaces(const char* text, size_t length, O& o)
{
    const char* const end = text + length;
    const char* p = text;
    while (p < end && *p == ' ')
        ++p;
    while (p < end) {
        // Up to the next two blanks the text stays as it stands, but for a
        // lone blank at its very end that touches no line end.
        const char* run = text + rt::FirstDoubled<' '>(text, size_t(p - text), length);
        const bool lineEndBefore = run > text && IsLineEnd(uchar(run[-1]));
        if (run == end && run > p && run[-1] == ' ' && !(run - 1 > text && IsLineEnd(uchar(run[-2])))) {
            o.putRead(p, size_t(run - 1 - p));
            break;
        }
        o.putRead(p, size_t(run - p));
        if (run == end)
            break;
        // A run of blanks: one blank, or as it is where it touches a line end.
        p = run;
        while (p < end && *p == ' ')
            ++p;
        const size_t n = size_t(p - run);
        const bool touchesLineEnd = lineEndBefore || (p < end && IsLineEnd(uchar(*p)));
        if (p == end && !touchesLineEnd)
            break; // trailing blanks go
        if (touchesLineEnd)
            o.put(run, n);
        else
            o.put(' ');
    }
    return o.finish();
}

// Strips the tags of text[0, length) in place and returns the new length;
// nothing at or past length is read or written. With afterParagraph the
// text is a stretch that follows a paragraph's end as the whole text's
// stripping leaves it: two line feeds written last, at the start of a line
// that holds nothing yet; those two are taken as written before the stretch.
// In a text file's text the style-code bytes are characters like any other.
size_t StripTags(char* text, size_t length, bool afterParagraph, TextTarget target)
{
    const bool codes = target == TextTarget::BookText;
    auto styleCode = [codes](char c) { return codes && IsStyleCode(uchar(c)); };
    char* w = text;
    const char* r = text;
    const char* const end = text + length;
    // What was written, the two line feeds taken as written before a
    // stretch that follows a paragraph's end: how much, and the last two.
    auto written = [&] { return size_t(w - text) + (afterParagraph ? 2 : 0); };
    auto back = [&](size_t k) { return size_t(w - text) >= k ? w[-ptrdiff_t(k)] : '\n'; };
    // Blanks at the start of a line are the source's layout, not text.
    bool lineStart = afterParagraph;
    // The line written so far holds more than blanks and style codes.
    bool lineHasText = false;
    // Ends the line written so far: its trailing blanks go. A block ends its
    // paragraph once, however many block tags meet there; a line break always
    // ends a line. Either is written as an empty line, which the reformatter
    // keeps as a paragraph end. A line that holds only style codes so far is
    // no line yet: the codes go with the text that follows.
    auto endLine = [&](bool always) {
        while (w > text && w[-1] == ' ')
            --w;
        const bool ended = written() >= 2 && back(1) == '\n' && back(2) == '\n';
        const bool codesOnly = !lineHasText && written() > 0 && back(1) != '\n';
        if (written() > 0 && !codesOnly && (always || !ended)) {
            *w++ = '\n';
            *w++ = '\n';
            lineHasText = false;
        }
        lineStart = true;
    };
    // Writes stay behind r, so the text ahead of r is the original: once no
    // "-->" follows an opener, none follows a later one either.
    bool commentEnds = true;
    TagEnds tagEnds(end);
    while (r < end) {
        if (commentEnds && end - r >= 4 && r[0] == '<' && r[1] == '!' && r[2] == '-' && r[3] == '-') {
            const size_t close = std::string_view(r + 4, size_t(end - r - 4)).find("-->");
            if (close != std::string_view::npos) {
                r += 4 + close + 3;
                continue;
            }
            commentEnds = false;
        }
        if (end - r >= 2 && StartsTag(r)) {
            if (const char* tagClose = tagEnds.at(r)) {
                const char* nameStart = r + 1;
                if (*nameStart == '/')
                    ++nameStart;
                ShortName name;
                TagName(nameStart, name);
                // The replacement is never longer than the shortest tag it
                // replaces ("<p>" gives two line feeds, "<td>" one blank).
                const unsigned kind = KindOf(name);
                if (name.Is("br")) {
                    endLine(true);
                } else if (kind & kBlockTag) {
                    endLine(false);
                } else if (kind & kCellTag) {
                    if (written() > 0 && back(1) != ' ' && back(1) != '\n')
                        *w++ = ' ';
                }
                r = tagClose + 1;
                continue;
            }
        }
        if (!lineStart && *r != '<' && *r != '\n') {
            // A run of text up to the next tag or line end moves down in one piece.
            const char* run = r;
            r = text + rt::FirstOf<'<', '\n'>(text, size_t(r - text), length);
            if (std::any_of(run, r, [&](char c) { return c != ' ' && !styleCode(c); }))
                lineHasText = true;
            const size_t n = size_t(r - run);
            if (w != run)
                std::memmove(w, run, n);
            w += n;
            continue;
        }
        if (lineStart && *r == ' ') {
            ++r;
            continue;
        }
        lineStart = false;
        if (*r == '\n')
            lineHasText = false;
        else if (*r != ' ' && !styleCode(*r))
            lineHasText = true;
        *w++ = *r++;
    }
    return size_t(w - text);
}

constexpr size_t kNoCut = size_t(-1);

// The first "<" at or after at and before before; kNoCut when there is none.
size_t NextOpening(const char* text, size_t at, size_t before)
{
    const void* found = at < before ? std::memchr(text + at, '<', before - at) : nullptr;
    return found ? size_t(static_cast<const char*>(found) - text) : kNoCut;
}

// Whether every tag in front of text[at] has ended: looking back from at, a
// ">" comes before any "<". Looked for a short way back only: a long run
// without tags is no place to cut at.
bool TagsEndedBefore(const char* text, size_t at)
{
    constexpr size_t kLookBack = 64 * 1024;
    const size_t lowest = at > kLookBack ? at - kLookBack : 0;
    for (size_t k = at; k-- > lowest;) {
        if (text[k] == '<')
            return false;
        if (text[k] == '>')
            return true;
    }
    return false;
}

// The first place at or after from where a text's stripping can begin anew
// as a stretch that follows a paragraph's end (StripTags' afterParagraph):
// right behind a block tag (not a line break) in front of which, blanks
// aside, stands a character that the stripping takes as text (not a line
// feed or a style code), the nearest "<" or ">" before it being a ">", so
// that no tag reaches over it (the caller sees to it that the text holds no
// comment); the tag's "<" before before. kNoCut when there is none.
size_t ParagraphCut(const char* text, size_t length, size_t from, size_t before)
{
    before = std::min(before, length);
    for (size_t open = NextOpening(text, from, before); open != kNoCut; open = NextOpening(text, open + 1, before)) {
        if (open == 0 || open + 1 >= length || !StartsTag(text + open))
            continue;
        size_t last = open; // the last byte in front of the tag that is not a blank
        while (last > 0 && text[last - 1] == ' ')
            --last;
        if (last == 0)
            continue;
        const uchar textByte = uchar(text[--last]);
        if (textByte == '\n' || textByte == '<' || textByte == '>' || IsStyleCode(textByte))
            continue;
        const void* close = std::memchr(text + open, '>', length - open);
        if (!close)
            return kNoCut;
        const size_t tagEnd = size_t(static_cast<const char*>(close) - text);
        const char* nameStart = text + open + (text[open + 1] == '/' ? 2 : 1);
        ShortName name;
        TagName(nameStart, name);
        if (!(KindOf(name) & kBlockTag) || tagEnd + 1 >= length)
            continue;
        if (TagsEndedBefore(text, last))
            return tagEnd + 1;
    }
    return kNoCut;
}

// The routines over text[0, length), their results handed to write.
int32_t HtmlToCharPiecesOf(const char* text, size_t length, TextTarget target, MarkstripPieceWriter write,
                           void* context)
{
    if (!text || !write)
        return 0;
    PieceOut o(text, length, write, context);
    return HtmlToChar(text, length, target, o);
}

int32_t RemoveExtraSpacesPiecesOf(const char* text, size_t length, MarkstripPieceWriter write, void* context)
{
    if (!text || !write)
        return 0;
    PieceOut o(text, length, write, context);
    return RemoveExtraSpaces(text, length, o);
}

} // namespace

extern "C" {

int32_t cStripHTML(char* text)
{
    if (!text)
        return 0;
    const size_t length = StripTags(text, std::strlen(text), false, TextTarget::BookText);
    text[length] = 0;
    return int32_t(length);
}

int32_t cStripHTMLFrom(char* text, int32_t length, int32_t afterParagraph)
{
    if (!text || length < 0)
        return 0;
    return int32_t(StripTags(text, size_t(length), afterParagraph != 0, TextTarget::BookText));
}

int32_t cStripHTMLFor(char* text, int32_t length, int32_t afterParagraph, int32_t fileText)
{
    if (!text || length < 0)
        return 0;
    return int32_t(StripTags(text, size_t(length), afterParagraph != 0, TargetOf(fileText)));
}

int32_t cStripHTMLCut(const char* text, int32_t length, int32_t from, int32_t before)
{
    if (!text || length < 0 || from < 0 || before < 0)
        return -1;
    const size_t at = ParagraphCut(text, size_t(length), size_t(from), size_t(before));
    return at == kNoCut ? -1 : int32_t(at);
}

int32_t cHtmlToChar(const char* text, char* out)
{
    if (!text || !out)
        return 0;
    Out o = MakeOut(text, out);
    return HtmlToChar(text, std::strlen(text), TextTarget::BookText, o);
}

int32_t cConvertKnownFormatting(const char* text, char* out)
{
    if (!text || !out)
        return 0;
    Out o = MakeOut(text, out);
    MarkstripFormatting state{};
    return ConvertKnownFormatting(text, std::strlen(text), state, o);
}

int32_t cRemoveExtraSpaces(const char* text, char* out)
{
    if (!text || !out)
        return 0;
    Out o = MakeOut(text, out);
    return RemoveExtraSpaces(text, std::strlen(text), o);
}

int32_t cHtmlToCharPieces(const char* text, MarkstripPieceWriter write, void* context)
{
    return text ? HtmlToCharPiecesOf(text, std::strlen(text), TextTarget::BookText, write, context) : 0;
}

int32_t cHtmlToCharPiecesOf(const char* text, int32_t length, MarkstripPieceWriter write, void* context)
{
    return HtmlToCharPiecesOf(text, size_t(length < 0 ? 0 : length), TextTarget::BookText, write, context);
}

int32_t cHtmlToCharPiecesFor(const char* text, int32_t length, int32_t fileText, MarkstripPieceWriter write,
                             void* context)
{
    return HtmlToCharPiecesOf(text, size_t(length < 0 ? 0 : length), TargetOf(fileText), write, context);
}

int32_t cConvertKnownFormattingPieces(const char* text, MarkstripPieceWriter write, void* context)
{
    if (!text || !write)
        return 0;
    PieceOut o(text, write, context);
    MarkstripFormatting state{};
    return ConvertKnownFormatting(text, std::strlen(text), state, o);
}

int32_t cRemoveExtraSpacesPieces(const char* text, MarkstripPieceWriter write, void* context)
{
    return text ? RemoveExtraSpacesPiecesOf(text, std::strlen(text), write, context) : 0;
}

int32_t cRemoveExtraSpacesPiecesOf(const char* text, int32_t length, MarkstripPieceWriter write, void* context)
{
    return RemoveExtraSpacesPiecesOf(text, size_t(length < 0 ? 0 : length), write, context);
}

int32_t cRemoveChar(char* text, int32_t code)
{
    if (!text)
        return 0;
    char c = char(uchar(code & 0xFF));
    char* w = text;
    for (const char* r = text; *r; ++r) {
        if (*r != c)
            *w++ = *r;
    }
    *w = 0;
    return int32_t(w - text);
}

int32_t cReplace(char* text, int32_t findCode, int32_t replaceCode)
{
    if (!text)
        return 0;
    char f = char(uchar(findCode & 0xFF));
    char r = char(uchar(replaceCode & 0xFF));
    if (f == 0 || r == 0)
        return 0; // a NUL would cut the text; nothing to find at the NUL itself
    int32_t count = 0;
    for (char* p = text; *p; ++p) {
        if (*p == f) {
            *p = r;
            ++count;
        }
    }
    return count;
}

extern "C++" {
namespace {

// What each byte is to the word count: part of a word, a letter or digit of
// one, or a separator (NUL among them: it ends the text).
enum WordByte : uchar { kWordPart, kWordLetter, kWordSeparator };

constexpr std::array<uchar, 256> kWordBytes = [] {
    std::array<uchar, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const uchar c = static_cast<uchar>(i);
        const bool separator = c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                               (c >= 128 && c <= 132) || (c >= 134 && c <= 136);
        table[static_cast<size_t>(i)] = separator ? kWordSeparator : IsLetter(c) || IsDigit(c) ? kWordLetter : kWordPart;
    }
    return table;
}();

// The separator and letter masks of len (at most 64) bytes, bit k for byte k:
// sixteen bytes at a time told apart by comparisons, as the table tells them.
// With nulNeither, a NUL byte is neither: it stands for no byte at all.
template <bool nulNeither = false>
[[gnu::always_inline]] inline void WordMasks(const uchar* p, size_t len, uint64_t& separators, uint64_t& letters)
{
    size_t k = 0;
#if defined(__SSE2__)
    // In [low, low + width): (c - low) - 128 below width - 128, as signed bytes.
    auto inRange = [](__m128i v, int low, int width) {
        const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - low)));
        return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + width)));
    };
    auto is = [](__m128i v, int code) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(code))); };
    for (; k + 16 <= len; k += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        __m128i sep = _mm_or_si128(is(c, ' '), _mm_or_si128(is(c, '\t'), _mm_or_si128(is(c, '\n'), is(c, '\r'))));
        if constexpr (!nulNeither)
            sep = _mm_or_si128(sep, is(c, 0));
        __m128i letter = _mm_or_si128(inRange(c, '0', 10), inRange(_mm_or_si128(c, _mm_set1_epi8(0x20)), 'a', 26));
        if (_mm_movemask_epi8(c) != 0) {
            sep = _mm_or_si128(sep, _mm_or_si128(inRange(c, 128, 5), inRange(c, 134, 3)));
            letter = _mm_or_si128(letter, _mm_andnot_si128(_mm_or_si128(is(c, kHighSigns[0]), is(c, kHighSigns[1])),
                                                           inRange(c, 192, 64)));
            for (uchar code : kHighLetters)
                letter = _mm_or_si128(letter, is(c, code));
        }
        separators |= uint64_t(static_cast<uint32_t>(_mm_movemask_epi8(sep))) << k;
        letters |= uint64_t(static_cast<uint32_t>(_mm_movemask_epi8(letter))) << k;
    }
#endif
    for (; k < len; ++k) {
        const uchar kind = nulNeither && p[k] == 0 ? 0 : kWordBytes[p[k]];
        separators |= uint64_t(kind == kWordSeparator) << k;
        letters |= uint64_t(kind == kWordLetter) << k;
    }
}

// The words of the len bytes at p, the end separating: see cWordCount.
template <bool nulNeither>
int32_t CountWords(const uchar* p, size_t len)
{
    // A word counts when it holds a letter or digit. Equivalently: a word
    // counts at the letter after which the next separator comes before any
    // other letter. The bytes go 64 at a time into masks of separators and
    // letters; an addition carries each letter's mark across the bytes that
    // are neither up to the next letter or separator, and the marks that land
    // on separators are the words. The end separates as a byte past the last.
    uint64_t words = 0;
    uint64_t letterAtTop = 0; // a letter in the previous block's last byte
    uint64_t carry = 0;
    for (size_t at = 0; at <= len; at += 64) {
        const size_t n = std::min<size_t>(64, len - at);
        uint64_t separators = 0;
        uint64_t letters = 0;
        WordMasks<nulNeither>(p + at, n, separators, letters);
        if (n < 64)
            separators |= uint64_t(1) << n; // the end
        const uint64_t neither = ~(separators | letters);
        const uint64_t marks = (letters << 1) | letterAtTop;
        letterAtTop = letters >> 63;
        const unsigned __int128 sum = static_cast<unsigned __int128>(marks) + neither + carry;
        carry = static_cast<uint64_t>(sum >> 64);
        const uint64_t landed = static_cast<uint64_t>(sum) & ~neither;
        words += static_cast<uint64_t>(__builtin_popcountll(landed & separators));
        if (n < 64)
            break;
    }
    return static_cast<int32_t>(words);
}

} // namespace
} // extern "C++"

int32_t cWordCount(const char* text)
{
    if (!text)
        return 0;
    return CountWords<false>(reinterpret_cast<const uchar*>(text), std::strlen(text));
}

int32_t cWordCountOf(const char* text, int32_t length)
{
    if (!text || length < 0)
        return 0;
    return CountWords<true>(reinterpret_cast<const uchar*>(text), size_t(length));
}

int32_t cShiftLeft(int32_t value, int32_t count)
{
    if (count < 0 || count > 31)
        return 0;
    return int32_t(uint32_t(value) << count);
}

int32_t cShiftRight(int32_t value, int32_t count)
{
    if (count < 0 || count > 31)
        return 0;
    return int32_t(uint32_t(value) >> count);
}

int32_t cRotateThenSum(int32_t high, int32_t low, int32_t count)
{
    return int32_t(uint32_t(cShiftLeft(high, count)) + uint32_t(low));
}

} // extern "C"
