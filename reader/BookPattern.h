#pragma once
// The reader's book extensions as one pattern text, the book pattern of the
// extension table. Every test against it is a substring test: an extension is
// accepted when it occurs anywhere in the text.
#include <string>

#include "formats/BookExtensions.h"

namespace reader {

inline const std::string& kBookPattern = bookloaders::BookPattern();

// True when the upper-cased extension occurs in the pattern (an empty one always does).
bool InBookPattern(const std::string& upperExtension);

} // namespace reader
