// Which page goes on which side and half of which sheet, as tables.
#include <gtest/gtest.h>

#include <string>

#include "printing/Imposition.h"

using namespace imposition;

namespace {

const Positions kAt{100, 200, 300, 400, 10, 20};

// The plan as "page@x,y[#footer]" per placement, "|" after every sheet side.
std::string Show(const Plan& plan)
{
    std::string s;
    for (const Placement& p : plan) {
        s += std::to_string(p.page) + "@" + std::to_string(static_cast<int>(p.x)) + "," +
             std::to_string(static_cast<int>(p.y));
        if (p.numbered)
            s += "#" + std::to_string(p.footer) + (p.numberFront ? "f" : "b");
        s += p.endsSide ? "|" : " ";
    }
    return s;
}

std::vector<int32_t> Shuffled(int32_t n, bool duplex)
{
    std::vector<int32_t> list;
    for (int32_t i = 1; i <= n; ++i)
        list.push_back(i);
    ShuffleIntoBooklet(list, n, duplex);
    return list;
}

} // namespace

TEST(Imposition, OnePageASide)
{
    struct Case {
        int32_t first, last;
        bool duplex;
        double numberFrom;
        const char* plan;
    };
    const Case cases[] = {
        {1, 3, false, 1, "1@5,7#1f|2@5,7#2b|3@5,7#3f|"},
        {1, 3, true, 1, "1@5,7#1f|2@9,7#2b|3@5,7#3f|"},
        // Pages before the numbering start carry no number.
        {1, 4, false, 3, "1@5,7|2@5,7|3@5,7#1f|4@5,7#2b|"},
        // A last page beyond the book is its last page.
        {4, 9, false, 1, "4@5,7#4f|5@5,7#5b|"},
        // A reversed range prints nothing.
        {4, 2, true, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(PlanNormal(c.first, c.last, 5, c.duplex, 5, 9, 7, c.numberFrom)), c.plan)
            << c.first << "-" << c.last;
}

TEST(Imposition, TwoUpPrintsEachPageTwiceAndTurnsTheSheetBetween)
{
    EXPECT_EQ(Show(PlanTwoUp(1, 3, 10, kAt, 1)),
              "1@100,10#1f 1@200,10#1f|2@300,20#2b 2@400,20#2b|3@100,10#3f 3@200,10#3f|");
    EXPECT_EQ(Show(PlanTwoUp(5, 5, 10, kAt, 1)), "5@100,10#5f 5@200,10#5f|");
    EXPECT_EQ(Show(PlanTwoUp(3, 1, 10, kAt, 1)), "");
}

TEST(Imposition, BookletShuffleInBothModes)
{
    struct Case {
        int32_t n;
        bool duplex;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {4, true, {3, 1, 2, 4}},
        {8, true, {5, 1, 2, 6, 7, 3, 4, 8}},
        {12, true, {7, 1, 2, 8, 9, 3, 4, 10, 11, 5, 6, 12}},
        {4, false, {1, 3, 2, 4}},
        {8, false, {1, 5, 2, 6, 3, 7, 4, 8}},
        {12, false, {1, 7, 2, 8, 3, 9, 4, 10, 5, 11, 6, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shuffled(c.n, c.duplex), c.order) << c.n << (c.duplex ? " duplex" : " single");
}

TEST(Imposition, BookletSheets)
{
    // Ten pages fill three sheets; the first carries 7 and 1 on its front, 2 and 8 on its back.
    EXPECT_EQ(Show(PlanBooklet(1, 10, 10, true, kAt, 1)),
              "7@100,10#7f 1@200,10#1f|2@300,20#2b 8@400,20#8b|"
              "9@100,10#9f 3@200,10#3f|4@300,20#4b 10@400,20#10b|"
              "11@100,10#11f 5@200,10#5f|6@300,20#6b 12@400,20#12b|");
    // Pages 3 to 5 fill one sheet with 3, 4, 5 and 6.
    EXPECT_EQ(Show(PlanBooklet(3, 5, 10, true, kAt, 1)), "5@100,10#5f 3@200,10#3f|4@300,20#4b 6@400,20#6b|");
    // Single-sided: every side a sheet, the second and fourth lowered, margins not mirrored.
    EXPECT_EQ(Show(PlanBooklet(1, 8, 8, false, kAt, 1)),
              "1@100,10#1f 5@200,10#5f|2@100,20#2b 6@200,20#6b|3@100,10#3f 7@200,10#7f|4@100,20#4b 8@200,20#8b|");
    // Page 0 prints from page 1; a last page beyond the book is its last page.
    EXPECT_EQ(Show(PlanBooklet(0, 99, 4, true, kAt, 1)), "3@100,10#3f 1@200,10#1f|2@300,20#2b 4@400,20#4b|");
    EXPECT_EQ(Show(PlanBooklet(6, 3, 10, true, kAt, 1)), "");
}
