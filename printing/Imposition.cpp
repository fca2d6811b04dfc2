/*
 * Turns a page range into placements in printing order for three layouts, and numbers each one for
 * the footer and the progress count. PlanNormal alternates front and back itself. PlanTwoUp and
 * PlanBooklet pass every placement through one Halves, which carries the left or right half and
 * the front or back state across the whole plan. PlanBooklet first pads its range and reorders it
 * with ShuffleIntoBooklet, so Halves gets the pages in sheet order.
 */
#include "printing/Imposition.h"

#include <cmath>

namespace imposition {

bool Numbered(int32_t page, double numberFrom) { return !(numberFrom > page); }

int32_t FooterNumber(int32_t page, double numberFrom)
{
    // The first numbered page shows 1: page 7 with numberFrom 3 shows 5. A fractional numberFrom
    // rounds half to even, so page 5 with 2.5 shows 4.
    return static_cast<int32_t>(std::nearbyint(page - numberFrom + 1));
}

namespace {

void Number(Placement& at, double numberFrom, int32_t status)
{
    at.numbered = Numbered(at.page, numberFrom);
    at.footer = at.numbered ? FooterNumber(at.page, numberFrom) : 0;
    at.status = status;
}

} // namespace

Plan PlanNormal(int32_t first, int32_t last, int32_t count, bool duplex, double frontX, double backX,
                double topY, double numberFrom)
{
    // Only the upper end is clamped, so a first page of 0 or below stays outside 1..count.
    if (first > count)
        first = count;
    if (last > count)
        last = count;
    Plan plan;
    bool frontNext = true;
    bool numberFront = true;
    for (int32_t p = first, i = 1; p <= last; ++p, ++i) {
        Placement at;
        at.page = p;
        if (duplex) {
            at.x = frontNext ? frontX : backX;
            frontNext = !frontNext;
        } else {
            at.x = frontX;
        }
        at.y = topY;
        Number(at, numberFrom, i);
        // This flips with every page, even single-sided, where every page stands at frontX.
        at.numberFront = numberFront;
        numberFront = !numberFront;
        at.endsSide = true;
        plan.push_back(at);
    }
    return plan;
}

namespace {

// Places one page in the next half: the left half first, then the right
// half, front and back alternating after each right half.
struct Halves {
    const Positions& at;
    bool rightHalf = false;
    bool front = true;

    // Four calls place front-left, front-right, back-left and back-right, then start again at
    // front-left.
    void Place(Placement& p)
    {
        if (rightHalf) {
            p.half = 1;
            p.x = front ? at.frontRightX : at.backRightX;
            p.y = front ? at.frontTopY : at.backTopY;
            front = !front;
            rightHalf = false;
            p.endsSide = true;
        } else {
            p.half = 0;
            p.x = front ? at.frontLeftX : at.backLeftX;
            p.y = front ? at.frontTopY : at.backTopY;
            rightHalf = true;
        }
    }
};

} // namespace

Plan PlanTwoUp(int32_t first, int32_t last, int32_t count, const Positions& at, double numberFrom)
{
    if (first > count)
        first = count;
    if (last > count)
        last = count;
    Plan plan;
    Halves halves{at};
    bool numberFront = true;
    for (int32_t p = first, i = 1; p <= last; ++p, ++i) {
        // The two copies take consecutive halves, so page p fills both front halves, page p+1 both
        // back halves, and both copies share status i.
        for (int copy = 0; copy < 2; ++copy) {
            Placement placed;
            placed.page = p;
            halves.Place(placed);
            Number(placed, numberFrom, i);
            placed.numberFront = numberFront;
            plan.push_back(placed);
        }
        numberFront = !numberFront;
    }
    return plan;
}

Plan PlanBooklet(int32_t first, int32_t last, int32_t count, bool duplex, const Positions& at,
                 double numberFrom)
{
    // This one clamps to at least page 1 as well.
    auto clamp = [count](int32_t& page) {
        if (page > count)
            page = count;
        if (page <= 0)
            page = 1;
    };
    clamp(first);
    clamp(last);
    int32_t n = last - first + 1;
    Plan plan;
    // A reversed range after clamping, such as first 5 and last 3, gives n of -1 and an empty
    // plan.
    if (n <= 0)
        return plan;
    // The padding runs past last: first 1 and last 5 give n 8 and pages 1 to 8.
    if (n % 4 != 0)
        n += 4 - n % 4;
    std::vector<int32_t> list(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        list[static_cast<size_t>(i)] = first + i;
    ShuffleIntoBooklet(list, n, duplex);

    // Single-sided, the back halves reuse the front x positions, but backTopY is kept.
    Positions used = at;
    if (!duplex) {
        used.backLeftX = at.frontLeftX;
        used.backRightX = at.frontRightX;
    }
    Halves halves{used};
    bool numberFront = true;
    for (int32_t i = 1; i <= n; ++i) {
        Placement placed;
        placed.page = list[static_cast<size_t>(i - 1)];
        halves.Place(placed);
        Number(placed, numberFrom, i);
        placed.numberFront = numberFront;
        // This flips per sheet side, after each right half, not per page.
        if (placed.endsSide)
            numberFront = !numberFront;
        plan.push_back(placed);
    }
    return plan;
}

void ShuffleIntoBooklet(std::vector<int32_t>& list, int32_t n, bool duplex)
{
    if (n % 4 != 0)
        n += 4 - n % 4;
    if (n <= 0)
        return;
    // A short list is padded with 0, a page outside any book.
    if (static_cast<int32_t>(list.size()) < n)
        list.resize(static_cast<size_t>(n), 0);
    std::vector<int32_t> order(static_cast<size_t>(n));
    int32_t low = 1;
    int32_t high = n / 2 + 1;
    if (!duplex) {
        for (int32_t a = 1; a <= n; ++a)
            order[static_cast<size_t>(a - 1)] = (a % 2 == 1) ? low++ : high++;
    } else {
        // Each group of four positions takes high, low, low, high.
        for (int32_t a = 1; a <= n; ++a) {
            const int k = (a - 1) % 4;
            // For n 8, duplex gives the order 5, 1, 2, 6, 7, 3, 4, 8, so the first front holds 5
            // and 1 and its back holds 2 and 6. Single-sided gives 1, 5, 2, 6, 3, 7, 4, 8.
            order[static_cast<size_t>(a - 1)] = (k == 0 || k == 3) ? high++ : low++;
        }
    }
    // The copy is needed because list is overwritten while order still indexes the old entries.
    std::vector<int32_t> old(list.begin(), list.begin() + n);
    for (int32_t a = 1; a <= n; ++a)
        list[static_cast<size_t>(a - 1)] = old[static_cast<size_t>(order[static_cast<size_t>(a - 1)] - 1)];
}

} // namespace imposition
