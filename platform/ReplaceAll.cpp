#include "platform/ReplaceAll.h"

#include "platform/Cp1252.h"

namespace rt {
namespace {

// True when no byte of the pattern has another letter case, so an exact
// search finds the same occurrences as a case-blind one.
bool Caseless(std::string_view s)
{
    for (char c : s)
        if (cp1252::ToUpper(c) != c || cp1252::ToLower(c) != c)
            return false;
    return true;
}

} // namespace

size_t ReplaceAll(std::string& text, std::string_view lookFor, std::string_view replacement, bool matchCase)
{
    if (lookFor.empty() || lookFor.size() > text.size())
        return 0;
    const bool exact = matchCase || Caseless(lookFor);
    std::string folded;
    std::string foldedLook;
    std::string_view hay = text;
    std::string_view needle = lookFor;
    if (!exact) {
        folded = cp1252::ToLower(text);
        foldedLook = cp1252::ToLower(lookFor);
        hay = folded;
        needle = foldedLook;
    }
    size_t at = hay.find(needle);
    if (at == std::string_view::npos)
        return 0;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    size_t count = 0;
    while (at != std::string_view::npos) {
        out.append(text, from, at - from);
        out.append(replacement);
        from = at + lookFor.size();
        ++count;
        at = hay.find(needle, from);
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
    return count;
}

} // namespace rt
