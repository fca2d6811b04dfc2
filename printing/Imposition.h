#pragma once
// Which book page goes where: for each layout a plan of placements in
// printing order, each with its sheet half, position, footer number and
// whether a new sheet side follows it. Pure code over numbers; the print jobs
// carry a plan out on the printer.
#include <cstdint>
#include <vector>

namespace imposition {

// The left edges and top lines of the text blocks, twips.
struct Positions {
    double frontLeftX = 0;
    double frontRightX = 0;
    double backLeftX = 0;
    double backRightX = 0;
    double frontTopY = 0;
    double backTopY = 0;
};

struct Placement {
    int32_t page = 0;          // book page; outside 1..count it prints blank
    int16_t half = 0;          // 0 left half (or the whole side), 1 right half
    double x = 0;
    double y = 0;
    bool numbered = false;     // carries a footer number
    int32_t footer = 0;        // the footer number
    bool numberFront = true;   // the footer number stands as on a front side
    int32_t status = 0;        // the count shown while printing
    bool endsSide = false;     // a new sheet side is asked for after it
};

using Plan = std::vector<Placement>;

// The footer number of page p with numbering starting at numberFrom (0 when
// the page carries none).
bool Numbered(int32_t page, double numberFrom);
int32_t FooterNumber(int32_t page, double numberFrom);

// One page a side, single-sided (every page at frontX) or duplex (front and
// back alternate, starting with the front). Pages beyond the book are clamped
// to its last page; a reversed range gives an empty plan.
Plan PlanNormal(int32_t first, int32_t last, int32_t count, bool duplex, double frontX, double backX,
                double topY, double numberFrom);
// Each page twice, next to each other on one side of the sheet, the next
// page on the back: duplex only.
Plan PlanTwoUp(int32_t first, int32_t last, int32_t count, const Positions& at, double numberFrom);
// Two different pages a side in cut-and-stack order; the range is filled up
// to a multiple of 4 with the following page numbers. A reversed range gives
// an empty plan.
Plan PlanBooklet(int32_t first, int32_t last, int32_t count, bool duplex, const Positions& at,
                 double numberFrom);

// Rewrites list (n entries) into sheet order: single-sided 1, n/2+1, 2, n/2+2,
// ...; duplex per sheet s n/2+2s-1, 2s-1, 2s, n/2+2s.
void ShuffleIntoBooklet(std::vector<int32_t>& list, int32_t n, bool duplex);

} // namespace imposition
