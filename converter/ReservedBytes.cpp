#include "converter/ReservedBytes.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/Markstrip/CodePoints.h"
#include "platform/Cp1252.h"
#include "platform/HexDigit.h"

namespace recaster::reserved {

namespace {

using uchar = unsigned char;

constexpr char kEscape = '\x8D';
// In front of a reference whose number is the byte itself ("&#128;",
// "&#141;"), which the conversion gives as that byte.
constexpr char kByteFollows = '*';

// A style-code byte of book text: 128 to 136, the ellipsis 133 aside.
bool IsReserved(unsigned b) { return b >= 128 && b <= 136 && b != 133; }
// The bytes that are escaped: those, and the escape byte itself.
bool NeedsEscape(unsigned b) { return IsReserved(b) || b == uchar(kEscape); }

// The entity names of the characters on those bytes, in the letter case the
// entity conversion takes them.
struct Named {
    std::string_view name;
    uchar byte;
};
constexpr Named kNamed[] = {
    {"euro", 128}, {"sbquo", 130}, {"fnof", 131}, {"bdquo", 132}, {"dagger", 134}, {"Dagger", 135}, {"circ", 136},
};

// The escaped byte that a character reference's number stands for, or 0:
// numbers up to 255 are the code page's bytes, as the entity conversion
// takes them; above that the code point of the code page's character.
uchar ReservedByteOf(uint32_t number)
{
    if (number <= 255)
        return NeedsEscape(number) ? uchar(number) : 0;
    const std::optional<unsigned char> byte = cp1252::FromUnicode(number);
    return byte && IsReserved(*byte) ? *byte : 0;
}

// The length of the reference to a character on a style-code byte that
// stands at html[at] (an "&"), with that byte and whether the reference is
// the byte's number; 0 when none stands there.
size_t ReservedReference(std::string_view html, size_t at, uchar& byte, bool& byteNumber)
{
    byteNumber = false;
    size_t p = at + 1;
    if (p < html.size() && html[p] == '#') {
        ++p;
        const bool hex = p < html.size() && (html[p] == 'x' || html[p] == 'X');
        p += hex ? 1 : 0;
        const size_t digits = p;
        uint32_t number = 0;
        for (; p < html.size(); ++p) {
            const int digit = hex ? rt::HexDigit(html[p]) : (html[p] >= '0' && html[p] <= '9' ? html[p] - '0' : -1);
            if (digit < 0)
                break;
            // Past Unicode it stays past Unicode.
            number = number > 0x10FFFF ? number : number * (hex ? 16 : 10) + uint32_t(digit);
        }
        if (p == digits || p >= html.size() || html[p] != ';')
            return 0;
        byte = ReservedByteOf(number);
        byteNumber = number <= 255;
        return byte ? p + 1 - at : 0;
    }
    for (const Named& named : kNamed) {
        if (html.substr(p, named.name.size()) == named.name && html.substr(p + named.name.size(), 1) == ";") {
            byte = named.byte;
            return 1 + named.name.size() + 1;
        }
    }
    return 0;
}

} // namespace

void Escape(std::string& html)
{
    bool any = false;
    for (const char c : html) {
        if (c == '&' || NeedsEscape(uchar(c))) {
            any = true;
            break;
        }
    }
    if (!any)
        return;
    std::string out;
    out.reserve(html.size() + html.size() / 16);
    for (size_t at = 0; at < html.size(); ++at) {
        const uchar c = uchar(html[at]);
        if (NeedsEscape(c)) {
            out += kEscape;
            out += char('a' + (c - 128));
            continue;
        }
        uchar byte = 0;
        bool byteNumber = false;
        if (const size_t length = c == '&' ? ReservedReference(html, at, byte, byteNumber) : 0; length > 0) {
            out += kEscape;
            out += byteNumber ? kByteFollows : char('A' + (byte - 128));
            out.append(html, at, length);
            at += length - 1;
            continue;
        }
        out += char(c);
    }
    html.swap(out);
}

void Unescape(std::string& text)
{
    if (text.find(kEscape) == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const char tag = c == kEscape && at + 1 < text.size() ? text[at + 1] : '\0';
        if (tag >= 'a' && tag <= 'z' && NeedsEscape(128u + unsigned(tag - 'a'))) {
            out += char(128 + (tag - 'a'));
            ++at;
        } else if (tag >= 'A' && tag <= 'Z' && IsReserved(128u + unsigned(tag - 'A'))) {
            // The look-alike that the conversion made of the reference
            // follows: the byte takes its place.
            const uchar byte = uchar(128 + (tag - 'A'));
            const std::string_view alike = codepoints::MarkupLookAlike(byte);
            if (std::string_view(text).substr(at + 2, alike.size()) == alike) {
                out += char(byte);
                at += 1 + alike.size();
            } else {
                ++at;
            }
        } else if (tag == kByteFollows && at + 2 < text.size()) {
            out += text[at + 2]; // the byte follows as it is
            at += 2;
        } else {
            out += c;
        }
    }
    text.swap(out);
}

} // namespace recaster::reserved
