// Page turns in both page modes: what the boxes show and what the caches hold
// afterwards, the ends of the book, the busy guard and the animated sweep.
#include <gtest/gtest.h>

#include "PageViewFixture.h"
#include "core/cSharedLogging.h"
#include "support/ViewTestAccess.h"

namespace {

TEST(Turns, TwoPageForwardAndBackKeepTheCachesRight)
{
    PageViewFixture f;
    f.Open(NumberedWords(4000));
    ASSERT_EQ(f.book.CurrentPage(), 2);
    const int64_t drawn = PageViewTestAccess::PagesDrawn(f.view);
    f.host.lamp.clear();

    f.view.NextPage();
    EXPECT_EQ(f.book.CurrentPage(), 4);
    EXPECT_TRUE(f.Holds(0, 3) && f.Holds(1, 4));
    // The spread left behind is the lower cache; the higher one is drawn anew.
    EXPECT_EQ(f.book.CachedPages()[4], 1);
    EXPECT_EQ(f.book.CachedPages()[5], 2);
    EXPECT_TRUE(f.Holds(4, 1) && f.Holds(5, 2));
    EXPECT_EQ(f.book.CachedPages()[6], 5);
    EXPECT_EQ(f.book.CachedPages()[7], 6);
    EXPECT_TRUE(f.Holds(6, 5) && f.Holds(7, 6));
    // Pages 3 and 4 came from the cache: only the new higher cache was laid out.
    EXPECT_EQ(PageViewTestAccess::PagesDrawn(f.view) - drawn, 2);
    EXPECT_EQ(f.host.lamp, "RON");

    f.view.PrevPage();
    EXPECT_EQ(f.book.CurrentPage(), 2);
    EXPECT_TRUE(f.Holds(0, 1) && f.Holds(1, 2));
    EXPECT_EQ(f.book.CachedPages()[6], 3);
    EXPECT_EQ(f.book.CachedPages()[7], 4);
    EXPECT_TRUE(f.Holds(6, 3) && f.Holds(7, 4));
    // Refilled for the first spread: pages -1 and 0 lie outside the book.
    EXPECT_EQ(f.book.CachedPages()[4], -1);
    EXPECT_EQ(f.book.CachedPages()[5], 0);
    EXPECT_FALSE(f.book.Busy());
}

TEST(Turns, TwoPageEndsOfTheBook)
{
    PageViewFixture f;
    f.Open(NumberedWords(1500));
    const int32_t n = f.book.Numberpages();
    ASSERT_GE(n, 5);
    // Backward at the first spread: nothing moves, the spread goes to the higher cache.
    f.view.PrevPage();
    EXPECT_EQ(f.book.CurrentPage(), 2);
    EXPECT_TRUE(f.Holds(0, 1) && f.Holds(1, 2));
    EXPECT_EQ(f.book.CachedPages()[6], 1);
    EXPECT_EQ(f.book.CachedPages()[7], 2);
    // Forward to the end: an odd count ends on a spread with a left page only.
    for (int i = 0; i < n; ++i)
        f.view.NextPage();
    const int32_t last = n % 2 ? n + 1 : n;
    EXPECT_EQ(f.book.CurrentPage(), last);
    EXPECT_TRUE(f.Holds(0, last - 1));
    if (n % 2) {
        EXPECT_EQ(f.Printed(1), "");
    }
    f.view.NextPage();
    EXPECT_EQ(f.book.CurrentPage(), last);
    EXPECT_EQ(f.book.CachedPages()[4], last - 1);
    EXPECT_EQ(f.book.CachedPages()[6], last + 1);
}

TEST(Turns, OnePageModeAtBothEnds)
{
    PageViewFixture f;
    f.book.SetSinglePage(true);
    f.view.DrawBook();
    QImage cover(40, 40, QImage::Format_RGB32);
    f.view.SetCoverPicture(cover);
    f.book.SetCoverShown(true);
    f.Open(NumberedWords(900));
    const int32_t n = f.book.Numberpages();
    ASSERT_EQ(f.book.CurrentPage(), 1);

    f.view.NextPage();
    EXPECT_EQ(f.book.CurrentPage(), 2);
    EXPECT_FALSE(f.view.CoverVisible());
    EXPECT_TRUE(f.Holds(0, 2));
    EXPECT_EQ(f.book.CachedPages()[4], 1);
    EXPECT_EQ(f.book.CachedPages()[6], 3);

    f.view.PrevPage();
    f.view.PrevPage(); // already on page 1: stays, the cover comes back
    EXPECT_EQ(f.book.CurrentPage(), 1);
    EXPECT_TRUE(f.view.CoverVisible());

    for (int i = 0; i < n + 2; ++i)
        f.view.NextPage();
    EXPECT_EQ(f.book.CurrentPage(), n);
    EXPECT_TRUE(f.Holds(0, n));
    f.view.PrevPage();
    EXPECT_EQ(f.book.CurrentPage(), n - 1);
    EXPECT_TRUE(f.Holds(0, n - 1));
}

// A text whose last line falls at the foot of a page ends on that page in
// both page modes, whatever blanks and line ends follow its last word:
// turning on at the end stays where "The end." shows, and no blank page
// follows it.
TEST(Turns, ATextEndingAtAPageFootEndsOnThePageThatShowsIt)
{
    for (const bool single : {true, false}) {
        for (const std::string ending : {"", " ", " \n ", " \n  \n  \n "}) {
            SCOPED_TRACE(std::string(single ? "one page" : "two pages") + ", ending \"" + ending + "\"");
            PageViewFixture f;
            f.book.SetSinglePage(single);
            f.view.DrawBook();
            f.Open("Probe.");
            const int32_t lines = f.book.LinesPerPage();
            ASSERT_GT(lines, 3);
            std::string text;
            for (int32_t line = 1; line < 2 * lines; ++line)
                text += "Line " + std::to_string(line) + " \n ";
            f.Open(text + "The end." + ending);
            ASSERT_EQ(f.book.Numberpages(), 2);
            for (int i = 0; i < 4; ++i)
                f.view.NextPage();
            EXPECT_EQ(f.book.CurrentPage(), 2);
            EXPECT_NE(f.Printed(single ? 0 : 1).find("The end."), std::string::npos) << f.Printed(single ? 0 : 1);
        }
    }
}

TEST(Turns, PastPage32768TheCachesHoldTheNeighbours)
{
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "one page" : "two pages");
        LongBookFixture f(single);
        ASSERT_GT(f.book.Numberpages(), 32800);
        // Opened on the page before 32767: the turns cross 32767 and 32768.
        f.host.storebookmark("/books/book.txt", f.book.Pages().PageIndex[32766] + 1);
        f.book.ReindexFile(false);
        ASSERT_EQ(f.book.CurrentPage(), 32766);
        const int32_t step = single ? 1 : 2;
        const auto& cache = f.book.CachedPages();
        // Forward twice and back twice: each page shown comes from a cache
        // that holds it, and only the refilled far cache is laid out.
        for (const int32_t dir : {1, 1, -1, -1}) {
            const int32_t c = f.book.CurrentPage() + dir * step;
            SCOPED_TRACE(c);
            const int64_t drawn = PageViewTestAccess::PagesDrawn(f.view);
            if (dir > 0)
                f.view.NextPage();
            else
                f.view.PrevPage();
            ASSERT_EQ(f.book.CurrentPage(), c);
            EXPECT_EQ(PageViewTestAccess::PagesDrawn(f.view) - drawn, step);
            EXPECT_EQ(cSharedLogging::Instance().CurrentAction().find("Overflow"), std::string::npos);
            if (single) {
                EXPECT_TRUE(f.Holds(0, c));
                EXPECT_EQ(cache[4], c - 1);
                EXPECT_EQ(cache[6], c + 1);
                EXPECT_TRUE(f.Holds(4, c - 1) && f.Holds(6, c + 1));
            } else {
                EXPECT_TRUE(f.Holds(0, c - 1) && f.Holds(1, c));
                EXPECT_EQ(cache[4], c - 3);
                EXPECT_EQ(cache[5], c - 2);
                EXPECT_EQ(cache[6], c + 1);
                EXPECT_EQ(cache[7], c + 2);
                EXPECT_TRUE(f.Holds(4, c - 3) && f.Holds(5, c - 2) && f.Holds(6, c + 1) && f.Holds(7, c + 2));
            }
        }
    }
}

TEST(Turns, NothingHappensWhileBusy)
{
    PageViewFixture f;
    f.Open(NumberedWords(2000));
    const auto cache = f.book.CachedPages();
    f.host.lamp.clear();
    f.book.SetBusy(true);
    f.view.NextPage();
    f.view.PrevPage();
    EXPECT_EQ(f.book.CurrentPage(), 2);
    EXPECT_EQ(f.book.CachedPages(), cache);
    EXPECT_EQ(f.host.lamp, "");
}

TEST(Turns, SweepEndsLikeTheInstantTurnWithoutLayingTextOut)
{
    PageViewFixture f;
    Options().InstantPageTurn = false;
    Options().PageSweepWidth = 500;
    f.Open(NumberedWords(4000));
    const int64_t drawn = PageViewTestAccess::PagesDrawn(f.view);
    f.view.NextPage();
    EXPECT_EQ(f.book.CurrentPage(), 4);
    EXPECT_TRUE(f.Holds(0, 3) && f.Holds(1, 4));
    EXPECT_EQ(PageViewTestAccess::PagesDrawn(f.view) - drawn, 2); // the refilled higher cache only
    for (int b : {0, 1}) {
        EXPECT_EQ(f.view.Page(b).Left(), 0);
        EXPECT_EQ(f.view.Page(b).Width(), f.view.FrameWidth(b));
    }
    EXPECT_FALSE(f.view.Page(3).isVisibleTo(&f.view.PageFrame(1)));

    f.view.PrevPage();
    EXPECT_EQ(f.book.CurrentPage(), 2);
    EXPECT_TRUE(f.Holds(0, 1) && f.Holds(1, 2));
    for (int b : {0, 1}) {
        EXPECT_EQ(f.view.Page(b).Left(), 0);
        EXPECT_EQ(f.view.Page(b).Width(), f.view.FrameWidth(b));
    }
    EXPECT_FALSE(f.book.Busy());
}

TEST(Turns, SweepNarrowingBelowZeroIsLoggedAndTheTurnCompletes)
{
    // Frames 4000 twips wide and steps of 2500: the second narrowing of the
    // backward sweep would go below zero.
    PageViewFixture f(2 * (4000 + 275) / 15, 466);
    ASSERT_EQ(f.view.FrameWidth(0), 4000);
    Options().InstantPageTurn = false;
    Options().PageSweepWidth = 2500;
    f.Open(NumberedWords(4000));
    f.view.NextPage();
    f.view.NextPage();
    ASSERT_EQ(f.book.CurrentPage(), 6);
    f.view.PrevPage();
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "380-Invalid property value in WipeLeftToRight of module frmMain");
    EXPECT_EQ(f.book.CurrentPage(), 4);
    EXPECT_TRUE(f.Holds(0, 3) && f.Holds(1, 4));
    EXPECT_EQ(f.view.Page(0).Width(), 4000);
    EXPECT_FALSE(f.book.Busy());
}

} // namespace
