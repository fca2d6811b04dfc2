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
    // The next occurrence at or behind from (0-based), or npos. A case-blind
    // search compares byte by byte through the fold table: the text is not
    // lowered again for every pattern.
    const bool exact = matchCase || Caseless(lookFor);
    auto next = [&](size_t from) -> size_t {
        if (exact)
            return std::string_view(text).find(lookFor, from);
        const size_t at = cp1252::FindNoCase(text, lookFor, from + 1);
        return at == 0 ? std::string_view::npos : at - 1;
    };
    size_t at = next(0);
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
        at = next(from);
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
    return count;
}

} // namespace rt
