#pragma once
// The code page's characters on the book text's style-code bytes, through
// the HTML service's plain-text conversion unchanged.
//
// Book text keeps the bytes 128 to 136 (the ellipsis 133 aside) for its
// style codes, and the HTML service is book text's: its tag stripping takes
// those bytes for codes (a line holding nothing else is no line to it), and
// its entity conversion writes look-alikes for the characters the code page
// puts there ("EUR" for &euro; or &#8364;, "+" for &dagger;, a double quote
// for &bdquo;). A text file is no book text: it holds the euro sign, the low
// quotes, the f with hook, the daggers and the modifier circumflex as
// themselves. So before the conversion each such byte, and each reference
// to such a character, is escaped into what the conversion takes as plain
// text and passes on whole, and after it the escapes become the bytes again.
//
// Escapes begin with the byte 0x8D, which the code page leaves undefined:
// - each of those bytes, and 0x8D itself, becomes 0x8D and a small letter
//   ('a' + byte - 128);
// - a reference to such a character (the names euro, sbquo, fnof, bdquo,
//   dagger, Dagger and circ; "&#" digits ";" and "&#x" hex digits ";" whose
//   number is the character or its byte, or the byte 0x8D) gets 0x8D and a
//   capital letter ('A' + byte - 128) in front, or 0x8D and "*" when its
//   number is the byte itself. The conversion decodes the reference in its place as before,
//   into the look-alike that then becomes the byte, or into the byte. The
//   escape is text to the conversion, so a line holding such a character
//   alone stays a line; a reference that the conversion swallows (into an
//   earlier "&#" without its ";") takes its escape with it.
#include <string>

namespace recaster::reserved {

// Escapes an HTML text (a text with no tags is HTML without tags) for the
// conversion; nothing changes in a text that holds none of those bytes and
// no "&".
void Escape(std::string& html);
// The bytes back from the escapes in the converted text.
void Unescape(std::string& text);

} // namespace recaster::reserved
