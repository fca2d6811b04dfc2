#pragma once
// The pages shown at once, as the page mode and the current page make them.
// One-page mode shows the current page, two-page mode a spread: the current
// page on the right and the page before it on the left. A pagination, a turn
// and Go to show spreads that begin on odd pages (with a cover, page 1 is the
// cover page and the text begins on the right); a search may stop on an odd
// page, which then shows on the right. Pages are not kept within the book
// here: a last spread with a left page only has the page past the end on its
// right.
#include <cstddef>
#include <cstdint>

class Spread {
public:
    // One-page mode: the page in box 0. Two-page mode: the right-hand page.
    Spread(bool singlePage, int32_t currentPage) : singlePage_(singlePage), currentPage_(currentPage) {}

    // How many pages are shown at once: one in one-page mode, else two.
    size_t ShownSides() const;
    // The page on side (0 left, 1 right) of the page or spread whose current
    // page is current.
    int32_t SpreadPage(int32_t current, int side) const;
    // The first page shown: the current page, or the left page of its spread.
    int32_t FirstShownPage() const { return SpreadPage(currentPage_, 0); }
    // The page shown in page box box (0 left, 1 right): the left box of a
    // spread shows the first page shown, any other box the current page.
    int32_t PageInBox(int box) const;
    // The page on side of the page or spread spreads away from the one shown
    // (-1 the one before, 1 the one after): what the lower and the higher
    // cache boxes hold.
    int32_t PageBeside(int spreads, int side) const;
    // The first page of the page or spread that holds page, as a pagination
    // shows it: page, or in two-page mode the odd page of its pair.
    int32_t SpreadStart(int32_t page) const;
    // The current page that shows the page or spread beginning with first:
    // first, or in two-page mode the page after it.
    int32_t CurrentPageFrom(int32_t first) const;

    // The odd page of the pair page belongs to (1 and 2, 3 and 4, ...): where a
    // spread begins.
    static int32_t OddPageOfPair(int32_t page) { return page % 2 == 0 ? page - 1 : page; }

private:
    bool singlePage_;
    int32_t currentPage_;
};
