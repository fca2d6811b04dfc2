/*
 * Derives every shown page from the current page by offsets of ShownSides. In two-page mode with
 * current page 6, side 0 is 5, PageBeside(1, 0) is 7, and SpreadStart(6) is 5, whose
 * CurrentPageFrom is 6.
 */
#include "engine/Spread.h"

size_t Spread::ShownSides() const { return singlePage_ ? 1 : 2; }

int32_t Spread::SpreadPage(int32_t current, int side) const
{
    return current - static_cast<int32_t>(ShownSides()) + 1 + side;
}

int32_t Spread::PageInBox(int box) const { return box == 0 ? FirstShownPage() : currentPage_; }

int32_t Spread::PageBeside(int spreads, int side) const
{
    return SpreadPage(currentPage_ + spreads * static_cast<int32_t>(ShownSides()), side);
}

int32_t Spread::SpreadStart(int32_t page) const { return ShownSides() == 1 ? page : OddPageOfPair(page); }

int32_t Spread::CurrentPageFrom(int32_t first) const { return first + static_cast<int32_t>(ShownSides()) - 1; }
