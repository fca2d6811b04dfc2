#pragma once
// The text library beside the programs (libMarkstrip.so in the program
// folder), opened at the first call and bound routine by routine. Each call
// raises 48 when the library cannot be loaded and 453 when it lacks the
// routine; the text wrappers of cSharedHTML log that and go on.
//
// A NUL byte is no character of a text here, and no end of it: the library
// reads its texts up to their first NUL, so it is handed them without their
// NUL bytes, and the results hold none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/Markstrip/CodePoints.h"

namespace markstrip {

// The file the programs look for in the program folder.
std::string LibraryFileName();
std::string LibraryPath();

// In place: every HTML tag removed. A long text is stripped in segments side
// by side: as many as its length calls for, or this many (1: whole).
void StripHTML(std::string& text);
void StripHTML(std::string& text, size_t segments);
// The same for the target: in a text file's text the bytes 128 to 136 are
// characters, no style codes.
void StripHTML(std::string& text, size_t segments, codepoints::TextTarget target);
// The routines that write into an output buffer: the buffer is twice the
// text's length, filled with blanks; the result is what the routine wrote
// there, up to its NUL.
std::string HtmlToChar(const std::string& text);
std::string ConvertKnownFormatting(const std::string& text);
std::string RemoveExtraSpaces(const std::string& text);
// The same three over the text itself: the result replaces it, written over
// it a piece at a time as it is made, so a large book is not held twice. A
// formatting result of nothing but blanks leaves the text as it was.
void HtmlToCharInPlace(std::string& text);
void ConvertKnownFormattingUnlessBlank(std::string& text);
void RemoveExtraSpacesInPlace(std::string& text);
// A long text's entities are turned or its blanks removed in segments side
// by side: as many as its length calls for, or this many (1: whole).
void HtmlToCharInPlace(std::string& text, size_t segments);
void RemoveExtraSpacesInPlace(std::string& text, size_t segments);
// The entities for the target: in a text file's text the characters on the
// bytes 128 to 136 are those bytes, no look-alikes.
void HtmlToCharInPlace(std::string& text, size_t segments, codepoints::TextTarget target);
// In place (the text's NUL bytes go as well).
void RemoveChar(std::string& text, unsigned char code);
void Replace(std::string& text, unsigned char findCode, unsigned char replaceCode);
// A long text is counted with the worker threads rt::WorkersFor gives, or
// with this many.
int32_t WordCount(const std::string& text);
int32_t WordCount(const std::string& text, unsigned workers);
int32_t ShiftLeft(int32_t value, int32_t count);
int32_t ShiftRight(int32_t value, int32_t count);
int32_t RotateThenSum(int32_t high, int32_t low, int32_t count);
// The same routines bound, for a loop that calls them per byte: it binds once
// and calls the pointer (valid until UnloadForTests). Binding raises as a call does.
using ShiftRoutine = int32_t (*)(int32_t value, int32_t count);
using SumRoutine = int32_t (*)(int32_t high, int32_t low, int32_t count);
ShiftRoutine BoundShiftLeft();
ShiftRoutine BoundShiftRight();
SumRoutine BoundRotateThenSum();

// Test seam: forget the loaded library, so the next call looks for it again
// (in the program folder of that moment).
void UnloadForTests();

} // namespace markstrip
