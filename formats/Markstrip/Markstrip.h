/* Markstrip: 8-bit text routines for the suite's book texts.
 *
 * Texts are NUL-terminated Windows-1252 strings. Routines with an output
 * buffer expect one of at least twice the input's length plus one byte; they
 * write their result there, ended by a NUL, and never write more than that.
 * Routines marked "in place" rewrite the text in its own buffer; the result is
 * never longer than the text. Routines named "...Pieces" give the result of
 * the routine of the same name without the output buffer: they hand it, NUL
 * excluded, to a writer the caller gives, a piece at a time and in order,
 * each piece with how many bytes at the text's start the routine has read and
 * will not read again (a count that never goes down). The caller may write over those bytes (so the result
 * can replace the text as it is made); the rest of the text must not change
 * while the routine runs.
 *
 * Book-text markup codes written or kept here:
 *   128/129 bold on/off, 130/131 italic on/off, 135/136 underline on/off,
 *   132 centre the line, 134 page break, " \n " a line end.
 *
 * Choices made for real HTML books:
 *
 * cStripHTML - a tag starts at "<" followed by a letter, "/", "!" or "?" and
 *   ends at the next ">"; a "<" followed by anything else ("a < b") is text,
 *   and a tag start with no ">" after it is left as it stands. Comments
 *   ("<!--" .. "-->") go whole. Tags that begin or end a block (p, div,
 *   h1-h6, li, dt, dd, tr, table, blockquote, pre, title, hr, ul, ol, dl,
 *   center, section, article and the other HTML block elements) end the
 *   paragraph with an empty line (two line feeds), once where several meet;
 *   "<br>" always ends the line the same way, so "<br><br>" leaves an empty
 *   line; the reformatter keeps both as line ends. Blanks in front of such an
 *   end and at the start of the line after it go. A table cell (td, th) is
 *   set off from the next by a blank. Every other tag simply goes. Line ends
 *   already in the text stay (the callers turn the source's own line ends
 *   into blanks first).
 *
 * cHtmlToChar - named entities: the HTML 4 Latin-1 set (&nbsp; .. &yuml;),
 *   &quot; &amp; &lt; &gt; &apos; (also &QUOT; &AMP; &LT; &GT; &NBSP;) and the
 *   Windows-1252 typographic names (&lsquo; &rsquo; &ldquo; &rdquo; &ndash;
 *   &mdash; &bull; &hellip; &trade; &OElig; &oelig; &Scaron; &scaron; &Yuml;
 *   &Zcaron; &zcaron; &lsaquo; &rsaquo; &permil; &tilde;), compared exactly.
 *   &nbsp; becomes a plain blank. Names whose Windows-1252 character is a
 *   book-text markup code become look-alikes instead (&euro; "EUR",
 *   &sbquo; ",", &bdquo; a double quote, &fnof; "f", &circ; "^", &dagger; and
 *   &Dagger; "+"), so an entity never switches styles on. Hexadecimal
 *   references (&#x..;) give what the same number written in decimal gives in
 *   the caller's own numeric pass: 1 to 255 the code page's byte (&#x80; to
 *   &#x88; are the book text's own codes, as &#128; to &#136; are); above
 *   that the fixed references of that pass (&#x201C; a straight double quote
 *   like &#8220;), else the Windows-1252 character of the code point with the
 *   same look-alikes (&#x20AC; "EUR"), a blank for the wide blanks, nothing
 *   for zero-width marks, "?" when nothing fits; decimal references are left
 *   for the caller's own numeric pass. Unknown names and
 *   anything without its ";" stay as they are. One pass: "&amp;lt;" gives
 *   "&lt;".
 *
 * cConvertKnownFormatting - tags, names compared without case, with or without
 *   attributes: <b> <strong> -> 128, </b> </strong> -> 129; <i> <em> <cite>
 *   <var> -> 130, their closing tags -> 131; <u> <ins> -> 135, </u> </ins> ->
 *   136. Headings are kept as tags (for the block break of cStripHTML) with
 *   codes beside them: <h1>..<h6> is followed by 132 128 and </h1>..</h6> is
 *   preceded by 129, a centred bold line of its own. A style switched on
 *   inside a block element (p, div, li, a heading, a table cell ...) is
 *   switched off where that element ends, also when the source never closes
 *   it; a new p, div, heading, list or table ends a p still open, as in a
 *   browser. <center>, and a p or div
 *   tag that asks for centred text (align=center, text-align:center), are
 *   followed by 132. "[pb]" in any case -> 134. Everything else, "<img" tags
 *   included, is copied.
 *
 * cRemoveExtraSpaces - a run of blanks becomes one blank, except blanks that
 *   touch a line feed or carriage return, which are kept as they are: the line
 *   end " \n " and runs of line ends keep their exact shape. Blanks at the very
 *   start and end of the text go.
 *
 * cWordCount - a word is a run of characters other than blanks, tabs, line
 *   ends, NUL and the style codes 128-132 and 134-136 that holds at least one
 *   letter or digit (ASCII or a Windows-1252 letter); a dash or an asterisk
 *   standing alone is no word.
 *
 * cShiftLeft, cShiftRight, cRotateThenSum - 32-bit integer helpers; counts
 *   outside 0..31 give 0.
 *
 * Text files: cStripHTMLFor and cHtmlToCharPiecesFor, with fileText
 *   nonzero, make a text file's text instead of book text, which has no
 *   style codes: the stripping takes the bytes 128 to 136 for characters like
 *   any other (a line holding nothing else is a line), and the entities and
 *   references of the characters the code page puts on those bytes become
 *   the bytes (&euro; and &#x20AC; 128, &dagger; 134) instead of look-alikes.
 *   With fileText 0 they are cStripHTMLFrom and cHtmlToCharPiecesOf.
 */
#ifndef MARKSTRIP_H
#define MARKSTRIP_H

#include <stdint.h>

#if defined(MARKSTRIP_BUILD)
#define MARKSTRIP_API __attribute__((visibility("default")))
#else
#define MARKSTRIP_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Receives length bytes of a result at piece; the text's first read bytes
 * are no longer read. */
typedef void (*MarkstripPieceWriter)(void* context, const char* piece, int32_t length, int32_t read);

/* In place: every HTML tag removed. Returns the new length. */
MARKSTRIP_API int32_t cStripHTML(char* text);
/* The same over the length bytes at text only, written over them without a
 * NUL behind: a stretch of a longer text, which (with afterParagraph) begins
 * at a place cStripHTMLCut gave. The text holds no comment. */
MARKSTRIP_API int32_t cStripHTMLFrom(char* text, int32_t length, int32_t afterParagraph);
/* cStripHTMLFrom, for a text file's text when fileText is nonzero. */
MARKSTRIP_API int32_t cStripHTMLFor(char* text, int32_t length, int32_t afterParagraph, int32_t fileText);
/* The first place at or after from (a byte count) of the length bytes at text
 * where a stretch for cStripHTMLFrom or cStripHTMLFor may begin, the tag in
 * front of it starting before before; or -1. */
MARKSTRIP_API int32_t cStripHTMLCut(const char* text, int32_t length, int32_t from, int32_t before);
/* Entities to characters into out. Returns the length written. */
MARKSTRIP_API int32_t cHtmlToChar(const char* text, char* out);
/* Formatting marks to book-text codes into out. Returns the length written. */
MARKSTRIP_API int32_t cConvertKnownFormatting(const char* text, char* out);
/* Superfluous blanks removed into out. Returns the length written. */
MARKSTRIP_API int32_t cRemoveExtraSpaces(const char* text, char* out);
/* The three above, their results handed to write. Return the length written. */
MARKSTRIP_API int32_t cHtmlToCharPieces(const char* text, MarkstripPieceWriter write, void* context);
MARKSTRIP_API int32_t cConvertKnownFormattingPieces(const char* text, MarkstripPieceWriter write, void* context);
MARKSTRIP_API int32_t cRemoveExtraSpacesPieces(const char* text, MarkstripPieceWriter write, void* context);
/* The first and the last over the length bytes at text, which hold no NUL: a
 * stretch of a longer text, read up to its end and no further. */
MARKSTRIP_API int32_t cHtmlToCharPiecesOf(const char* text, int32_t length, MarkstripPieceWriter write,
                                          void* context);
MARKSTRIP_API int32_t cRemoveExtraSpacesPiecesOf(const char* text, int32_t length, MarkstripPieceWriter write,
                                                 void* context);
/* cHtmlToCharPiecesOf, for a text file's text when fileText is nonzero. */
MARKSTRIP_API int32_t cHtmlToCharPiecesFor(const char* text, int32_t length, int32_t fileText,
                                           MarkstripPieceWriter write, void* context);
/* In place: every occurrence of code removed. Returns the new length. */
MARKSTRIP_API int32_t cRemoveChar(char* text, int32_t code);
/* In place: every occurrence of findCode becomes replaceCode. Returns the count replaced. */
MARKSTRIP_API int32_t cReplace(char* text, int32_t findCode, int32_t replaceCode);
/* The number of words. */
MARKSTRIP_API int32_t cWordCount(const char* text);
/* The same over the length bytes at text, a NUL byte taken for no byte at
 * all (the text without its NUL bytes). */
MARKSTRIP_API int32_t cWordCountOf(const char* text, int32_t length);
MARKSTRIP_API int32_t cShiftLeft(int32_t value, int32_t count);
MARKSTRIP_API int32_t cShiftRight(int32_t value, int32_t count);
/* (high << count) + low. */
MARKSTRIP_API int32_t cRotateThenSum(int32_t high, int32_t low, int32_t count);

#ifdef __cplusplus
}
#endif

#endif
