// The open book without any window: the control of a pagination run and what
// its subscribers are told, the reading page from a bookmark, the cache
// records, the page commands' targets, the search, the geometry and the kept
// pages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/KeptLayouts.h"
#include "engine/OpenBook.h"
#include "engine/PageSlice.h"
#include "engine/ReaderOptions.h"
#include "platform/SurfaceRecording.h"
#include "support/BookTestAccess.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

// "w00001 w00002 ...": every word is unique and none is part of another.
std::string NumberedWords(int count)
{
    std::string text;
    char word[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(word, sizeof word, "w%05d", i);
        if (i > 1)
            text += (i - 1) % 40 == 0 ? "\n   " : " ";
        text += word;
    }
    return text;
}

// What a subscriber was told, one line per hook.
class Told : public OpenBookObserver {
public:
    explicit Told(OpenBook& book) : book_(book) { book_.AddObserver(this); }
    ~Told() override { book_.RemoveObserver(this); }
    void BookSetUp() override { lines.push_back("set up at " + std::to_string(book_.CurrentPage())); }
    void PageChanged(int32_t previous, int32_t current) override
    {
        lines.push_back("page " + std::to_string(previous) + " to " + std::to_string(current));
    }
    void BusyChanged(bool busy) override { lines.push_back(busy ? "busy" : "idle"); }
    void LampChanged(BookLamp lamp) override
    {
        const char* names[] = {"red", "orange", "green", "grey"};
        lines.push_back(std::string("lamp ") + names[static_cast<int>(lamp)]);
    }
    void PaginationProgress(int32_t pages, bool finished) override
    {
        if (finished)
            lines.push_back("finished with " + std::to_string(pages));
        else
            counts.push_back(pages);
    }
    std::vector<std::string> lines;
    std::vector<int32_t> counts;

private:
    OpenBook& book_;
};

// A book of numbered words with its geometry for a page box of 6000 x 4000
// twips on a recording surface, and the width tables of its font.
class BookFixture {
public:
    explicit BookFixture(bool singlePage = false, int words = 6000)
    {
        ResetReaderOptions();
        book.SetSinglePage(singlePage);
        book.SetBookmarkStore(&stores);
        book.SetCurrentFile("/books/book.txt");
        book.OpenText(NumberedWords(words));
        OpenBookTestAccess::Engine(book).MakeWidthTables(measuring, book.FontName(), book.FontSize());
        book.SetPageBorders(6000, 4000, box, measuring);
    }
    ~BookFixture() { ResetReaderOptions(); }

    // Paginates from the bookmark, as the pagination control does.
    void Paginate()
    {
        OpenBookTestAccess::Pages(book).Numberpages = 1;
        OpenBookTestAccess::Engine(book).NewReindexFile(OpenBookTestAccess::Text(book), true,
                                                        OpenBookTestAccess::Pages(book), book.Indented(),
                                                        book.LastBookmark(), book.PageTextWidth(), book.LinesPerPage(),
                                                        book.LineHeight());
    }
    // The page whose start is the start of word w.
    int32_t PageOfWord(int w) { return book.Whichpage(static_cast<int32_t>(book.BookText().find(Word(w))) + 1); }
    static std::string Word(int w)
    {
        char word[16];
        std::snprintf(word, sizeof word, "w%05d", w);
        return word;
    }

    MemoryBookmarkStore stores;
    SurfaceRecording box;
    SurfaceRecording measuring;
    OpenBook book;
};

class Pagination : public testing::TestWithParam<bool> {};

TEST_P(Pagination, TheRunSetsTheBookUpOnceAtTheBookmarkedPageAndCountsItsPages)
{
    const bool single = GetParam();
    BookFixture f(single);
    // A first run finds a position inside an even page well into the book.
    f.Paginate();
    ASSERT_GT(f.book.Numberpages(), 30);
    const int32_t bookmark = f.book.Pages().StartOf(30) + 20;
    f.stores.storebookmark(f.book.CurrentFile(), bookmark);
    f.book.SetCurrentPage(1);
    Told told(f.book);
    f.Paginate();

    const int32_t n = f.book.Numberpages();
    ASSERT_GT(n, 20);
    const int32_t shown = 30; // a spread is named by its right-hand page
    EXPECT_EQ(f.book.Whichpage(bookmark), 30);
    const std::vector<std::string> expected = {"page 1 to " + std::to_string(shown), "set up at " + std::to_string(shown),
                                               "finished with " + std::to_string(n - 1)};
    EXPECT_EQ(told.lines, expected);
    ASSERT_FALSE(told.counts.empty());
    for (size_t i = 1; i < told.counts.size(); ++i)
        EXPECT_LE(told.counts[i - 1], told.counts[i]);
    EXPECT_LE(told.counts.back(), n - 1);
}

TEST_P(Pagination, TheControlRunsOnceAtATimeBusyBetweenTheLampsWithTheFontTablesOfTheBook)
{
    const bool single = GetParam();
    BookFixture f(single);
    f.Paginate();
    const int32_t bookmark = f.book.Pages().StartOf(30) + 20;
    f.stores.storebookmark(f.book.CurrentFile(), bookmark);
    f.book.SetCurrentPage(1);
    for (int box = 4; box < 8; ++box)
        f.book.SetCachedPage(box, box);
    int fits = 0;
    f.book.SetFontTables([&](uint8_t) {
        ++fits;
        OpenBookTestAccess::Engine(f.book).MakeWidthTables(f.measuring, f.book.FontName(), f.book.FontSize());
    });
    Told told(f.book);
    f.book.ReindexFile(false);

    const int32_t n = f.book.Numberpages();
    const int32_t shown = 30; // an even page is a spread's right-hand page
    const std::vector<std::string> expected = {
        "busy", "lamp red", "page 1 to " + std::to_string(shown), "set up at " + std::to_string(shown),
        "finished with " + std::to_string(n - 1), "idle", "lamp green"};
    EXPECT_EQ(told.lines, expected);
    ASSERT_FALSE(told.counts.empty());
    EXPECT_EQ(told.counts.front(), -1) << "the run's start is told before its count";
    EXPECT_EQ(f.book.Paginations(), 1);
    EXPECT_EQ(f.book.CachedPages(), (std::array<int32_t, 8>{-1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_FALSE(f.book.Paginating());
    EXPECT_FALSE(f.book.Busy());
    EXPECT_EQ(fits, 0) << "the tables were measured for the reading font";

    // A new size leaves the tables measured for another font: the run has
    // them fitted before it lays out a page.
    f.book.SetFont(f.book.FontName(), 12);
    f.book.SetPageBorders(6000, 4000, f.box, f.measuring);
    f.book.ReindexFile(false);
    EXPECT_EQ(fits, 1);
    EXPECT_EQ(f.book.WidthTables().FontSize(), 12.0f);
    EXPECT_EQ(f.book.Paginations(), 2);

    // While a run goes, another does nothing.
    told.lines.clear();
    OpenBookTestAccess::SetPaginating(f.book, true);
    f.book.ReindexFile(false);
    EXPECT_TRUE(told.lines.empty());
    EXPECT_EQ(f.book.Paginations(), 2);
    OpenBookTestAccess::SetPaginating(f.book, false);
}

INSTANTIATE_TEST_SUITE_P(PageModes, Pagination, testing::Bool(),
                         [](const auto& info) { return info.param ? "OnePage" : "TwoPages"; });

// In two-page mode the run itself shows the spread that holds the reading
// position, named by its right-hand page: the subscribers are told that page
// once, before the book is set up, and a book nobody draws stands on it too.
// Spreads begin on odd pages, so a cover page (page 1) opens the first one;
// a table taken from the kept layouts ends the same way.
TEST(OpenBook, ATwoPagePaginationEndsOnTheRightHandPageAndTellsItOnce)
{
    struct Case {
        const char* what;
        bool cover;
        int32_t page;  // the bookmark falls in it; 0: no bookmark; -1: past the end of the text
        int32_t shown; // the current page after the run; -1: the last page's spread
    };
    const Case cases[] = {
        {"no bookmark", false, 0, 2},
        {"no bookmark, the cover page on the left", true, 0, 2},
        {"an odd page", false, 29, 30},
        {"an even page", false, 30, 30},
        {"an odd page, with a cover", true, 29, 30},
        {"past the end", false, -1, -1},
        {"past the end, with a cover", true, -1, -1},
    };
    for (const Case& c : cases) {
        for (const bool recalled : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (recalled ? ", a kept table" : ", a run"));
            DataDir dir;
            const KeptLayouts kept([&] { return dir.file("Layouts"); });
            BookFixture f;
            f.book.SetCoverShown(c.cover);
            if (recalled)
                f.book.SetKeptLayouts(&kept);
            f.book.ReindexFile(true); // the table, kept when asked
            const int32_t n = f.book.Numberpages();
            ASSERT_GT(n, 31);
            const int32_t bookmark = c.page > 0    ? f.book.Pages().StartOf(c.page) + 3
                                     : c.page == 0 ? 0
                                                   : static_cast<int32_t>(f.book.BookText().size()) + 50;
            f.stores.storebookmark(f.book.CurrentFile(), bookmark);
            const int32_t shown = c.shown > 0 ? c.shown : n + n % 2;
            f.book.SetCurrentPage(99);
            Told told(f.book);
            f.book.ReindexFile(true);

            EXPECT_EQ(f.book.Paginations(), 2);
            EXPECT_EQ(f.book.Numberpages(), n);
            EXPECT_EQ(told.lines, (std::vector<std::string>{"busy", "lamp red", "page 99 to " + std::to_string(shown),
                                                            "set up at " + std::to_string(shown),
                                                            "finished with " + std::to_string(n - 1), "idle",
                                                            "lamp green"}));
            EXPECT_EQ(f.book.CurrentPage(), shown);
            EXPECT_EQ(f.book.ShownSpread().FirstShownPage(), shown - 1);
            if (recalled)
                EXPECT_EQ(told.counts, (std::vector<int32_t>{-1, n - 1})) << "the kept table was taken";
            else
                EXPECT_GT(told.counts.size(), 2u) << "the book was paginated";
        }
    }
}

// The pages shown for the current page, and the pages the caches beside them
// hold, in both page modes, at the book's first and last pages (nine pages:
// the last spread has a left page only), with a cover page or none.
TEST(OpenBook, TheSpreadShownNamesThePagesShownAndThePagesBesideThem)
{
    struct Case {
        const char* what;
        bool single;
        bool cover;
        int32_t current;
        std::array<int32_t, 2> boxes;  // PageInBox(0), PageInBox(1)
        std::array<int32_t, 2> before; // PageBeside(-1, side), for the sides shown
        std::array<int32_t, 2> after;  // PageBeside(1, side)
        int32_t start;                 // SpreadStart(current): where a relayout's spread begins
    };
    const Case cases[] = {
        {"one page, the first", true, false, 1, {1, 1}, {0}, {2}, 1},
        {"one page, the cover", true, true, 1, {1, 1}, {0}, {2}, 1},
        {"one page, an even page", true, false, 4, {4, 4}, {3}, {5}, 4},
        {"one page, the last", true, false, 9, {9, 9}, {8}, {10}, 9},
        {"two pages, the first spread", false, false, 2, {1, 2}, {-1, 0}, {3, 4}, 1},
        {"two pages, the cover beside the first text page", false, true, 2, {1, 2}, {-1, 0}, {3, 4}, 1},
        {"two pages, the last spread, a left page only", false, false, 10, {9, 10}, {7, 8}, {11, 12}, 9},
        {"two pages, a search stop on an odd page", false, false, 7, {6, 7}, {4, 5}, {8, 9}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetReaderOptions();
        OpenBook book;
        book.SetSinglePage(c.single);
        OpenBookTestAccess::Pages(book).Numberpages = 9;
        book.SetCoverShown(c.cover);
        book.SetCurrentPage(c.current);
        const int sides = c.single ? 1 : 2;
        const Spread shown = book.ShownSpread();
        ASSERT_EQ(shown.ShownSides(), static_cast<size_t>(sides));
        EXPECT_EQ(shown.FirstShownPage(), c.boxes[0]);
        EXPECT_EQ((std::array<int32_t, 2>{shown.PageInBox(0), shown.PageInBox(1)}), c.boxes);
        for (int side = 0; side < sides; ++side) {
            EXPECT_EQ(shown.PageBeside(-1, side), c.before[static_cast<size_t>(side)]) << "before, side " << side;
            EXPECT_EQ(shown.PageBeside(1, side), c.after[static_cast<size_t>(side)]) << "after, side " << side;
        }
        EXPECT_EQ(shown.SpreadStart(c.current), c.start);
        // Showing the pages from the first one shown names the same spread.
        EXPECT_EQ(shown.CurrentPageFrom(shown.FirstShownPage()), c.current);
    }
    ResetReaderOptions();
}

TEST(OpenBook, TheBookmarkGivesTheLeftPageOfItsSpreadWithinTheBook)
{
    BookFixture f;
    f.Paginate();
    const int32_t n = f.book.Numberpages();
    struct Case {
        int32_t position;
        int32_t page;
    };
    const Case cases[] = {
        {0, 1},                                          // no bookmark
        {f.book.Pages().StartOf(6), 5},                    // an even page: its spread's left page
        {f.book.Pages().StartOf(7) + 3, 7},                // inside an odd page
        {static_cast<int32_t>(f.book.BookText().size()) + 50, n % 2 == 0 ? n - 1 : n}, // past the end
    };
    for (const Case& c : cases) {
        f.stores.storebookmark(f.book.CurrentFile(), c.position);
        f.book.SetCurrentPage(99);
        f.book.ReadBookmark();
        EXPECT_EQ(f.book.CurrentPage(), c.page) << "position " << c.position;
    }
    // With no place kept, the place reached is the start of the current page.
    f.book.SetCurrentPage(9);
    f.book.StorePlaceReached();
    EXPECT_EQ(f.stores.retrievebookmark("/elsewhere/book.txt"), f.book.Pages().StartOf(9));
}

TEST(OpenBook, CacheRecordsAreResetBySide)
{
    OpenBook book;
    for (int box = 4; box < 8; ++box)
        book.SetCachedPage(box, box * 10);
    book.ResetLeftCache();
    EXPECT_EQ(book.CachedPages(), (std::array<int32_t, 8>{-1, -1, -1, -1, -1, -1, 60, 70}));
    book.SetCachedPage(4, 3);
    book.ResetRightCache();
    EXPECT_EQ(book.CachedPages(), (std::array<int32_t, 8>{-1, -1, -1, -1, 3, -1, -1, -1}));
    book.ResetCache();
    EXPECT_EQ(book.CachedPages(), (std::array<int32_t, 8>{-1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(OpenBook, TurnAndGotoTargetsStayWithinTheBook)
{
    OpenBook book;
    OpenBookTestAccess::Pages(book).Numberpages = 10;
    struct Turn {
        int32_t current;
        bool forward;
        bool single;
        int32_t target;
    };
    const Turn turns[] = {
        {4, true, true, 5},   {10, true, true, 10}, {4, false, true, 3},  {1, false, true, 1},
        {4, true, false, 6},  {10, true, false, 10}, {9, true, false, 11}, // a last spread with a left page only
        {6, false, false, 4}, {4, false, false, 2}, {2, false, false, 2}, // no spread before the first
    };
    for (const Turn& t : turns) {
        book.SetCurrentPage(t.current);
        EXPECT_EQ(book.TurnTarget(t.forward, t.single), t.target)
            << t.current << (t.forward ? " forward" : " back") << (t.single ? " one page" : " two pages");
    }
    struct Goto {
        int32_t chosen;
        bool single;
        bool ownNumbers;
        int32_t page;
    };
    const Goto gotos[] = {
        {4, true, true, 4}, {4, true, false, 5}, {40, true, true, 10}, {0, true, true, 1},
        {4, false, false, 5}, {5, false, false, 5}, {40, false, false, 11}, {-3, false, false, 1},
    };
    for (const Goto& g : gotos)
        EXPECT_EQ(book.GotoTarget(g.chosen, g.single, g.ownNumbers), g.page)
            << g.chosen << (g.single ? " one page" : " two pages") << (g.ownNumbers ? " own numbers" : "");
}

TEST(OpenBook, SearchFindsTheNextAndPreviousPageWithTheTermIgnoringCase)
{
    BookFixture f;
    f.Paginate();
    std::string text = f.book.BookText();
    for (int32_t p : {3, 7, 12}) {
        const size_t at = static_cast<size_t>(f.book.Pages().StartOf(p)) - 1;
        const size_t word = text.find('w', at);
        text.replace(word, 6, "Needle");
    }
    f.book.SetText(text);
    f.book.SetCurrentPage(1);
    Told told(f.book);
    for (int32_t expected : {3, 7, 12}) {
        EXPECT_TRUE(f.book.FindMatch("nEEDLE", true));
        EXPECT_EQ(f.book.CurrentPage(), expected);
    }
    EXPECT_FALSE(f.book.FindMatch("needle", true)); // none after the last
    EXPECT_EQ(f.book.CurrentPage(), 12);
    EXPECT_TRUE(f.book.FindMatch("needle", false));
    EXPECT_EQ(f.book.CurrentPage(), 7);
    // A match on the current page only is not found either way.
    const std::string here = text.substr(static_cast<size_t>(f.book.Pages().StartOf(8)) - 1 + 20, 6);
    f.book.SetCurrentPage(8);
    told.lines.clear();
    EXPECT_FALSE(f.book.FindMatch(here, true));
    EXPECT_FALSE(f.book.FindMatch(here, false));
    EXPECT_EQ(f.book.CurrentPage(), 8);
    EXPECT_TRUE(told.lines.empty());
    f.book.SetCurrentPage(1);
    EXPECT_FALSE(f.book.FindMatch("", true));
}

// The text changes in one place, which refuses while a pagination runs over
// it: the run, and the page table it fills, read that text to the end.
TEST(OpenBook, TheTextStaysAsItIsWhileItsPaginationRuns)
{
    BookFixture f;
    f.book.ReindexFile(true);
    const PageTable undisturbed = f.book.Pages();
    const std::string text = f.book.BookText();

    struct Meddler : OpenBookObserver {
        explicit Meddler(OpenBook& b) : book(b) { book.AddObserver(this); }
        ~Meddler() override { book.RemoveObserver(this); }
        // Told in mid-run, once the pages at the reading position are laid out.
        void BookSetUp() override
        {
            tried.push_back(std::string(book.Paginating() ? "running" : "ended") +
                            (book.SetText("Another text.") ? ", text set" : ", text kept") +
                            (book.OpenText("Another book.") ? ", opened" : ", not opened") +
                            (book.CloseBook() ? ", closed" : ", still open"));
        }
        void BookChanged() override { ++changes; }
        OpenBook& book;
        std::vector<std::string> tried;
        int changes = 0;
    } meddler(f.book);
    f.book.ReindexFile(true);

    EXPECT_EQ(meddler.tried, (std::vector<std::string>{"running, text kept, not opened, still open"}));
    EXPECT_EQ(meddler.changes, 0);
    EXPECT_EQ(f.book.BookText(), text);
    EXPECT_TRUE(f.book.BookLoaded());
    EXPECT_EQ(f.book.Pages().PageIndex, undisturbed.PageIndex);
    EXPECT_EQ(f.book.Numberpages(), undisturbed.Numberpages);

    // Once it has ended the text changes, and the subscribers are told.
    EXPECT_FALSE(f.book.Paginating());
    EXPECT_TRUE(f.book.SetText("Another text."));
    EXPECT_EQ(f.book.BookText(), "Another text.");
    EXPECT_TRUE(f.book.CloseBook());
    EXPECT_FALSE(f.book.BookLoaded());
    EXPECT_EQ(f.book.Numberpages(), 0);
    EXPECT_EQ(f.book.BookText(), "Another text.") << "a closed book keeps its text";
    EXPECT_EQ(meddler.changes, 2);
}

// A pagination is under way from the start of the control to its end: the
// messages it lets run before its engine starts and after the engine has
// ended find the book paginating, and a pagination asked for from them runs
// no second one inside the first (whose table would then be kept for the
// first one's measures).
TEST(OpenBook, APaginationAskedForWhileOneIsUnderWayRunsNoSecond)
{
    BookFixture f;
    struct Asker : OpenBookObserver {
        explicit Asker(OpenBook& b) : book(b) { book.AddObserver(this); }
        ~Asker() override { book.RemoveObserver(this); }
        void PaginationProgress(int32_t pages, bool finished) override
        {
            if ((pages >= 0 && !finished) || paginating.size() == 2)
                return;
            paginating.push_back(book.Paginating());
            book.ReindexFile(false);
        }
        OpenBook& book;
        std::vector<bool> paginating;
    } asker(f.book);
    f.book.ReindexFile(true);
    EXPECT_EQ(asker.paginating, (std::vector<bool>{true, true})) << "as the run starts, and once it has ended";
    EXPECT_EQ(f.book.Paginations(), 1);
    EXPECT_FALSE(f.book.Paginating());
}

TEST(OpenBook, BusyIsToldWhenItMovesAndComesDownOnEveryWayOut)
{
    OpenBook book;
    Told told(book);
    try {
        OpenBook::BusySpan busy(book);
        book.SetBusy(true);
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(book.Busy());
    book.SetBusy(false);
    EXPECT_EQ(told.lines, (std::vector<std::string>{"busy", "idle"}));
}

TEST(OpenBook, GeometryComesFromTheChosenBordersAndKeepsSpaceForALine)
{
    BookFixture f;
    f.book.SetBorders(1000, 500, 3000, 3000);
    f.book.SetFont(f.book.FontName(), 14);
    f.book.SetPageBorders(6000, 4000, f.box, f.measuring);
    EXPECT_EQ(f.book.PageTextWidth(), 4500);
    // Borders taller than the box shrink to leave half of it; a taller box
    // takes the chosen borders again.
    EXPECT_DOUBLE_EQ(f.book.TopBorder() + f.book.BottomBorder(), 2000);
    f.book.SetPageBorders(6000, 8000, f.box, f.measuring);
    EXPECT_DOUBLE_EQ(f.book.TopBorder() + f.book.BottomBorder(), 6000);
    f.book.SetPageBorders(6000, 4000, f.box, f.measuring);
    EXPECT_DOUBLE_EQ(f.book.LineHeight(), 240 * 1.1); // the default spacing is a tenth
    EXPECT_EQ(f.book.LinesPerPage(), 7);
    EXPECT_EQ(f.box.FontSize(), 14); // the box took the book's font
    // A text height below one line still makes a page of one line.
    f.measuring.lineHeightTwips = 5000;
    f.book.SetPageBorders(6000, 4000, f.box, f.measuring);
    EXPECT_EQ(f.book.LinesPerPage(), 1);
    EXPECT_FALSE(f.book.LeavesSpaceForText(3000, 3000, 0, 0, 10, 6000, 4000, f.box, f.measuring));
    EXPECT_FALSE(f.book.LeavesSpaceForText(0, 0, 1500, 1500, 10, 6000, 4000, f.box, f.measuring));
    f.measuring.lineHeightTwips = 240;
    EXPECT_TRUE(f.book.LeavesSpaceForText(0, 0, 1500, 1500, 10, 6000, 4000, f.box, f.measuring));
}

class KeptPages : public testing::TestWithParam<bool> {};

TEST_P(KeptPages, TheShownPagesAreKeptAsTheirTextAndStylesUnlessTheyCannotBeDrawnFromIt)
{
    const bool single = GetParam();
    BookFixture f(single);
    OpenBookTestAccess::SetBookLoaded(f.book, false);
    EXPECT_FALSE(f.book.ShownPagesNow()) << "no book";
    OpenBookTestAccess::SetBookLoaded(f.book, true);
    f.Paginate();
    const int32_t n = f.book.Numberpages();
    ASSERT_GT(n, 12);
    EXPECT_EQ(f.book.ShownSpread().ShownSides(), single ? 1u : 2u);

    f.book.SetCurrentPage(8);
    OpenBookTestAccess::Pages(f.book).ItalicIndex[8] = 1;
    const std::optional<ShownPages> kept = f.book.ShownPagesNow();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Sides.size(), f.book.ShownSpread().ShownSides());
    EXPECT_TRUE(kept->Layout.empty()) << "the layout is the drawing side's";
    const ShownPages::Side& right = kept->Sides.back();
    EXPECT_EQ(right.Page, 8);
    EXPECT_EQ(right.Text, engine::LaidOutPageText(f.book.BookText(), f.book.Pages(), 8));
    EXPECT_TRUE(right.Italic);
    EXPECT_FALSE(right.Bold || right.Underline);
    if (!single) {
        EXPECT_EQ(kept->Sides.front().Page, 7);
        EXPECT_FALSE(kept->Sides.front().Italic);
    }

    // A last spread with a left page only keeps an empty right side.
    if (!single) {
        f.book.SetCurrentPage(n + 1);
        const std::optional<ShownPages> last = f.book.ShownPagesNow();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->Sides.front().Page, n);
        EXPECT_EQ(last->Sides.back().Page, 0);
        EXPECT_TRUE(last->Sides.back().Text.empty());
    }

    struct Case {
        const char* why;
        std::function<void()> make;
    };
    const Case none[] = {
        {"pagination running", [&] { OpenBookTestAccess::SetPaginating(f.book, true); }},
        {"the cover page", [&] {
             f.book.SetCoverShown(true);
             f.book.SetCurrentPage(single ? 1 : 2);
         }},
        {"a picture", [&] {
             const size_t at = static_cast<size_t>(f.book.Pages().StartOf(8)) - 1 + 21;
             OpenBookTestAccess::Text(f.book).replace(at, 6, "[IMG=1");
         }},
    };
    const std::string text = f.book.BookText();
    for (const Case& c : none) {
        f.book.SetCurrentPage(8);
        c.make();
        EXPECT_FALSE(f.book.ShownPagesNow()) << c.why;
        OpenBookTestAccess::SetPaginating(f.book, false);
        f.book.SetCoverShown(false);
        f.book.SetText(text);
    }
}

INSTANTIATE_TEST_SUITE_P(PageModes, KeptPages, testing::Bool(),
                         [](const auto& info) { return info.param ? "OnePage" : "TwoPages"; });

TEST(OpenBook, TheLayoutKeyChangesWithWhatMovesOrRestylesThePages)
{
    BookFixture f;
    auto key = [&](bool cover = false, double width = 6000) { return f.book.LayoutKey(cover, width, 4000, width, 4000); };
    const std::string before = key();
    EXPECT_EQ(key(), before);
    struct Case {
        const char* what;
        std::function<std::string()> change;
    };
    const Case cases[] = {
        {"a cover page", [&] { return key(true); }},
        {"the page box width", [&] { return key(false, 6015); }},
        {"the font size", [&] {
             f.book.SetFont(f.book.FontName(), 11);
             return key();
         }},
        {"the font", [&] {
             f.book.SetFont("Arial", f.book.FontSize());
             return key();
         }},
        {"justification", [&] {
             f.book.SetJustify(!f.book.Justify());
             return key();
         }},
        {"the paragraph indent", [&] {
             f.book.SetIndented(!f.book.Indented());
             return key();
         }},
        {"the page mode", [&] {
             f.book.SetSinglePage(!f.book.SinglePage());
             return key();
         }},
        {"the lines on a page", [&] {
             OpenBookTestAccess::SetLinesPerPage(f.book, static_cast<int16_t>(f.book.LinesPerPage() + 1));
             return key();
         }},
    };
    const OpenBook& b = f.book;
    const double size = b.FontSize();
    const std::string font = b.FontName();
    const bool justify = b.Justify();
    const bool indented = b.Indented();
    const int16_t lines = b.LinesPerPage();
    for (const Case& c : cases) {
        EXPECT_NE(c.change(), before) << c.what;
        f.book.SetFont(f.book.FontName(), size);
        f.book.SetFont(font, f.book.FontSize());
        f.book.SetJustify(justify);
        f.book.SetIndented(indented);
        OpenBookTestAccess::SetLinesPerPage(f.book, lines);
        f.book.SetSinglePage(false);
        EXPECT_EQ(key(), before) << "back from " << c.what;
    }
}

// Every hook a subscriber is told, by name; a page as "page <n>".
class EveryHook : public OpenBookObserver {
public:
    explicit EveryHook(OpenBook& book) : book_(book) { book_.AddObserver(this); }
    ~EveryHook() override { book_.RemoveObserver(this); }
    void BookSetUp() override { told.push_back("set up"); }
    void PageChanged(int32_t, int32_t current) override { told.push_back("page " + std::to_string(current)); }
    void BusyChanged(bool busy) override { told.push_back(busy ? "busy" : "idle"); }
    void PaginationProgress(int32_t, bool) override { told.push_back("progress"); }
    void LampChanged(BookLamp) override { told.push_back("lamp"); }
    void FontChanged(const std::string&, double) override { told.push_back("font"); }
    void SearchTermChanged(const std::string&) override { told.push_back("search term"); }
    void JustifyChanged(bool) override { told.push_back("justify"); }
    void IndentChanged(bool) override { told.push_back("indent"); }
    void BarHiddenChanged(bool) override { told.push_back("bar"); }
    void BlankDesktopChanged(bool) override { told.push_back("backdrop"); }
    void BookChanged() override { told.push_back("book"); }
    void GeometryChanged() override { told.push_back("geometry"); }
    void ContextPageBoxChanged(int16_t) override { told.push_back("context box"); }
    void PageModeChanged(bool) override { told.push_back("page mode"); }
    void PaperChanged() override { told.push_back("paper"); }
    std::vector<std::string> told;

private:
    OpenBook& book_;
};

// A setter tells its one hook once when it changes what it sets, and nothing
// when it sets what is there already.
TEST(OpenBook, EverySetterTellsOnceAndOnlyOnAChange)
{
    struct Case {
        const char* setter;
        std::function<void(OpenBook&, BookFixture&)> set;
        const char* told; // nullptr: the value set is the one there
    };
    const Case cases[] = {
        {"SetCurrentPage", [](OpenBook& b, BookFixture&) { b.SetCurrentPage(5); }, "page 5"},
        {"SetBusy", [](OpenBook& b, BookFixture&) { b.SetBusy(true); }, "busy"},
        {"SetText", [](OpenBook& b, BookFixture&) { b.SetText("Another text."); }, "book"},
        {"OpenText", [](OpenBook& b, BookFixture&) { b.OpenText("Another book."); }, "book"},
        {"OpenText of the open text", [](OpenBook& b, BookFixture&) { b.OpenText(b.BookText()); }, nullptr},
        {"CloseBook", [](OpenBook& b, BookFixture&) { b.CloseBook(); }, "book"},
        {"SetCurrentFile", [](OpenBook& b, BookFixture&) { b.SetCurrentFile("/books/other.txt"); }, "book"},
        {"SetCoverShown", [](OpenBook& b, BookFixture&) { b.SetCoverShown(true); }, "book"},
        {"SetFont", [](OpenBook& b, BookFixture&) { b.SetFont("Arial", 12); }, "font"},
        {"SetFont, a size out of range", [](OpenBook& b, BookFixture&) { b.SetFont(b.FontName(), 60); }, nullptr},
        {"SetSearchTerm", [](OpenBook& b, BookFixture&) { b.SetSearchTerm("harbour"); }, "search term"},
        {"SetJustify", [](OpenBook& b, BookFixture&) { b.SetJustify(false); }, "justify"},
        {"SetIndented", [](OpenBook& b, BookFixture&) { b.SetIndented(false); }, "indent"},
        {"SetBarHidden", [](OpenBook& b, BookFixture&) { b.SetBarHidden(true); }, "bar"},
        {"SetBlankDesktop", [](OpenBook& b, BookFixture&) { b.SetBlankDesktop(true); }, "backdrop"},
        {"ChooseBlankDesktop", [](OpenBook& b, BookFixture&) { b.ChooseBlankDesktop(true); }, "backdrop"},
        {"SetBorders", [](OpenBook& b, BookFixture&) { b.SetBorders(500, 400, 300, 550); }, "geometry"},
        {"SetSentenceSpacingPercent", [](OpenBook& b, BookFixture&) { b.SetSentenceSpacingPercent(25); }, "geometry"},
        {"SetPageBorders", [](OpenBook& b, BookFixture& f) { b.SetPageBorders(5000, 4000, f.box, f.measuring); },
         "geometry"},
        {"SetPageBorders, the same box", [](OpenBook& b, BookFixture& f) {
             b.SetPageBorders(6000, 4000, f.box, f.measuring);
         }, nullptr},
        {"SetContextPageBox", [](OpenBook& b, BookFixture&) { b.SetContextPageBox(1); }, "context box"},
        {"SetSinglePage", [](OpenBook& b, BookFixture&) { b.SetSinglePage(true); }, "page mode"},
        // A mode switch that hides the bar with it is one piece of news.
        {"SetPageMode, the mode and the bar", [](OpenBook& b, BookFixture&) { b.SetPageMode(true, true); },
         "page mode"},
        {"SetPageMode, the bar alone", [](OpenBook& b, BookFixture&) { b.SetPageMode(false, true); }, "bar"},
        {"SetPaper, the paper colour", [](OpenBook& b, BookFixture&) { b.SetPaper({0x102030, b.InkColour(), 1}); },
         "paper"},
        {"SetPaper, colours and texture at once", [](OpenBook& b, BookFixture&) { b.SetPaper({0x102030, 0x405060, 3}); },
         "paper"},
        {"SetPaper, the paper there", [](OpenBook& b, BookFixture&) { b.SetPaper(b.Paper()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        BookFixture f(false, 300);
        EveryHook hooks(f.book);
        c.set(f.book, f);
        EXPECT_EQ(hooks.told, c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        hooks.told.clear();
        c.set(f.book, f);
        EXPECT_TRUE(hooks.told.empty()) << "set again to what it is";
    }
}

// Turns past both ends of the book tell only pages of the book: in one-page
// mode pages 1 to the last, in two-page mode right-hand pages whose spread
// begins on a page of the book (an odd count ends on a spread with its left
// page only); a turn that cannot move tells nothing. A spread shown from its
// left page is told once, at its right-hand page.
TEST(OpenBook, TurnsTellNoPageOutsideTheBook)
{
    for (const bool single : {true, false}) {
        for (const int32_t n : {9, 10}) {
            SCOPED_TRACE(std::string(single ? "one page, " : "two pages, ") + std::to_string(n) + " pages");
            ResetReaderOptions();
            OpenBook book;
            book.SetSinglePage(single);
            OpenBookTestAccess::Pages(book).Numberpages = n;
            const int32_t step = single ? 1 : 2;
            const int32_t first = single ? 1 : 2;
            const int32_t last = single ? n : n + n % 2;
            EveryHook hooks(book);
            book.ShowSpreadFrom(1);
            EXPECT_EQ(book.CurrentPage(), first);
            hooks.told.clear();
            book.ShowSpreadFrom(5);
            EXPECT_EQ(hooks.told, (std::vector<std::string>{"page " + std::to_string(single ? 5 : 6)}));
            book.ShowSpreadFrom(1);
            hooks.told.clear();

            std::vector<std::string> expected;
            for (int i = 0; i < 2; ++i)
                book.TurnPage(false);
            for (int i = 0; i < n + 2; ++i)
                book.TurnPage(true);
            for (int32_t p = first + step; p <= last; p += step)
                expected.push_back("page " + std::to_string(p));
            EXPECT_EQ(book.CurrentPage(), last);
            for (int i = 0; i < n + 2; ++i)
                book.TurnPage(false);
            for (int32_t p = last - step; p >= first; p -= step)
                expected.push_back("page " + std::to_string(p));
            EXPECT_EQ(book.CurrentPage(), first);
            EXPECT_EQ(hooks.told, expected);
            for (const std::string& told : hooks.told) {
                const int32_t page = std::stoi(told.substr(5));
                const int32_t shownFirst = single ? page : page - 1;
                EXPECT_TRUE(shownFirst >= 1 && shownFirst <= n) << told;
            }
        }
    }
    ResetReaderOptions();
}

// The reading position set ahead of the pages that show it (from a bookmark,
// or a bookmark gone to at rest) is set while the book is busy, so no
// subscriber draws it from pages not yet laid out for it; the subscriber that
// sets the book up draws it.
TEST(OpenBook, APositionAheadOfItsPagesIsSetWhileTheBookIsBusy)
{
    BookFixture f;
    f.Paginate();
    const int32_t mark = f.book.Pages().StartOf(7) + 3;
    f.stores.storebookmark(f.book.CurrentFile(), mark);
    f.book.SetCurrentPage(1);
    Told told(f.book);
    f.book.ReadBookmark();
    EXPECT_EQ(told.lines, (std::vector<std::string>{"busy", "page 1 to 7", "idle"}));
    told.lines.clear();
    f.book.SetCurrentPage(1);
    told.lines.clear();
    OpenBookTestAccess::PassedPage(f.book, mark);
    EXPECT_EQ(told.lines, (std::vector<std::string>{"busy", "page 1 to 8", "set up at 8", "idle"}));
    // A load holds the book busy already.
    f.book.SetBusy(true);
    told.lines.clear();
    f.book.SetCurrentPage(1);
    f.book.ReadBookmark();
    EXPECT_EQ(told.lines, (std::vector<std::string>{"page 8 to 1", "page 1 to 7"}));
    f.book.SetBusy(false);
}

} // namespace
