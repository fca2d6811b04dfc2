#pragma once
// The codec of compiled books (.brn and .bfl): the file is the encoded book
// text, byte for byte, with no header, length or terminator.
//
// Encoding, in order: tags to codes ("<B>" 128, "</B>" 129, "<I>" 130,
// "</I>" 131, "<U>" 135, "</U>" 136, "<C>" 132, "<P>" 134); CR LF to CR;
// 145/146 to "'", 147/148 to '"', 133 to "..."; then every byte that the word
// table uses as a code, and the escape byte itself, is escaped (see below);
// then the 48 word entries in table order; then the character shift.
// Decoding undoes the shift and the words (and the escapes), nothing more.
//
// The table and the shift are fixed here, once, for the writer and for every
// reader (the stub's included):
//  - Codes: 46 bytes of the upper half chosen from those that book text rarely
//    or never holds after the first encoding steps (133 and 145 to 148 can not
//    occur at all; no markup byte 128 to 132, 134 to 136, 151 or 200 is a
//    code), plus the printable '~' and '|', which entries 1 and 2 turn into
//    upper-half codes before entries 47 and 48 use them.
//  - Escape: kEscape (127) followed by one byte stands for that byte as it
//    is. Every byte of the prepared text that is a code or kEscape is written
//    that way, so any book text, whatever bytes it holds, comes back exactly.
//    No entry text holds a code or kEscape, and every escaped byte is outside
//    the ASCII range of the entry texts, so no entry ever matches across an
//    escape pair.
//  - Shift: kShiftOffset 7; counter starts at 2, moving up; it turns round when
//    it reaches 0 or 9. A character moved up gains counter + offset, one moved
//    down loses offset - counter; the first character moves up, directions
//    alternate, and all arithmetic is modulo 256 on both sides.
#include <array>
#include <string>

namespace modBookMakingSubs {

constexpr int kWordCount = 48;
constexpr unsigned char kEscape = 127;
constexpr int kShiftOffset = 7;
constexpr int kCounterStart = 2;
constexpr int kCounterLow = 0;
constexpr int kCounterHigh = 9;

// The module-wide word table, entries 1 to 48 at indices 0 to 47.
extern std::array<std::string, kWordCount> WordText;
extern std::array<short, kWordCount> WordCode;

// Fills the word table anew.
void SetupWords();
// Encodes book text in place into the text of a compiled book. Expects the
// word table to be filled (SetupWords). Failures are logged, never raised.
void FilterTextString(std::string& text);

// Turns encoded text back into prepared text in place: inverse shift, then the
// words from entry 48 down to entry 1, with the escapes taken literally. Any
// byte sequence decodes to some text. Fills the word table itself; raises on
// failure (the caller logs under its own names).
void DecodeText(std::string& text);

} // namespace modBookMakingSubs
