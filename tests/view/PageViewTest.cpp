// The page view's layouts, page geometry, first drawing during pagination and
// page drawing into boxes, on recording surfaces.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <set>

#include "PageViewFixture.h"
#include "core/cSharedLogging.h"
#include "formats/clsNewImages.h"
#include "support/BookTestAccess.h"
#include "support/LoadBook.h"
#include "support/TempDir.h"
#include "support/ViewTestAccess.h"

namespace {

TEST(PageViewLayout, OnePageFrameFollowsClientHeightAndBar)
{
    PageViewFixture f(648, 400); // client height 6000 twips
    f.book.SetSinglePage(true);
    f.book.SetBarHidden(false);
    f.view.DrawBook();
    EXPECT_EQ(f.view.FrameHeight(0), 5200);
    EXPECT_EQ(f.view.FrameWidth(0), 648 * 15 - 385);
    EXPECT_EQ(f.view.FrameLeft(0), 155);
    f.book.SetBarHidden(true);
    f.view.DrawBook();
    EXPECT_EQ(f.view.FrameHeight(0), 5775);
    EXPECT_FALSE(f.view.PageFrame(1).isVisibleTo(&f.view));
    for (int b = 1; b < 8; ++b)
        EXPECT_FALSE(f.view.Page(b).isVisibleTo(&f.view.PageFrame(b == 1 || b == 3 || b > 5 ? 1 : 0))) << b;
}

TEST(PageViewLayout, TwoPageFramesAndEdgeLines)
{
    PageViewFixture f(648, 466); // 9720 twips wide
    EXPECT_EQ(f.view.FrameWidth(0), 4585);
    EXPECT_EQ(f.view.FrameWidth(1), 4585);
    EXPECT_EQ(f.view.FrameLeft(0), 185);
    EXPECT_EQ(f.view.FrameLeft(1), 4795);
    EXPECT_EQ(f.view.FrameTop(0), 120);
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(f.view.Page(b).Width(), 4585) << b;
        EXPECT_EQ(f.view.Page(b).Height(), f.view.FrameHeight(0)) << b;
    }
    EXPECT_TRUE(f.view.Page(1).isVisibleTo(&f.view.PageFrame(1)));
    EXPECT_FALSE(f.view.Page(2).isVisibleTo(&f.view.PageFrame(0)));
    EXPECT_FALSE(f.view.Page(3).isVisibleTo(&f.view.PageFrame(1)));
    EXPECT_EQ(PageViewTestAccess::LineHardRight(f.view).X1 - PageViewTestAccess::LineRight(f.view).X1, 55);
    EXPECT_EQ(PageViewTestAccess::LineLeft(f.view).X1 - PageViewTestAccess::LineHardLeft(f.view).X1, 50);
    EXPECT_EQ(PageViewTestAccess::LineBottom(f.view).Y1, 466 * 15 - 50);
    EXPECT_EQ(PageViewTestAccess::LineHardLeft(f.view).Y2, PageViewTestAccess::LineBottom(f.view).Y1 - 75);
}

TEST(PageViewGeometry, MarginsSpacingAndLinesPerPage)
{
    // A page box of 4515 x 6615 twips and a text line 240 high: the default
    // borders (400 at each side, 300 above, 550 below) leave 3715 x 5765 twips,
    // and lines of 264 (240 and 10% spacing) fit 21 times.
    PageViewFixture f(2 * (4515 + 275) / 15, 100);
    f.view.Page(0).SetWidth(4515);
    f.view.Page(0).SetHeight(6615);
    f.view.SetPageBorders();
    EXPECT_EQ(f.book.PageTextWidth(), 3715);
    EXPECT_EQ(f.book.PageTextHeight(), 5765);
    EXPECT_DOUBLE_EQ(f.book.LineHeight(), 264);
    EXPECT_EQ(f.book.LinesPerPage(), 21);

    struct Case {
        double chosen;
        double percent;
    };
    for (const Case& c : {Case{0, 10}, Case{-80, -50}, Case{300, 250}, Case{25, 25}}) {
        f.book.SetSentenceSpacingPercent(c.chosen);
        f.view.SetPageBorders();
        EXPECT_EQ(f.book.SentenceSpacingPercent(), c.percent) << c.chosen;
        EXPECT_DOUBLE_EQ(f.book.ExtraLineSpacing(), 240 * c.percent / 100) << c.chosen;
    }
}

TEST(PageViewGeometry, TinyLineHeightKeepsLinesPerPage)
{
    PageViewFixture f;
    f.view.SetPageBorders();
    const int16_t before = f.book.LinesPerPage();
    f.view.Page(0).Recording()->lineHeightTwips = 0.4;
    f.view.SetPageBorders();
    EXPECT_EQ(f.book.LinesPerPage(), before);
    EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("in SetPageBorders of module frmMain"), std::string::npos);
}

// Borders that leave no text column or no line (an edited settings file, a
// font grown after the borders were chosen) still give a column and a line,
// so every page holds text and the page count stays within the words.
TEST(PageViewGeometry, BordersThatLeaveNoSpaceAreClamped)
{
    struct Case {
        double left, right, top, bottom;
        double width; // of the text column
        int16_t lines;
    };
    const Case cases[] = {
        {400, 400, 300, 550, 3715, 21},
        {5000, 5000, 300, 550, 4515 / 2.0, 21},
        {4515, 0, 300, 550, 4515 / 2.0, 21},
        {400, 400, 3300, 3300, 3715, 1},  // 15 twips high: one line
        {400, 400, 9000, 1000, 3715, 12}, // shrunk to half the height
    };
    for (const Case& c : cases) {
        PageViewFixture f(2 * (4515 + 275) / 15, 100);
        f.book.SetBorders(c.left, c.right, c.top, c.bottom);
        f.view.Page(0).SetWidth(4515);
        f.view.Page(0).SetHeight(6615);
        const std::string what = std::to_string(c.left) + "/" + std::to_string(c.right) + "/" + std::to_string(c.top) + "/" +
                                 std::to_string(c.bottom);
        f.Open(NumberedWords(600));
        EXPECT_DOUBLE_EQ(f.book.PageTextWidth(), c.width) << what;
        EXPECT_EQ(f.book.LinesPerPage(), c.lines) << what;
        EXPECT_GE(f.book.LeftBorder(), 0) << what;
        EXPECT_LE(f.book.LeftBorder() + f.book.PageTextWidth(), 4515) << what;
        const int32_t pages = f.book.Numberpages();
        EXPECT_GT(pages, 1) << what;
        EXPECT_LE(pages, 602) << what;
        f.view.ClearPage(0);
        f.view.PlotOnPage(0, 0, pages / 2);
        EXPECT_NE(f.Printed(0).find(f.FirstWord(pages / 2)), std::string::npos) << what;
    }
}

TEST(PageViewGeometry, SpaceForTextNeedsAColumnAndOneLine)
{
    // Page box 4515 x 6615, a bare line 240 high.
    PageViewFixture f(2 * (4515 + 275) / 15, 100);
    f.view.Page(0).SetWidth(4515);
    f.view.Page(0).SetHeight(6615);
    struct Case {
        double left, right, top, bottom, spacing;
        bool fits;
    };
    const Case cases[] = {
        {400, 400, 300, 550, 10, true},
        {2257, 2257, 300, 550, 10, true},   // a column of one twip
        {2258, 2257, 300, 550, 10, false},  // none
        {400, 400, 3000, 3351, 10, true},   // 264 high: one line of 264
        {400, 400, 3000, 3352, 10, false},
        {400, 400, 3000, 2775, 250, true},  // 840 high: one line of 840
        {400, 400, 3000, 2776, 250, false},
        {400, 400, 3000, 3375, -50, true},  // 240 high: two lines of 120
        {400, 400, 3000, 3352, 0, false},   // 0 is the default 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.view.LeavesSpaceForText(c.left, c.right, c.top, c.bottom, c.spacing), c.fits)
            << c.left << "/" << c.right << "/" << c.top << "/" << c.bottom << " " << c.spacing;
}

// The view follows the book's notifications: whoever sets the page, closes the book,
// hides the bar, chooses the backdrop or the borders, the view draws or lays
// out what follows; a page set while the book is busy is its holder's to draw.
TEST(PageViewNews, TheViewFollowsTheBook)
{
    struct Case {
        const char* news;
        std::function<void(PageViewFixture&)> tell;
        std::function<bool(PageViewFixture&)> followed;
    };
    const Case cases[] = {
        {"a page set at rest", [](PageViewFixture& f) { f.book.SetCurrentPage(6); },
         [](PageViewFixture& f) { return f.Holds(0, 5) && f.Holds(1, 6); }},
        {"a page set while the book is busy",
         [](PageViewFixture& f) {
             const OpenBook::BusySpan busy(f.book);
             f.book.SetCurrentPage(6);
         },
         [](PageViewFixture& f) { return f.Holds(0, 1) && f.Holds(1, 2); }},
        {"the book closed", [](PageViewFixture& f) { f.book.CloseBook(); },
         [](PageViewFixture& f) { return f.host.welcome == 1; }},
        // The quiet host's bar takes space in one-page mode only.
        {"the bar shown",
         [](PageViewFixture& f) {
             f.book.SetSinglePage(true);
             f.book.SetBarHidden(false);
         },
         [](PageViewFixture& f) {
             return f.view.FrameHeight(0) == 466 * 15 - 800 && f.view.Page(0).Height() == f.view.FrameHeight(0);
         }},
        {"the backdrop chosen", [](PageViewFixture& f) { f.book.SetBlankDesktop(true); },
         [](PageViewFixture& f) { return f.host.desktopVisible; }},
        {"the borders chosen", [](PageViewFixture& f) { f.book.SetBorders(1000, 400, 300, 550); },
         [](PageViewFixture& f) { return f.book.PageTextWidth() == f.view.Page(0).Width() - 1400; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.news);
        PageViewFixture f;
        f.Open(NumberedWords(3000));
        ASSERT_TRUE(f.Holds(0, 1) && f.Holds(1, 2));
        f.host.welcome = 0;
        c.tell(f);
        EXPECT_TRUE(c.followed(f));
    }
}

// No caller lays the view out: a change of the page mode, the bar or the
// chosen borders, or of the view's own size, lays it out once, with the
// geometry fitted to its boxes; a hold makes one layout of what changed under it.
TEST(PageViewNews, ChangesLayTheViewOutOnce)
{
    struct Case {
        const char* change;
        std::function<void(PageViewFixture&)> make;
    };
    const Case cases[] = {
        {"the page mode", [](PageViewFixture& f) { f.book.SetSinglePage(true); }},
        {"the bar", [](PageViewFixture& f) { f.book.SetBarHidden(false); }},
        {"the borders chosen", [](PageViewFixture& f) { f.book.SetBorders(1000, 400, 300, 550); }},
        {"the view's size", [](PageViewFixture& f) { f.view.resize(500, 400); }},
        {"the size and the page mode under a hold",
         [](PageViewFixture& f) {
             const PageView::LayoutHold hold = f.view.HoldLayout();
             f.view.resize(500, 400);
             f.book.SetSinglePage(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        PageViewFixture f;
        f.view.show();
        f.Open(NumberedWords(3000));
        const int64_t layouts = PageViewTestAccess::Layouts(f.view);
        c.make(f);
        EXPECT_EQ(PageViewTestAccess::Layouts(f.view) - layouts, 1);
        EXPECT_EQ(f.book.PageTextWidth(), f.view.Page(0).Width() - f.book.LeftBorder() - f.book.RightBorder());
        // Laid out for the view as it is: a layout now gives the same frames.
        const double width = f.view.FrameWidth(0);
        const double height = f.view.FrameHeight(0);
        f.view.DrawBook();
        EXPECT_EQ(f.view.FrameWidth(0), width);
        EXPECT_EQ(f.view.FrameHeight(0), height);
    }
}

// Every part of the book's look is book state: a change of any one, with no
// caller drawing, draws the shown pages once in it.
TEST(PageViewNews, ALookChangeDrawsTheShownPagesOnceInIt)
{
    struct Case {
        const char* look;
        std::function<void(PagePaper&)> change;
    };
    const Case cases[] = {
        {"the paper", [](PagePaper& p) { p.PaperColour = 0xD8F4FF; }},
        {"the ink", [](PagePaper& p) { p.InkColour = 0x602000; }},
        {"the texture", [](PagePaper& p) { p.TextureNum = 2; }},
        {"the highlight", [](PagePaper& p) { p.HighlightColour = 0xC00000; }},
        {"the page numbers", [](PagePaper& p) { p.PageNumberColour = 0x0000A0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        PageViewFixture f;
        f.Open(NumberedWords(3000));
        f.book.SetSearchTerm(f.FirstWord(2));
        const int64_t before = PageViewTestAccess::PagesDrawn(f.view);
        PagePaper paper = f.book.Paper();
        c.change(paper);
        f.book.SetPaper(paper);
        QCoreApplication::processEvents();
        EXPECT_EQ(PageViewTestAccess::PagesDrawn(f.view) - before, 2);
        std::set<uint32_t> colours;
        for (const auto& p : f.view.Page(1).Recording()->prints)
            colours.insert(p.colour);
        EXPECT_EQ(colours, (std::set<uint32_t>{paper.InkColour, paper.HighlightColour, paper.PageNumberColour}));
    }
}

// A load that drew pages of the book it was loading has stopped: the book
// notifies that its own pages are shown again, and the view draws them, at
// once or, while the book is held, once it is at rest.
TEST(PageViewNews, TheOpenBooksPagesComeBackAfterAStoppedLoad)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "at rest");
        PageViewFixture f;
        f.Open(NumberedWords(3000));
        f.book.SetCurrentPage(6);
        f.view.DrawBook(); // the boxes cleared for the other book's pages
        ASSERT_FALSE(f.Holds(0, 5));
        {
            std::optional<OpenBook::BusySpan> busy;
            if (held)
                busy.emplace(f.book);
            f.book.ShowBookAgain();
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.Holds(0, 5) && f.Holds(1, 6));
    }
}

// A new caller of a setter gets the shown pages drawn: the text options and
// the search term at once, a page set while the book is busy once the book is
// at rest. Where the holder of the busy flag draws the page (a turn, a
// pagination, the bookmark read before its pagination), nothing more is drawn.
TEST(PageViewNews, NewCallersGetTheShownPagesDrawnOnce)
{
    struct Case {
        const char* caller;
        std::function<void(PageViewFixture&)> call;
        int64_t drawnAtCall; // pages drawn by the time the call returns
        int64_t drawn;       // pages drawn once the book is at rest
        int32_t right;       // the right-hand page shown then
    };
    const auto bookmarkPage8 = [](PageViewFixture& f) {
        f.host.storebookmark("/books/book.txt", f.book.Pages().PageIndex[8] + 3);
    };
    const Case cases[] = {
        {"justify", [](PageViewFixture& f) { f.book.SetJustify(false); }, 2, 2, 2},
        {"indent", [](PageViewFixture& f) { f.book.SetIndented(false); }, 2, 2, 2},
        {"search term", [](PageViewFixture& f) { f.book.SetSearchTerm("w00005"); }, 2, 2, 2},
        {"a page set while busy, then busy lowered",
         [](PageViewFixture& f) {
             f.book.SetBusy(true);
             f.book.SetCurrentPage(6);
             f.book.SetBusy(false);
         },
         0, 2, 6},
        // The refilled higher cache only.
        {"a turn", [](PageViewFixture& f) { f.view.NextPage(); }, 2, 2, 4},
        // The spread and both caches.
        {"a pagination",
         [&](PageViewFixture& f) {
             bookmarkPage8(f);
             f.book.ReindexFile(false);
         },
         6, 6, 8},
        {"the bookmark read, then its pagination",
         [&](PageViewFixture& f) {
             bookmarkPage8(f);
             f.book.ReadBookmark();
             f.book.ReindexFile(false);
         },
         6, 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        PageViewFixture f;
        f.Open(NumberedWords(3000));
        ASSERT_TRUE(f.Holds(0, 1) && f.Holds(1, 2));
        const int64_t before = PageViewTestAccess::PagesDrawn(f.view);
        c.call(f);
        EXPECT_EQ(PageViewTestAccess::PagesDrawn(f.view) - before, c.drawnAtCall);
        QCoreApplication::processEvents();
        EXPECT_EQ(PageViewTestAccess::PagesDrawn(f.view) - before, c.drawn);
        EXPECT_EQ(f.book.CurrentPage(), c.right);
        EXPECT_TRUE(f.Holds(0, c.right - 1) && f.Holds(1, c.right));
    }
}

TEST(PageViewPagination, DrawsTheBookmarkedSpreadAndFillsBothCaches)
{
    PageViewFixture f;
    f.Open(NumberedWords(4000));
    const int32_t n = f.book.Numberpages();
    ASSERT_GT(n, 20);
    // Bookmark on page 8: the spread 7 and 8.
    f.host.storebookmark("/books/book.txt", f.book.Pages().PageIndex[8] + 3);
    f.host.lamp.clear();
    f.book.ReindexFile(false);
    EXPECT_EQ(f.book.CurrentPage(), 8);
    EXPECT_TRUE(f.Holds(0, 7));
    EXPECT_TRUE(f.Holds(1, 8));
    EXPECT_EQ(f.book.CachedPages()[4], 5);
    EXPECT_EQ(f.book.CachedPages()[5], 6);
    EXPECT_EQ(f.book.CachedPages()[6], 9);
    EXPECT_EQ(f.book.CachedPages()[7], 10);
    EXPECT_TRUE(f.Holds(4, 5) && f.Holds(5, 6) && f.Holds(6, 9) && f.Holds(7, 10));
    EXPECT_EQ(f.host.lamp, "ROG");
    EXPECT_FALSE(f.book.Busy());
    EXPECT_FALSE(f.book.Paginating());
    EXPECT_EQ(f.host.caption, "Quirelle");
    EXPECT_EQ(f.host.pageCounter, std::to_string(n - 1) + " pages");
}

TEST(PageViewPagination, OnePageModeDrawsThePageItself)
{
    PageViewFixture f;
    f.book.SetSinglePage(true);
    f.view.DrawBook();
    f.Open(NumberedWords(3000));
    f.host.storebookmark("/books/book.txt", f.book.Pages().PageIndex[4] + 1);
    f.book.ReadBookmark();
    EXPECT_EQ(f.book.CurrentPage(), 3); // an even page becomes odd, in both modes
    f.book.ReindexFile(false);
    EXPECT_EQ(f.book.CurrentPage(), 4);
    EXPECT_TRUE(f.Holds(0, 4));
    EXPECT_EQ(f.book.CachedPages()[4], 3);
    EXPECT_EQ(f.book.CachedPages()[5], -1);
    EXPECT_EQ(f.book.CachedPages()[6], 5);
    EXPECT_EQ(f.book.CachedPages()[7], -1);
}

TEST(PageViewPagination, WhichpageFindsThePageOfAPosition)
{
    PageViewFixture f;
    f.Open(NumberedWords(2000));
    const PageTable& t = f.book.Pages();
    EXPECT_EQ(f.book.Whichpage(0), -1);
    EXPECT_EQ(f.book.Whichpage(1), 1);
    EXPECT_EQ(f.book.Whichpage(t.PageIndex[5]), 5);
    EXPECT_EQ(f.book.Whichpage(t.PageIndex[5] - 1), 4);
    EXPECT_EQ(f.book.Whichpage(static_cast<int32_t>(f.book.BookText().size())), t.Numberpages);
}

TEST(PageViewDrawing, PageNumbersFollowThePageMode)
{
    PageViewFixture f;
    f.Open(NumberedWords(2000));
    auto numberOn = [&](int b) {
        const auto& prints = f.view.Page(b).Recording()->prints;
        return prints.empty() ? std::string() : prints.back().text;
    };
    f.view.ClearPage(0);
    f.view.PlotOnPage(0, 0, 5);
    EXPECT_EQ(numberOn(0), "4");
    EXPECT_EQ(f.view.Page(0).Recording()->prints.back().colour, f.book.Paper().PageNumberColour);
    f.view.ClearPage(0);
    f.view.PlotOnPage(0, 0, 1);
    EXPECT_TRUE(f.Holds(0, 1));
    EXPECT_NE(numberOn(0), "0"); // the first spread's left page carries no number
    f.book.SetSinglePage(true);
    f.view.ClearPage(0);
    f.view.PlotOnPage(0, 0, 5);
    EXPECT_EQ(numberOn(0), "5");
}

TEST(PageViewDrawing, PageOutsideTheBookLeavesTheBoxOrShowsTheWelcomePage)
{
    PageViewFixture f;
    f.Open(NumberedWords(600));
    f.view.ClearPage(0);
    f.view.PlotOnPage(0, 0, 2);
    const std::string before = f.Printed(0);
    f.view.PlotOnPage(0, 0, 0);
    f.view.PlotOnPage(0, 0, f.book.Numberpages() + 1);
    EXPECT_EQ(f.Printed(0), before);
    EXPECT_EQ(f.host.welcome, 0);
    OpenBookTestAccess::SetBookLoaded(f.book, false);
    f.view.PlotOnPage(0, 0, 0);
    EXPECT_EQ(f.host.welcome, 1);
}

TEST(PageViewDrawing, CoverPageIsEmptyAndShowsTheCoverOnlyInBoxZero)
{
    PageViewFixture f;
    QImage cover(100, 150, QImage::Format_RGB32);
    cover.fill(Qt::darkBlue);
    f.view.SetCoverPicture(cover);
    f.book.SetCoverShown(true);
    f.Open(NumberedWords(600));
    EXPECT_EQ(f.book.Pages().PageIndex[2], 1); // text starts on page 2
    EXPECT_TRUE(f.view.CoverVisible());
    EXPECT_EQ(f.Printed(0), "");
    EXPECT_TRUE(f.Holds(1, 2));
    f.view.HideCover();
    f.view.ClearPage(2);
    f.view.PlotOnPage(0, 2, 1);
    EXPECT_FALSE(f.view.CoverVisible());

    // A text page drawn into box 0 (a page jump, a page mode switch) is not
    // left under the cover picture.
    f.view.ClearPage(0);
    f.view.PlotOnPage(0, 0, 1);
    ASSERT_TRUE(f.view.CoverVisible());
    f.view.ClearPage(0);
    f.view.PlotOnPage(0, 0, 3);
    EXPECT_FALSE(f.view.CoverVisible());
    EXPECT_TRUE(f.Holds(0, 3));
}

TEST(PageViewDrawing, AnAbsentCoverLeavesItsPageEmpty)
{
    PageViewFixture f;
    f.view.SetCoverPicture(QImage());
    f.book.SetCoverShown(true); // two-page mode keeps the empty cover page
    f.Open(NumberedWords(600));
    f.view.ShowCover();
    EXPECT_FALSE(f.view.CoverVisible());
    EXPECT_EQ(f.Printed(0), "");
}

// A book of one long word without any blank: every page holds its own share
// of the word, drawn between the page's margins, and nothing is logged.
TEST(PageViewDrawing, EveryPageOfAOneWordBookHoldsItsShareInsideTheMargins)
{
    std::string word;
    for (int i = 0; i < 60000; ++i)
        word += static_cast<char>('a' + (i * 7) % 26);
    PageViewFixture f;
    cSharedLogging::Instance().ResetForTests();
    f.Open(word);
    const OpenBook& b = f.book;
    ASSERT_GT(b.Numberpages(), 10);
    PageBox& box = f.view.Page(0);
    const double right = box.Width() - b.RightBorder() + 100; // a piece may pass the line end by under a character
    const double bottom = box.Height() - b.BottomBorder();
    std::string shown;
    for (int32_t p = 1; p <= b.Numberpages(); ++p) {
        f.view.ClearPage(0);
        f.view.PlotOnPage(0, 0, p);
        int lines = 0;
        for (const SurfaceRecording::PrintCall& c : box.Recording()->prints) {
            lines += c.endLine;
            if (c.text.empty() || (c.text[0] >= '0' && c.text[0] <= '9'))
                continue; // line ends and the page number
            shown += c.text;
            EXPECT_GE(c.x, b.LeftBorder()) << "page " << p;
            EXPECT_LE(c.x + 100 * c.text.size(), right) << "page " << p;
            EXPECT_GE(c.y, b.TopBorder()) << "page " << p;
            EXPECT_LE(c.y + b.LineHeight(), bottom) << "page " << p;
        }
        EXPECT_LE(lines, b.LinesPerPage()) << "page " << p;
        if (HasFailure())
            break;
    }
    EXPECT_EQ(shown, word) << "each part of the word on exactly one page, in order";
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "");
}

// A text file of one italic word wider than a line with the page-break code
// behind it, and a binary file opened as text: their pages start one after
// another and every page draws, nothing logged. The word's letters are
// drawn once each, in order.
TEST(PageViewDrawing, EveryPageOfAWordWithAPageBreakAndOfABinaryFileDraws)
{
    TempDir dir;
    std::mt19937 rng(20261215);
    std::string binary(20000, '\0');
    for (char& c : binary)
        c = static_cast<char>(rng() % 256);
    const std::string word(120, 'W');
    struct File {
        const char* name;
        std::string bytes;
    };
    const File files[] = {{"word.txt", "\x82" + word + "\x83\x86\r"}, {"binary.txt", binary}};
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        WriteBytes(dir.file(file.name), file.bytes);
        const std::string text = LoadBook(dir.file(file.name)).Text;
        clsNewImages::Instance().ClearAll();
        PageViewFixture f;
        cSharedLogging::Instance().ResetForTests();
        f.Open(text, dir.file(file.name));
        const PageTable& t = f.book.Pages();
        const int32_t first = f.book.CoverShown() ? 2 : 1;
        for (int32_t p = first + 1; p <= t.Numberpages; ++p)
            EXPECT_GT(t.PageIndex[static_cast<size_t>(p)], t.PageIndex[static_cast<size_t>(p - 1)]) << "page " << p;
        std::string shown;
        for (int32_t p = first; p <= t.Numberpages; ++p) {
            f.view.ClearPage(0);
            f.view.PlotOnPage(0, 0, p);
            for (const SurfaceRecording::PrintCall& c : f.view.Page(0).Recording()->prints)
                for (char letter : c.text)
                    if (letter == 'W')
                        shown += letter;
        }
        EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "");
        if (file.bytes.find(word) != std::string::npos) {
            EXPECT_EQ(shown, word);
        }
    }
}

} // namespace

namespace {

// A book paginated before any font was applied to the page boxes: the run
// builds the tables of the reading font first, so every page, before the
// reading position as after it, is measured alike. It builds the tables its
// text reads and no other: bold and italic only where their codes stand.
TEST(PageViewPagination, TablesOfTheReadingFontAreBuiltBeforeTheRun)
{
    struct Case {
        const char* what;
        std::string on, off;
        uint8_t tables;
    };
    const Case cases[] = {
        {"plain", "", "", clsFontMetrics::kPlain},
        {"bold", "\x80", "\x81", clsFontMetrics::kPlain | clsFontMetrics::kBold},
        {"italic", "\x82", "\x83", clsFontMetrics::kPlain | clsFontMetrics::kItalic},
        {"both", "\x80\x82", "\x83\x81", clsFontMetrics::kAllTables},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageViewFixture f;
        OpenBook& b = f.book;
        ASSERT_TRUE(f.book.WidthTables().FontName().empty());
        b.SetCurrentFile("/books/book.txt");
        b.OpenText(NumberedWords(1500) + " " + c.on + NumberedWords(300) + c.off + " " + NumberedWords(1500));
        f.view.SetPageBorders();
        f.book.ReindexFile(true);
        ASSERT_EQ(f.book.WidthTables().FontName(), b.FontName());
        EXPECT_EQ(f.book.WidthTables().Measured(), c.tables);

        // The same pages as with every table measured.
        clsReindex alone;
        alone.MakeWidthTables(f.view.Page(0).MeasuringSurface(), b.FontName(), b.FontSize());
        std::string text = b.BookText();
        PageTable expected;
        expected.Numberpages = b.CoverShown() ? 2 : 1;
        alone.NewReindexFile(text, false, expected, true, 0, b.PageTextWidth(), b.LinesPerPage(), b.LineHeight());
        ASSERT_GT(expected.Numberpages, 10);
        EXPECT_EQ(b.Pages().Numberpages, expected.Numberpages);
        EXPECT_EQ(b.Pages().PageIndex, expected.PageIndex);
        EXPECT_EQ(b.Pages().BoldIndex, expected.BoldIndex);
        EXPECT_EQ(b.Pages().ItalicIndex, expected.ItalicIndex);
    }
}

} // namespace
