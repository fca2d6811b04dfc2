#pragma once
// Trimming of blanks (the space character only; tabs and line ends stay), as
// the runtime's Trim and RTrim do it.
#include <string>
#include <string_view>

namespace rt {

// The text without blanks at either end.
inline std::string TrimBlanks(std::string_view s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// The text without blanks at its end.
inline std::string TrimBlanksRight(std::string_view s)
{
    const size_t last = s.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return {};
    return std::string(s.substr(0, last + 1));
}

} // namespace rt
