#include "platform/WorkAhead.h"

#include <string.h>

#include <algorithm>

namespace rt {

unsigned SpareProcessors()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 3 ? std::min(cores - 1, 7u) : 0u;
}

namespace {

// The first place of what in text, npos when none: the C library's search,
// which skips through a text far faster than a search that starts from
// every place of the pattern's first byte (a blank, say).
size_t Find(std::string_view text, std::string_view what)
{
    if (what.empty())
        return 0;
    const void* at = ::memmem(text.data(), text.size(), what.data(), what.size());
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

} // namespace

size_t FindInLongText(std::string_view text, std::string_view what, unsigned helpers)
{
    if (what.empty())
        return 0;
    return FirstInLongText(text, what.size(), [&](std::string_view piece) { return Find(piece, what); }, helpers);
}

size_t FirstInLongText(std::string_view text, size_t matchSize, const std::function<size_t(std::string_view)>& search,
                       unsigned helpers)
{
    // Pieces of this many places; each also reads the bytes a match starting
    // in it needs from the next.
    constexpr size_t kPiece = 2 * 1024 * 1024;
    if (helpers == 0 || text.size() <= 2 * kPiece)
        return search(text);
    const size_t reach = matchSize > 0 ? matchSize - 1 : 0;
    const size_t count = (text.size() + kPiece - 1) / kPiece;
    auto searchPiece = [&](size_t k) {
        const size_t from = k * kPiece;
        const size_t at = search(text.substr(from, kPiece + reach));
        return at == std::string_view::npos || at >= kPiece ? std::string_view::npos : from + at;
    };
    WorkAhead<size_t> ahead(count, helpers, 2 * static_cast<size_t>(helpers), [&](size_t k, size_t& found) {
        found = searchPiece(k);
        return true;
    });
    for (size_t k = 0; k < count; ++k) {
        const size_t* made = k > 0 ? ahead.Take(k) : nullptr;
        const size_t found = made ? *made : searchPiece(k);
        if (found != std::string_view::npos)
            return found;
        if (k > 0)
            ahead.Release(k);
    }
    return std::string_view::npos;
}

} // namespace rt
