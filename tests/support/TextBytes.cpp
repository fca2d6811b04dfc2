/*
 * Builds byte strings for the text-reading tests: UTF-16 text behind its byte order mark, and an
 * RTF document grown from fixed fragments until it is long enough.
 */
#include "support/TextBytes.h"

#include <iterator>

std::string Utf16Bytes(std::u16string_view units, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : units) {
        // Each unit splits into its high and low byte: u'A' (0x0041) gives 00 41 big-endian and 41
        // 00 little-endian.
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::string LongRtfDocument(size_t minBytes)
{
    const char* parts[] = {"Plain words ", "caf\\'e9 ", "e\\u769? ", "\\u8212?", "\\par\r\n", "{\\b bold} \t ",
                           "\\u-10179?\\u-8704?", "{\\footnote a note}", "\\'93q\\'94 ", "  \\line "};
    std::string document = "{\\rtf1\\ansi ";
    for (size_t i = 0; document.size() < minBytes; i = (i * 7 + 3) % std::size(parts))
        document += parts[i];
    return document + "}";
}

