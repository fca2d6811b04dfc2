#pragma once
// The book inside an e-book program: the stub program's own bytes, then the
// header marker, the header (empty), the book marker and the compiled book to
// the end of the file, with nothing between the parts.
//
// The markers exist in the code only as 16-bit text and are turned into 8-bit
// text at run time, so that the first markers found in a program file are the
// appended ones, never the program's own.
#include <string>

namespace EmbeddedBook {

std::string HeaderMarker();
std::string BookMarker();

// Splits an e-book program's bytes: the header and the compiled book. False
// when the program holds no header marker, or no book marker behind it.
bool Find(const std::string& program, std::string& header, std::string& compiled);

// Find on the bytes of a program file; false also when it cannot be read.
bool ReadFromProgram(const std::string& programPath, std::string& header, std::string& compiled);

// The e-book program the builder writes, NewBook, and the one the stub shows
// in developer mode: in the program folder beside the stub, or in the data
// folder where the program folder cannot be written (tried, not guessed).
std::string NewBookFile();

} // namespace EmbeddedBook
