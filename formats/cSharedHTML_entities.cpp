// Characters to HTML entities and back, numeric character references, and the
// percent-encoding pair used by the tagged values.
#include "formats/cSharedHTML.h"

#include <cmath>
#include <cstdio>

#include "formats/Markstrip/CodePoints.h"
#include "formats/Markstrip/EntityNames.h"
#include "formats/cSharedHTML_detail.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/HexDigit.h"
#include "platform/LibraryForm.h"

namespace {

using entitynames::kLatin1Names;

bool IsLetterCode(int code)
{
    return (code >= 192 && code <= 214) || (code >= 216 && code <= 222) || (code >= 224 && code <= 246) ||
           code >= 248;
}

// The text of a numeric reference (what stands between "&#" and ";"). A
// decimal number and the same number in hexadecimal ("x" and hex digits) give
// the same text: 1 to 255 the code page's byte (128 to 136 are the book text's
// own codes); above that the fixed references, the character the code page
// holds under another number (in book text its look-alike where that is a
// style code), another look-alike, or "?"; 0, a value past Unicode or no
// number at all give nothing.
std::string ReferencedText(std::string_view number, codepoints::TextTarget target)
{
    double value = 0;
    if (!number.empty() && (number[0] == 'x' || number[0] == 'X')) {
        for (char c : number.substr(1)) {
            const int digit = rt::HexDigit(c);
            if (digit < 0 || value > 0x10FFFF)
                break;
            value = value * 16 + digit;
        }
    } else {
        value = std::nearbyint(htmldetail::ValOf(number));
    }
    if (!(value >= 1 && value <= 0x10FFFF))
        return {};
    const auto cp = static_cast<char32_t>(value);
    if (cp <= 255)
        return std::string(1, static_cast<char>(cp));
    if (const char* fixed = codepoints::FixedReference(cp))
        return fixed;
    char text[8];
    return std::string(text, codepoints::TextOf(cp, target, text));
}

} // namespace

void cSharedHTML::CharToHtml(std::string& StringToStrip)
{
    if (htmldetail::IsBlank(StringToStrip))
        return;
    struct Row {
        std::string character;
        std::string entity;
        bool exact;
    };
    std::vector<Row> rows = {
        {"\"", "&quot;", false}, {" ", "&nbsp;", false}, {"<", "&lt;", false},
        {">", "&gt;", false},    {"\x96", "&ndash;", false}, {"\x97", "&mdash;", false},
    };
    for (int code = 161; code <= 255; ++code) {
        if (code == 162 || code == 223)
            continue;
        rows.push_back({std::string(1, char(code)), std::string("&") + kLatin1Names[code - 160] + ";",
                        IsLetterCode(code)});
    }
    for (const Row& row : rows) {
        rt::Guard("CharToHtml", "cHtml", [&] {
            if (row.exact)
                ReplaceWith_NC(StringToStrip, row.character, row.entity);
            else
                ReplaceWith(StringToStrip, row.character, row.entity);
        });
    }
}

void cSharedHTML::HTMLConstToChar(std::string& StringToStrip)
{
    HTMLConstToCharFor(StringToStrip, TextTarget::BookText);
}

void cSharedHTML::HTMLConstToCharFor(std::string& StringToStrip, TextTarget target)
{
    if (htmldetail::IsBlank(StringToStrip))
        return;
    rt::Guard(rt::CurrentLibraryForm() == LibraryForm::Older ? "htmlconsttochar" : "HTMLConstToChar",
              rt::CurrentLibraryForm() == LibraryForm::Older ? "mSHAREDHtmlDLL" : "cHtml",
              [&] { htmldetail::ReferencesToChar(StringToStrip, InPlaceWriter::kPieceBytes, target); });
}

namespace htmldetail {

namespace {

struct Reference {
    std::string_view name;
    std::string_view text;
    bool matchCase;
};

// The named and fixed references, each replaced all through the text in this
// order. Every name begins with "&", ends with ";" and holds neither inside,
// so no two of them overlap; no text they give holds a character of a name,
// so none is made by another's replacement. One pass from the left that
// replaces whichever stands at each "&" therefore gives what the replacements
// one after the other give.
constexpr Reference kReferences[] = {
    {"&hellip;", "...", false}, {"&bull;", "\x95", false},  {"&prime;", "'", true},   {"&Prime;", "\"", true},
    {"&#8230;", "...", true},   {"&#8220;", "\"", true},    {"&#8221;", "\"", true},  {"&#8243;", "\"", true},
    {"&#8216;", "'", true},     {"&#8217;", "'", true},     {"&#8242;", "'", true},   {"&#8211;", "-", true},
    {"&#8212;", "-", true},     {"&#8226;", "\x95", true},
};

const Reference* ReferenceAt(std::string_view text, size_t at)
{
    for (const Reference& r : kReferences) {
        const std::string_view here = text.substr(at, r.name.size());
        if (r.matchCase ? here == r.name : cp1252::EqualsNoCase(here, r.name))
            return &r;
    }
    return nullptr;
}

} // namespace

void ReferencesToChar(std::string& text, size_t pieceBytes, codepoints::TextTarget target)
{
    size_t at = text.find('&');
    while (at != std::string::npos && !ReferenceAt(text, at))
        at = text.find('&', at + 1);
    if (at != std::string::npos) {
        InPlaceWriter out(text, pieceBytes);
        size_t from = 0;
        for (; at != std::string::npos; at = text.find('&', at)) {
            const Reference* r = ReferenceAt(text, at);
            if (!r) {
                ++at;
                continue;
            }
            out.Keep(from, at);
            out.Append(r->text);
            at += r->name.size();
            from = at;
            out.Read(from);
        }
        out.Keep(from, text.size());
        out.Finish();
    }
    if (text.find("&#") == std::string::npos)
        return;

    // One pass from the left: every "&#" up to the next ";" is a reference
    // and gives its text; what a reference gives is never read again as
    // part of another one.
    InPlaceWriter out(text, pieceBytes);
    size_t from = 0;
    for (;;) {
        const size_t start = text.find("&#", from);
        const size_t semi = start == std::string::npos ? std::string::npos : text.find(';', start);
        if (semi == std::string::npos) {
            out.Keep(from, text.size());
            break;
        }
        out.Keep(from, start);
        out.Append(ReferencedText(std::string_view(text).substr(start + 2, semi - start - 2), target));
        from = semi + 1;
        out.Read(from);
    }
    out.Finish();
}

} // namespace htmldetail

std::string cSharedHTML::HtmlEncode(const std::string& StringToEncode)
{
    std::string out;
    out.reserve(StringToEncode.size() * 3);
    for (char ch : StringToEncode) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '.' ||
            c == ',' || c == '?') {
            out += ch;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string cSharedHTML::HtmlDecode(const std::string& StringToDecode)
{
    if (StringToDecode.find('%') == std::string::npos)
        return StringToDecode;
    std::string out;
    out.reserve(StringToDecode.size());
    for (size_t i = 0; i < StringToDecode.size(); ++i) {
        char c = StringToDecode[i];
        if (c == '%' && i + 2 < StringToDecode.size()) {
            int value = 0;
            for (size_t k = i + 1; k <= i + 2; ++k) {
                int d = rt::HexDigit(StringToDecode[k]);
                if (d < 0)
                    break;
                value = value * 16 + d;
            }
            out += char(value);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}
