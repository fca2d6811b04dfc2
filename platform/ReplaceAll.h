#pragma once
// The one replace-all of the suite: scans the text once from the left; each
// occurrence is replaced and the search goes on behind the inserted text,
// which is never examined again. An empty pattern changes nothing.
#include <string>
#include <string_view>

namespace rt {

// matchCase false ignores letter case (ASCII and the Windows-1252 letters).
// Returns the number of replacements made.
size_t ReplaceAll(std::string& text, std::string_view lookFor, std::string_view replacement, bool matchCase);

} // namespace rt
