#pragma once
// The book text: one string of Windows-1252 bytes per open book, with its
// formatting carried inline as reserved byte values and bracketed tags.
// There is no escape: a reserved byte is markup wherever it stands.
#include <string_view>

namespace booktext {

constexpr char kLineFeed = '\n';      // ends a line; always written as the break token
constexpr char kBoldOn = '\x80';      // 128
constexpr char kBoldOff = '\x81';     // 129
constexpr char kItalicOn = '\x82';    // 130
constexpr char kItalicOff = '\x83';   // 131
constexpr char kCentre = '\x84';      // 132: centre the line that holds it
constexpr char kEllipsis = '\x85';    // 133
constexpr char kPageBreak = '\x86';   // 134: the page ends after the line that holds it
constexpr char kUnderlineOn = '\x87'; // 135
constexpr char kUnderlineOff = '\x88';// 136
constexpr char kOpenQuote = '\x93';   // 147
constexpr char kCloseQuote = '\x94';  // 148
constexpr char kEmDash = '\x97';      // 151

// Blank, line feed, blank: the line feed stands as a word of its own.
constexpr std::string_view kBreakToken = " \n ";
// "[IMG=" n "]" names picture n (from 0) of the picture list.
constexpr std::string_view kPictureTag = "[IMG=";
// Markers that are measured like text but never drawn.
constexpr std::string_view kMarkerR = "[npn=r]";
constexpr std::string_view kMarkerN = "[npn=n]";
constexpr std::string_view kMarkerD = "[npn=d]";

// True for the bytes 128 to 136: the style and layout codes, and the
// ellipsis among them, which a line's text without codes leaves out too.
constexpr bool IsCode(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 128 && u <= 136;
}

// True for a character a page draws: anything but a blank, a line feed and
// the style and layout codes. The ellipsis is drawn as the font's glyph.
constexpr bool IsDrawn(char c)
{
    return c != ' ' && c != kLineFeed && (c == kEllipsis || !IsCode(c));
}

} // namespace booktext
