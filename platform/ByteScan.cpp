/*
 * Finds NUL bytes through the long-text search, and erases them only after that search finds one.
 */
#include "platform/ByteScan.h"

#include <string_view>

#include "platform/LongTextSearch.h"

namespace rt {

bool HoldsNul(std::string_view text) { return FindInLongText(text, std::string_view("\0", 1)) != std::string::npos; }

void EraseNul(std::string& text)
{
    if (HoldsNul(text))
        std::erase(text, '\0');
}

} // namespace rt
