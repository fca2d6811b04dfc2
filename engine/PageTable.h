#pragma once
// The result of one pagination: where every page starts in the book text
// (1-based character positions) and which styles are open there. Arrays are
// indexed from 1; index 0 is unused.
#include <cstdint>
#include <vector>

#include "platform/RtError.h"

struct PageTable {
    std::vector<int32_t> PageIndex;
    std::vector<uint8_t> BoldIndex;
    std::vector<uint8_t> ItalicIndex;
    std::vector<uint8_t> UnderlineIndex;
    // In: the number of the first text page (1, or 2 when page 1 holds a
    // cover). Out: the page count.
    int32_t Numberpages = 1;

    // The highest index the arrays hold.
    int32_t UBound() const { return PageIndex.empty() ? 0 : static_cast<int32_t>(PageIndex.size()) - 1; }
    // Where page starts; a subscript error for a page outside 1 to UBound().
    int32_t StartOf(int32_t page) const
    {
        if (page < 1 || page > UBound())
            rt::Raise(rt::errSubscript);
        return PageIndex[static_cast<size_t>(page)];
    }
    // Indexes 1 to upper, all starts 0 and all flags false.
    void Reallocate(int32_t upper)
    {
        const size_t n = static_cast<size_t>(upper) + 1;
        PageIndex.assign(n, 0);
        BoldIndex.assign(n, 0);
        ItalicIndex.assign(n, 0);
        UnderlineIndex.assign(n, 0);
    }
    // Indexes 1 to upper, keeping the entries.
    void Grow(int32_t upper)
    {
        const size_t n = static_cast<size_t>(upper) + 1;
        PageIndex.resize(n, 0);
        BoldIndex.resize(n, 0);
        ItalicIndex.resize(n, 0);
        UnderlineIndex.resize(n, 0);
    }
};
