#pragma once
// The first match in a long text, searched in pieces, the later ones by
// worker threads.
#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/Processors.h"

namespace rt {

// The first place of what in text, as text.find(what) gives it (npos when
// there is none). A long text (kLongText) is searched in pieces, the later
// ones by worker threads, which stop once an earlier piece has it; a match
// close to the text's start is found before any worker starts.
size_t FindInLongText(std::string_view text, std::string_view what, unsigned workers = SpareProcessors());

// The same for any search: search(piece) gives the first place in the piece
// where a match of matchSize bytes starts, npos when none; it is given each
// piece with the matchSize - 1 bytes that follow it. It must not throw.
size_t FirstInLongText(std::string_view text, size_t matchSize, const std::function<size_t(std::string_view)>& search,
                       unsigned workers = SpareProcessors());

} // namespace rt
