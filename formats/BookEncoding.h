#pragma once
// Book text is Windows-1252, and nine of its bytes are style codes. A book
// file's text becomes book text here:
// - A file saved as UTF-16 with its byte order mark (FF FE little-endian,
//   FE FF big-endian) is decoded as UTF-16; a surrogate without its partner
//   and an odd last byte become "?".
// - A file saved as UTF-8 (a byte order mark, an HTML or XML declaration of
//   UTF-8, or more valid UTF-8 sequences than bytes that are no UTF-8) is
//   decoded as UTF-8; a stray byte that is no UTF-8 is taken as the code
//   page's character. Letters followed by combining marks are composed first
//   (NFC), so "e" and a combining acute give the code page's letter.
// - Any other file is taken byte for byte as Windows-1252. Its bytes 128 to
//   136 (the ellipsis 133 aside) are the suite's style codes only where they
//   pair up as the formatting pass expects: bold on and off (128, 129) when
//   both occur, italic (130, 131) and underline (135, 136) likewise, and the
//   centre and page-break codes (132, 134) when one of those pairs does.
//   Otherwise they are the characters the code page gives them.
// - A character that comes from outside as a real character never becomes a
//   style code: it is its code-page byte where that byte is no style code,
//   else a look-alike ("EUR" for the euro sign, "+" for the daggers, a double
//   quote for the low double quote); a letter the code page lacks becomes its
//   base letter, anything else "?".
#include <QString>

#include <string>
#include <string_view>

namespace bookencoding {

// True when the bytes of a book file are UTF-8 by one of the signs above.
bool IsUtf8Book(std::string_view bytes);
// True when they are UTF-16 with a byte order mark.
bool IsUtf16Book(std::string_view bytes);

// The file's bytes as book text.
std::string ToBookText(std::string bytes);
// The file's bytes as plain Windows-1252 text, for a text file that is no
// book (the folder converter's): decoded as ToBookText decodes them, but a
// character the code page holds is always its byte, also where book text
// would take a look-alike ("\x80" for the euro sign, not "EUR"), and a
// code-page file's bytes stay as they are.
std::string ToCodePageText(std::string bytes);

// What the bytes above ASCII of a text say, read from its start: how many
// begin a valid UTF-8 sequence (read whole) and how many are no UTF-8 (each
// alone; the reading goes on at the next byte), and which of the style-code
// bytes 128 to 136 the text holds (has[b - 128]).
struct HighBytes {
    size_t valid = 0;
    size_t stray = 0;
    bool has[9] = {};
};
HighBytes ScanHighBytes(std::string_view bytes);

// Text from outside in Unicode (an RTF document) as book text, composed and
// mapped a piece of about pieceChars characters at a time (each piece ends
// before an ASCII character, with which nothing before it composes), which
// gives what composing the whole text at once gives without a second copy.
inline constexpr qsizetype kUnicodePiece = 64 * 1024;
std::string FromUnicode(const QString& text, qsizetype pieceChars = kUnicodePiece);
// The same as plain Windows-1252 text: a character the code page holds is
// its byte, as in ToCodePageText.
std::string CodePageFromUnicode(const QString& text, qsizetype pieceChars = kUnicodePiece);

} // namespace bookencoding
