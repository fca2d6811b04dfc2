#pragma once
// What a character that comes from outside (a Unicode code point of a UTF-8
// file, an RTF \u, a character reference) becomes in book text. Book text is
// Windows-1252, but nine of its bytes (128 to 136, the ellipsis 133 aside) are
// style codes: a character whose code-page byte is one of them is written as a
// look-alike instead, so it can never switch a style on. A text file's text
// has no style codes and holds those characters as their bytes. Header only:
// the text library includes it as well as the loaders, and stays a library
// that links nothing of ours.
#include <cstring>

namespace codepoints {

// What a conversion writes: the reader's book text, or a text file's text.
enum class TextTarget { BookText, FileText };

// Windows-1252 bytes 128..159 as code points (0 where the code page has none).
// The book text's style codes: the bytes 128 to 136, the ellipsis (133) aside.
inline constexpr bool IsStyleCode(unsigned char byte) { return byte >= 128 && byte <= 136 && byte != 133; }

inline constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The look-alike of a code-page byte that book text reserves for a style code;
// nullptr for every other byte.
inline const char* MarkupLookAlike(unsigned char byte)
{
    switch (byte) {
    case 128: return "EUR";  // euro sign
    case 130: return ",";    // single low quotation mark
    case 131: return "f";    // f with hook
    case 132: return "\"";   // double low quotation mark
    case 134: return "+";    // dagger
    case 135: return "+";    // double dagger
    case 136: return "^";    // modifier circumflex
    default: return nullptr;
    }
}

// Look-alikes for characters the code page lacks; nullptr when there is none.
// An empty text drops the character (zero-width marks, a lone combining mark).
inline const char* OtherLookAlike(char32_t cp)
{
    if (cp >= 0x0300 && cp <= 0x036F)
        return ""; // a combining mark that no letter of the code page takes
    if ((cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000)
        return " ";
    switch (cp) {
    case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF: return "";
    case 0x2010: case 0x2011: case 0x2012: case 0x2043: case 0x2212: return "-";
    case 0x2015: return "\x97";
    case 0x201B: case 0x2032: case 0x02BC: case 0x02B9: return "'";
    case 0x201F: case 0x2033: case 0x02BA: return "\"";
    case 0x2024: return ".";
    case 0x2044: case 0x2215: return "/";
    case 0x2116: return "No.";
    default: return nullptr;
    }
}

// The fixed numeric references of the entity conversion: the same character
// whether the reference is written in decimal or in hexadecimal.
inline const char* FixedReference(char32_t cp)
{
    switch (cp) {
    case 8230: return "...";
    case 8220: case 8221: case 8243: return "\"";
    case 8216: case 8217: case 8242: return "'";
    case 8211: case 8212: return "-";
    case 8226: return "\x95";
    default: return nullptr;
    }
}

// The code-page byte of a code point at or above 128, or 0 when it has none.
inline unsigned char CodePageByte(char32_t cp)
{
    if (cp >= 160 && cp <= 255)
        return static_cast<unsigned char>(cp);
    for (unsigned i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == cp)
            return static_cast<unsigned char>(128 + i);
    }
    return 0;
}

// Writes the book text of a code point at or above 128 into out (space for
// four characters and a NUL) and returns its length: the code-page byte, a
// look-alike where that byte is a style code or the code page lacks the
// character, "?" when nothing fits.
inline size_t BookText(char32_t cp, char* out)
{
    const char* text = nullptr;
    char one[2] = {0, 0};
    if (unsigned char byte = CodePageByte(cp)) {
        text = MarkupLookAlike(byte);
        if (!text) {
            one[0] = static_cast<char>(byte);
            text = one;
        }
    } else if (const char* alike = OtherLookAlike(cp)) {
        text = alike;
    } else {
        text = "?";
    }
    size_t n = std::strlen(text);
    std::memcpy(out, text, n + 1);
    return n;
}

// The same for the target: in a text file's text the code-page byte wherever
// the code page has the character, style-code bytes included.
inline size_t TextOf(char32_t cp, TextTarget target, char* out)
{
    if (target == TextTarget::FileText) {
        if (unsigned char byte = CodePageByte(cp)) {
            out[0] = static_cast<char>(byte);
            out[1] = 0;
            return 1;
        }
    }
    return BookText(cp, out);
}

} // namespace codepoints
