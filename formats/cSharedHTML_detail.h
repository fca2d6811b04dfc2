#pragma once
// Small helpers shared by the sources of cSharedHTML.
#include <string>
#include <string_view>

namespace htmldetail {

// The runtime's reading of a text as a number: leading blanks skipped, an
// optional sign, digits with blanks inside skipped, an optional "." and
// fraction and exponent; no leading digit gives 0.
double ValOf(std::string_view text);

// True when the text is empty or holds only blanks.
bool IsBlank(std::string_view text);

} // namespace htmldetail
