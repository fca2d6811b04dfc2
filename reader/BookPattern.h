#pragma once
// The reader's book extensions as one pattern text. Every test against it is a
// substring test: an extension is accepted when it occurs anywhere in the text.
#include <string>

namespace reader {

inline constexpr const char* kBookPattern =
    "*.TXT;*.BRN;*.BFL;*.HTM;*.HTML;*.RTF;*.TEXT;*.QRTXT;*.QRHTM;*.QRRTF;*.PDB;*.PRC;*.ZIP;*.QRZIP;"
    "*.QRRAR;*.RAR";

// True when the upper-cased extension occurs in the pattern (an empty one always does).
bool InBookPattern(const std::string& upperExtension);

} // namespace reader
