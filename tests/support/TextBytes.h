#pragma once
#include <string>
#include <string_view>

// Each UTF-16 unit as two bytes, in the chosen order, after the byte order mark.
std::string Utf16Bytes(std::u16string_view units, bool bigEndian);

// An RTF document of at least minBytes: paragraphs of plain words, code page
// bytes, marks that compose with the letter before them, a pair of
// surrogates, bold groups, tabs, line breaks and footnotes.
std::string LongRtfDocument(size_t minBytes);
