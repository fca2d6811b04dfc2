#include "platform/ByteScan.h"

#include <string_view>

#include "platform/WorkAhead.h"

namespace rt {

void EraseNul(std::string& text)
{
    if (FindInLongText(text, std::string_view("\0", 1)) != std::string::npos)
        std::erase(text, '\0');
}

} // namespace rt
