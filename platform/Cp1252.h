#pragma once
// Text inside the suite is 8-bit Windows-1252 in std::string. These are the
// only conversions to and from the outside world's encodings.
#include <optional>
#include <string>
#include <string_view>

class QString;

namespace cp1252 {

// The Unicode code point of one Windows-1252 byte. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value, as the system's own conversion does.
char32_t ToUnicode(unsigned char byte);
// The byte for a code point, or nothing when the code page cannot hold it.
std::optional<unsigned char> FromUnicode(char32_t codePoint);

QString ToQString(std::string_view text);
// Characters the code page lacks become '?'.
std::string FromQString(const QString& text);

std::string ToUtf8(std::string_view text);
// Characters the code page lacks become '?'.
std::string FromUtf8(std::string_view utf8);
// A name the archive stores in UTF-8, spelt in the code page so that two
// names stay two: each character the code page lacks is written as "{U+",
// its code point in four to six upper-case hex digits, and "}" (книга.txt
// becomes "{U+043A}{U+043D}{U+0438}{U+0433}{U+0430}.txt"), a form without
// commas or separators that reads back to the name (NameFromSpelling). A "{"
// of the name's own that begins such a form is written "{U+007B}", so a name
// that holds the text "{U+043A}" is never spelt as one that holds the letter.
std::string SpeltName(std::string_view utf8);
// A name the code page holds (as an archive stores a name of ASCII or of
// code-page bytes) spelt as SpeltName spells it: its own "{" that begins a
// spelling written "{U+007B}", the rest as it is.
std::string SpeltCodePage(std::string_view name);
// The name a spelling of SpeltName or SpeltCodePage stands for, as UTF-8; a
// text that is no such form reads as its own characters.
std::string NameFromSpelling(std::string_view spelt);
// Nothing when a character cannot be held by the code page, or the input is not UTF-8.
std::optional<std::string> FromUtf8Exact(std::string_view utf8);
// True when every byte sequence is valid UTF-8 and at least one byte is above 127.
bool LooksLikeUtf8(std::string_view bytes);

// Letter case of the code page: ASCII and the accented letters.
char ToUpper(char c);
char ToLower(char c);
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// 1-based position of needle in haystack at or after start, ignoring case; 0 when absent.
size_t FindNoCase(std::string_view haystack, std::string_view needle, size_t start = 1);
// 1-based position of the last match of needle that begins at or before start,
// ignoring case; 0 when there is none.
size_t FindLastNoCase(std::string_view haystack, std::string_view needle, size_t start);

} // namespace cp1252
