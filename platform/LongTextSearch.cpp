#include "platform/LongTextSearch.h"

#include <string.h>

#include "platform/ParallelFor.h"
#include "platform/WorkAhead.h"

namespace rt {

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

// The first match in a long text searched in pieces, the later ones by
// worker threads, which stop once an earlier piece has it; each piece also
// reads the reach bytes a match starting in it needs from the next.
size_t FirstInPieces(std::string_view text, size_t reach, const std::function<size_t(std::string_view)>& search,
                     unsigned workers)
{
    constexpr size_t kPiece = 2 * 1024 * 1024;
    const size_t count = (text.size() + kPiece - 1) / kPiece;
    auto searchPiece = [&](size_t k) {
        const size_t from = k * kPiece;
        const size_t at = search(text.substr(from, kPiece + reach));
        return at == std::string_view::npos || at >= kPiece ? std::string_view::npos : from + at;
    };
    WorkAhead<size_t> ahead(count, workers, 2 * static_cast<size_t>(workers), [&](size_t k, size_t& found) {
        found = searchPiece(k);
        return true;
    });
    for (size_t k = 0; k < count; ++k) {
        const size_t* made = ahead.Take(k);
        const size_t found = made ? *made : searchPiece(k);
        if (found != std::string_view::npos)
            return found;
        ahead.Release(k);
    }
    return std::string_view::npos;
}

} // namespace

size_t FindInLongText(std::string_view text, std::string_view what, unsigned workers)
{
    if (what.empty())
        return 0;
    return FirstInLongText(text, what.size(), [&](std::string_view piece) { return Find(piece, what); }, workers);
}

size_t FirstInLongText(std::string_view text, size_t matchSize, const std::function<size_t(std::string_view)>& search,
                       unsigned workers)
{
    if (workers == 0 || text.size() < kLongText)
        return search(text);
    // A match close ahead is found without workers: a search for each match
    // after the last one, in a long text with many, costs only the way to it.
    constexpr size_t kNear = 256 * 1024;
    const size_t reach = matchSize > 0 ? matchSize - 1 : 0;
    if (const size_t near = search(text.substr(0, kNear + reach)); near != std::string_view::npos && near < kNear)
        return near;
    const size_t further = FirstInPieces(text.substr(kNear), reach, search, workers);
    return further == std::string_view::npos ? further : kNear + further;
}

} // namespace rt
