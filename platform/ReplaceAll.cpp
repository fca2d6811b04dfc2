#include "platform/ReplaceAll.h"

#include <cstring>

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

// True when two occurrences of the pattern can overlap (a proper end of it
// is also its start): a scan from the right could then find other
// occurrences than the scan from the left.
bool SelfOverlapping(std::string_view s)
{
    for (size_t k = 1; k < s.size(); ++k)
        if (s.substr(k) == s.substr(0, s.size() - k))
            return true;
    return false;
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
    char* const data = text.data();
    size_t count = 0;
    if (replacement.size() <= lookFor.size()) {
        // Over the text itself, from the left: what is written never
        // overtakes what is still to be searched.
        size_t written = at;
        size_t from = at;
        while (at != std::string_view::npos) {
            std::memmove(data + written, data + from, at - from);
            written += at - from;
            std::memcpy(data + written, replacement.data(), replacement.size());
            written += replacement.size();
            from = at + lookFor.size();
            ++count;
            at = next(from);
        }
        std::memmove(data + written, data + from, text.size() - from);
        text.resize(written + text.size() - from);
        return count;
    }
    if (exact && !SelfOverlapping(lookFor)) {
        // Longer: counted, the text made its new length, and filled from the
        // right, where the old text is moved away before it is written over.
        for (size_t k = at; k != std::string_view::npos; k = next(k + lookFor.size()))
            ++count;
        const size_t oldSize = text.size();
        text.resize(oldSize + count * (replacement.size() - lookFor.size()));
        char* const d = text.data();
        const std::string_view old(d, oldSize);
        size_t read = oldSize;       // the old text before it is still to be moved
        size_t write = text.size(); // the new text from it on is made
        for (size_t k = old.rfind(lookFor, oldSize - lookFor.size()); k != std::string_view::npos;
             k = k >= lookFor.size() ? old.rfind(lookFor, k - lookFor.size()) : std::string_view::npos) {
            const size_t tail = read - (k + lookFor.size());
            write -= tail;
            std::memmove(d + write, d + k + lookFor.size(), tail);
            write -= replacement.size();
            std::memcpy(d + write, replacement.data(), replacement.size());
            read = k;
        }
        return count;
    }
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    size_t from = 0;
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
