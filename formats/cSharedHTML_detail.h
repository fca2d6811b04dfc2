#pragma once
// Small helpers shared by the sources of cSharedHTML.
#include <string>
#include <string_view>

#include "formats/InPlacePieces.h"
#include "formats/Markstrip/CodePoints.h"

namespace htmldetail {

// The runtime's reading of a text as a number: leading blanks skipped, an
// optional sign, digits with blanks inside skipped, an optional "." and
// fraction and exponent; no leading digit gives 0.
double ValOf(std::string_view text);

// True when the text is empty or holds only blanks.
bool IsBlank(std::string_view text);

// cSharedHTML::CollapseSourceLines, its result written over the text in
// pieces of about pieceBytes (small pieces let a test cut anywhere), a text
// without preformatted blocks in that many segments in parallel (0: as
// many as its length calls for), of the text behind its first dropFront
// bytes (which go).
void CollapseSourceLines(std::string& LoadedString, size_t pieceBytes = InPlaceWriter::kPieceBytes,
                         size_t segments = 0, size_t dropFront = 0);
// Puts a line end in front of every "[pb]" (in any case), which it writes in
// lower case, over the text in the same way.
void PageBreaksOnNewLines(std::string& text, size_t pieceBytes = InPlaceWriter::kPieceBytes);
// cSharedHTML::HTMLConstToChar unguarded, written over the text in the same
// way, for the target.
void ReferencesToChar(std::string& text, size_t pieceBytes = InPlaceWriter::kPieceBytes,
                      codepoints::TextTarget target = codepoints::TextTarget::BookText);

} // namespace htmldetail
