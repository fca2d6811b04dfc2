#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "view/PageView.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Variant.h"
#include "reader/Twips.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "support/Fixtures.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ViewTestAccess.h"
#include "support/WindowPlace.h"
#include "ReaderStart.h"
#include "support/BookTestAccess.h"

namespace {

// One pixel of slack for sizes that pass through whole pixels.
const double kPixel = reader::TwipsPerPixel();

class WindowSizing : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        cSharedLang::Instance().LangID = "English";
    }
    void Start(const std::string& settings = "")
    {
        if (!settings.empty()) WriteBytes(rt::DataFolder() + "/Quirelle.ini", settings);
        window = std::make_unique<frmMain>();
        ASSERT_TRUE(window->Form_Load());
    }
    // Starts with a long book open, turned to a later spread.
    void StartReading() { ReadLaterSpread(ParagraphBook(books, "Long.txt", 400)); }
    void Resize(int width, int height) { ResizeWindow(*window, width, height); }
    void Settle() { SettleWindow(*window); }
    int64_t Paginations() { return ReaderTestAccess::Book(*window).Paginations(); }
    void PressKey(Qt::Key key)
    {
        QTest::keyPress(window.get(), key);
        QTest::keyRelease(window.get(), key);
    }
    double Setting(const char* key) { return rt::CDbl(cSHAREDSettings::Instance().sGet(key, rt::Variant(-1.0))); }
    // A start of the reader on this data folder (the bookmarks read afresh
    // from their file) with book, read as reading says and quit; answers the
    // place it stored.
    int32_t Session(const std::string& book, const std::function<void()>& reading)
    {
        mSharedBookmarks::ResetForTests();
        reader::SetProgramCommandLine("\"" + book + "\"");
        window = std::make_unique<frmMain>();
        window->resize(700, 500);
        EXPECT_TRUE(window->Form_Load());
        Settle();
        EXPECT_TRUE(window->BookLoaded());
        if (window->BookLoaded()) reading();
        Settle();
        window->Quit();
        window.reset();
        mSharedBookmarks::ResetForTests();
        return mSharedBookmarks::retrievebookmark(book);
    }

    TempDir books;
};

} // namespace

// Dragging an edge: each step lays the book out at once, the pagination
// waits for the size to be still and then runs once, at the same text.
TEST_F(WindowSizing, ABurstOfResizesPaginatesOnceAtTheSameText)
{
    StartReading();
    const int32_t position = ReadPlace();
    const int64_t before = Paginations();
    for (int step = 0; step < 6; ++step) {
        Resize(640 + 20 * step, 450 + 15 * step);
        QTest::qWait(100);
    }
    EXPECT_EQ(Paginations(), before) << "no pagination while the size still changes";
    EXPECT_TRUE(window->TimerRunResize->isActive());
    Settle();
    EXPECT_EQ(Paginations(), before + 1);
    EXPECT_TRUE(Shows(position));
    EXPECT_DOUBLE_EQ(ReaderTestAccess::LastResizeWidth(*window), window->WindowWidth());
}

// A drag that ends at the size the book is laid out for paginates nothing,
// and the pages shown come back in the boxes the view laid out on the way.
TEST_F(WindowSizing, ADragBackToTheSizeLaidOutShowsThePagesAgain)
{
    StartReading();
    const int32_t position = ReadPlace();
    const int64_t before = Paginations();
    const int width = window->width();
    const int height = window->height();
    Resize(width - 60, height - 40);
    Resize(width, height);
    const int64_t drawn = PageViewTestAccess::PagesDrawn(*window->view);
    Settle();
    EXPECT_EQ(Paginations(), before);
    EXPECT_GT(PageViewTestAccess::PagesDrawn(*window->view), drawn) << "the pages shown are drawn again";
    EXPECT_TRUE(Shows(position));
}

// A resize while a pagination runs waits for it, ticking, and then relays once.
TEST_F(WindowSizing, AResizeDuringPaginationWaitsForIt)
{
    StartReading();
    const int32_t position = ReadPlace();
    const int64_t before = Paginations();
    OpenBookTestAccess::SetPaginating(ReaderTestAccess::Book(*window), true);
    Resize(760, 540);
    QTest::qWait(2300);
    EXPECT_EQ(Paginations(), before);
    EXPECT_TRUE(window->TimerRunResize->isActive()) << "still waiting";
    OpenBookTestAccess::SetPaginating(ReaderTestAccess::Book(*window), false);
    Settle();
    EXPECT_EQ(Paginations(), before + 1);
    EXPECT_TRUE(Shows(position));
}

// Minimising and restoring to the same size paginate nothing.
TEST_F(WindowSizing, MinimiseAndRestorePaginateNothing)
{
    StartReading();
    const int64_t before = Paginations();
    window->setWindowState(Qt::WindowMinimized);
    Resize(window->width(), window->height());
    Settle();
    window->setWindowState(Qt::WindowNoState);
    Resize(window->width(), window->height());
    Settle();
    EXPECT_EQ(Paginations(), before);
    EXPECT_FALSE(window->StartupResizing());
}

// The relayout keeps the window inside its limits; without a book it runs at
// once and draws the welcome page.
TEST_F(WindowSizing, TheWindowStaysInsideItsLimits)
{
    struct Case {
        const char* what;
        bool barHidden;
        int width, height; // pixels asked for
        double wantWidth, wantHeight; // outer twips; 0 = the available area
    };
    const Case cases[] = {
        {"too small with the bar", false, 200, 100, 9500, 6570},
        {"too small without the bar", true, 200, 100, 3500, 6570},
        {"larger than the screen", false, 5000, 4000, 0, 0},
    };
    Start();
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->SetBarHidden(c.barHidden);
        ReaderTestAccess::SetLastResize(*window, 0, 0);
        Resize(c.width, c.height);
        EXPECT_FALSE(window->TimerRunResize->isActive()) << "no book: the relayout runs at once";
        EXPECT_NEAR(window->WindowWidth(), c.wantWidth ? c.wantWidth : reader::Twips(area.width()), kPixel);
        EXPECT_NEAR(window->WindowHeight(), c.wantHeight ? c.wantHeight : reader::Twips(area.height()), kPixel);
    }
    EXPECT_EQ(Paginations(), 0);
}

// A stored size that is tiny, unreadable or huge is brought inside the limits.
TEST_F(WindowSizing, AStoredSizeOutsideTheLimitsIsBroughtInside)
{
    struct Case {
        const char* settings;
        double wantWidth, wantHeight; // 0 = the available area
    };
    const Case cases[] = {
        {"WINWIDTH,1\r\nWINHEIGHT,1\r\n", 9500, 6570},
        {"WINWIDTH,wide\r\nWINHEIGHT,\r\n", 9500, 6570},
        {"WINWIDTH,-400\r\nWINHEIGHT,7000\r\n", 9500, 7000},
        {"WINWIDTH,999999\r\nWINHEIGHT,7000\r\n", 0, 7000},
    };
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ResetReaderOptions();
        Start(c.settings);
        EXPECT_NEAR(window->WindowWidth(), c.wantWidth ? c.wantWidth : reader::Twips(area.width()), kPixel);
        EXPECT_NEAR(window->WindowHeight(), c.wantHeight ? c.wantHeight : reader::Twips(area.height()), kPixel);
        window.reset();
    }
}

// The keys 1 and 2 switch the page mode at the same text, each mode with its
// own remembered window size; a first switch keeps the present size.
TEST_F(WindowSizing, ThePageModeSwitchKeepsTheTextAndEachModesSize)
{
    StartReading();
    const double spreadWidth = window->WindowWidth();
    const double spreadHeight = window->WindowHeight();

    // The place the start went to, on the right-hand page of its spread.
    int32_t position = ReadPlace();
    int64_t before = Paginations();
    PressKey(Qt::Key_1);
    EXPECT_TRUE(ReaderTestAccess::Book(*window).SinglePage());
    EXPECT_TRUE(window->BarHidden());
    EXPECT_EQ(Setting("WinWidth"), spreadWidth);
    EXPECT_EQ(Setting("WinHeight"), spreadHeight);
    EXPECT_NEAR(window->WindowWidth(), spreadWidth, kPixel) << "no single-page size yet";
    EXPECT_TRUE(Shows(position));
    Settle();
    EXPECT_EQ(Paginations(), before + 1) << "the switch paginates once, the deferred relayout not again";

    // A narrow single page, below the minimum of the spread with its bar.
    Resize(300, 450);
    Settle();
    const double singleWidth = window->WindowWidth();
    const double singleHeight = window->WindowHeight();
    EXPECT_LT(singleWidth, 9500);

    ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[9] + 3);
    position = FirstShown();
    const int32_t singleFirst = position;
    before = Paginations();
    PressKey(Qt::Key_2);
    EXPECT_FALSE(ReaderTestAccess::Book(*window).SinglePage());
    EXPECT_FALSE(window->BarHidden());
    EXPECT_EQ(Setting("SingleWinWidth"), singleWidth);
    EXPECT_EQ(Setting("SingleWinHeight"), singleHeight);
    EXPECT_NEAR(window->WindowWidth(), spreadWidth, kPixel);
    EXPECT_NEAR(window->WindowHeight(), spreadHeight, kPixel);
    EXPECT_TRUE(Shows(position));

    // Straight back: the page shown before the switch there and back, not
    // the one holding the start of the spread, which began before it.
    PressKey(Qt::Key_1);
    EXPECT_NEAR(window->WindowWidth(), singleWidth, kPixel);
    EXPECT_NEAR(window->WindowHeight(), singleHeight, kPixel);
    EXPECT_EQ(FirstShown(), singleFirst);
    Settle();
    EXPECT_EQ(Paginations(), before + 2);
}

// The news of a mode switch or of the bar, counted.
struct LayoutNews : OpenBookObserver {
    explicit LayoutNews(OpenBook& book) : book_(book) { book_.AddObserver(this); }
    ~LayoutNews() override { book_.RemoveObserver(this); }
    void PageModeChanged(bool) override { ++told; }
    void BarHiddenChanged(bool) override { ++told; }
    void PageChanged(int32_t, int32_t) override { ++pages; }
    void BookSetUp() override { ++setUps; }
    OpenBook& book_;
    int told = 0;
    int pages = 0;
    int setUps = 0;
};

// A page mode switch, with the window's size for the mode, and the bar
// shown on a window too narrow for it are each told once and lay the boxes
// out once, for the window as it ends up; the one pagination that follows
// sets the book up once and tells its new page at most once, in either mode.
TEST_F(WindowSizing, ASwitchOrTheBarLaysThePagesOutOnce)
{
    StartReading();
    OpenBook& book = ReaderTestAccess::Book(*window);
    const PageView& view = *window->view;
    struct Step {
        const char* name;
        std::function<void()> act;
        bool checked = true; // a resize only sets up the next step
    };
    const Step steps[] = {
        {"key 1", [&] { PressKey(Qt::Key_1); }},
        {"a narrow single page", [&] { Resize(300, 450); }, false},
        {"key 2", [&] { PressKey(Qt::Key_2); }},
        {"key 1 to the narrow size", [&] { PressKey(Qt::Key_1); }},
        {"key 2 again", [&] { window->UpdateBookMode(false, false); }},
        {"the bar hidden", [&] { window->mnuToggleBar_Click(); }},
        {"a narrow window", [&] { Resize(300, 450); }, false},
        {"the bar shown and the window widened", [&] { window->mnuToggleBar_Click(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Settle();
        LayoutNews news(book);
        const int64_t layouts = PageViewTestAccess::Layouts(view);
        s.act();
        if (!s.checked)
            continue;
        EXPECT_EQ(news.told, 1);
        EXPECT_EQ(PageViewTestAccess::Layouts(view) - layouts, 1);
        // Laid out for the window as it ends: a layout now gives the same frames.
        Settle();
        EXPECT_EQ(news.setUps, 1);
        EXPECT_LE(news.pages, 1);
        const double laidOutWidth = view.FrameWidth(0);
        const double laidOutHeight = view.FrameHeight(0);
        window->view->DrawBook();
        EXPECT_EQ(view.FrameWidth(0), laidOutWidth);
        EXPECT_EQ(view.FrameHeight(0), laidOutHeight);
    }
    EXPECT_FALSE(book.SinglePage());
    EXPECT_FALSE(book.BarHidden());
    EXPECT_NEAR(window->WindowWidth(), 9500, kPixel);
}

// Hiding and showing the control bar: one pagination each at the same text;
// showing widens a narrow window to the bar's minimum.
TEST_F(WindowSizing, TheBarHidesAndShowsAtTheSameText)
{
    StartReading();
    int32_t position = ReadPlace();
    int64_t before = Paginations();
    window->Picture1_Click();
    EXPECT_TRUE(window->BarHidden());
    EXPECT_FALSE(window->Frame1->isVisibleTo(window.get()));
    EXPECT_EQ(window->Picture1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(Paginations(), before + 1);
    EXPECT_TRUE(Shows(position));

    Resize(300, 450);
    Settle();
    EXPECT_LT(window->WindowWidth(), 9500) << "without the bar the window may be narrow";

    position = ReadPlace();
    before = Paginations();
    window->mnuToggleBar_Click();
    EXPECT_FALSE(window->BarHidden());
    EXPECT_TRUE(window->Frame1->isVisibleTo(window.get()));
    EXPECT_EQ(window->Picture1->frameShape(), QFrame::Box);
    EXPECT_NEAR(window->WindowWidth(), 9500, kPixel);
    EXPECT_TRUE(Shows(position));
    Settle();
    EXPECT_EQ(Paginations(), before + 1);

    // While a pagination runs, none of the toggles changes anything.
    OpenBookTestAccess::SetPaginating(ReaderTestAccess::Book(*window), true);
    window->Picture1_Click();
    window->mnuToggleBar_Click();
    window->Form_DblClick();
    OpenBookTestAccess::SetPaginating(ReaderTestAccess::Book(*window), false);
    EXPECT_FALSE(window->BarHidden());
    EXPECT_EQ(Paginations(), before + 1);
}

// Without a book the toggle lays out and draws the welcome page, paginating nothing.
TEST_F(WindowSizing, TheBarTogglesWithoutABook)
{
    Start();
    window->Form_DblClick();
    EXPECT_TRUE(window->BarHidden());
    window->Form_DblClick();
    EXPECT_FALSE(window->BarHidden());
    EXPECT_EQ(Paginations(), 0);
}

// The keys 1 and 2 on a book's first spread (the cover page on the left, the
// first text page on the right): the page shown in either mode holds the text
// the reader was reading, with or without a cover picture.
TEST_F(WindowSizing, TheModeSwitchOnTheFirstSpreadShowsTheFirstText)
{
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with a cover picture" : "without a cover picture");
        const std::string book = ParagraphBook(books, picture ? "Pictured.txt" : "Short.txt", 30);
        if (picture) {
            QImage cover(40, 60, QImage::Format_RGB32);
            cover.fill(Qt::red);
            ASSERT_TRUE(cover.save(QString::fromStdString(books.file("Pictured.jpg"))));
        }
        ASSERT_TRUE(OpenInNewWindow(window, book));
        const OpenBook& open = ReaderTestAccess::Book(*window);
        ASSERT_TRUE(open.CoverShown());
        ASSERT_EQ(open.CurrentPage(), 2);
        const int32_t firstText = Pages().PageIndex[2];

        PressKey(Qt::Key_1);
        Settle();
        ASSERT_TRUE(ReaderTestAccess::Book(*window).SinglePage());
        EXPECT_FALSE(open.CurrentPage() == 1 && open.CoverShown()) << "the page shown is no cover";
        EXPECT_EQ(open.CoverShown(), picture) << "no empty cover page in single-page mode";
        EXPECT_TRUE(Shows(firstText));
        EXPECT_FALSE(window->view->CoverVisible());

        PressKey(Qt::Key_2);
        Settle();
        ASSERT_FALSE(ReaderTestAccess::Book(*window).SinglePage());
        EXPECT_TRUE(open.CoverShown()) << "the cover page is back on the left";
        EXPECT_EQ(open.CurrentPage(), 2);
        EXPECT_TRUE(Shows(firstText));
        window.reset();
        ResetReaderOptions();
    }
}

// Relayouts there and back (the bar hidden and shown, one page and two) keep
// the first page shown, wherever the reader is.
TEST_F(WindowSizing, RelayoutsThereAndBackKeepTheFirstPageShown)
{
    StartReading();
    struct Relayout {
        const char* name;
        std::function<void()> there, back;
    };
    const Relayout relayouts[] = {
        {"the bar", [&] { window->Picture1_Click(); }, [&] { window->Picture1_Click(); }},
        {"the page mode", [&] { PressKey(Qt::Key_1); }, [&] { PressKey(Qt::Key_2); }},
    };
    for (const Relayout& relayout : relayouts) {
        for (int page = 5; page <= 12; ++page) {
            SCOPED_TRACE(std::string(relayout.name) + ", page " + std::to_string(page));
            ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[static_cast<size_t>(page)] + 5);
            const int32_t first = FirstShown();
            relayout.there();
            Settle();
            relayout.back();
            Settle();
            EXPECT_EQ(FirstShown(), first);
        }
    }
}

// A book left where it opened keeps the place it opened at, whatever layout it
// opened in or was laid out again for: the bar or the page mode another
// reader of the data folder changed gives pages that begin elsewhere, and the
// page that holds the place may begin before it. Leaving it after a turn
// forward stores a place ahead of it.
TEST_F(WindowSizing, ABookLeftWhereItOpenedKeepsThePlaceInAnotherLayout)
{
    const std::string book = ParagraphBook(books, "Long.txt", 400);
    struct Change {
        const char* what;
        std::function<void()> made;
    };
    const Change changes[] = {
        {"the bar hidden", [&] { window->Picture1_Click(); }},
        {"one-page mode", [&] { PressKey(Qt::Key_1); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (const char* name : {"Quirelle.ini", "BookMarks.ini"})
            QFile::remove(QString::fromStdString(rt::DataFolder() + "/" + name));
        // Read to a later spread and left there.
        const int32_t place = Session(book, [&] {
            ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[12] + 5);
            PressKey(Qt::Key_Right);
        });
        ASSERT_GT(place, 1);
        // The other reader opens it, changes the layout and quits.
        const int32_t afterChange = Session(book, [&] {
            EXPECT_TRUE(Shows(place));
            change.made();
            Settle();
            EXPECT_TRUE(Shows(place));
        });
        EXPECT_EQ(afterChange, place);
        // Opened in that layout and left unmoved.
        bool midPage = false;
        const int32_t unmoved = Session(book, [&] {
            EXPECT_TRUE(Shows(place));
            const std::vector<int32_t>& starts = Pages().PageIndex;
            midPage = std::find(starts.begin(), starts.end(), place) == starts.end();
        });
        EXPECT_EQ(unmoved, place);
        EXPECT_TRUE(midPage) << "the place begins no page in this layout";
        // A turn forward goes ahead of it.
        EXPECT_GT(Session(book, [&] { PressKey(Qt::Key_Right); }), place);
    }
}

// A reload of the book (Ctrl+L, or a formatting option that converts it
// again) stores what a quit stores: the place reached. Where the pages shown
// were laid out for a place no move has left since (the book opened at a
// place another layout stored, or laid out again after a turn), that place
// falls mid-page, and storing the start of its page would move the reader
// back in every other layout. The reload opens at the place, and a quit
// after it stores it again.
TEST_F(WindowSizing, AReloadOrAQuitStoresThePlaceReachedNotThePageStart)
{
    const std::string book = ParagraphBook(books, "Long.txt", 400);
    const auto clearDataFolder = [] {
        for (const char* name : {"Quirelle.ini", "BookMarks.ini"})
            QFile::remove(QString::fromStdString(rt::DataFolder() + "/" + name));
        ResetReaderOptions();
    };
    const auto turnToLaterSpread = [&] {
        ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[12] + 5);
        PressKey(Qt::Key_Right);
    };
    const auto hideTheBar = [&] {
        window->Picture1_Click();
        Settle();
    };
    const auto midPage = [&](int32_t place) {
        const std::vector<int32_t>& starts = Pages().PageIndex;
        return std::find(starts.begin(), starts.end(), place) == starts.end();
    };
    struct Road {
        const char* name;
        std::function<void()> taken; // nothing for a plain quit
    };
    const Road roads[] = {
        {"a quit", nullptr},
        {"Ctrl+L",
         [&] {
             QTest::keyPress(window.get(), Qt::Key_L, Qt::ControlModifier);
             QTest::keyRelease(window.get(), Qt::Key_L, Qt::ControlModifier);
         }},
        {"Smart Quotes", [&] { window->mnuSmartQuotes_Click(); }},
        {"Underscores", [&] { window->mnuUnderscores_Click(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // The road taken, then a quit; the place it and the quit store.
        const auto leave = [&](int32_t place) {
            ASSERT_TRUE(midPage(place)) << "the place begins no page in this layout";
            if (!road.taken)
                return;
            road.taken();
            Settle();
            ASSERT_TRUE(window->BookLoaded());
            EXPECT_EQ(mSharedBookmarks::retrievebookmark(book), place) << "stored by the reload";
            EXPECT_TRUE(Shows(place)) << "the reload opens at the place";
        };
        {
            SCOPED_TRACE("opened at a place stored in another layout");
            clearDataFolder();
            const int32_t place = Session(book, turnToLaterSpread);
            ASSERT_EQ(Session(book, hideTheBar), place);
            EXPECT_EQ(Session(book, [&] { leave(place); }), place);
        }
        {
            SCOPED_TRACE("a turn, then the pages laid out again");
            clearDataFolder();
            int32_t place = 0;
            const int32_t stored = Session(book, [&] {
                turnToLaterSpread();
                place = FirstShown();
                hideTheBar();
                ASSERT_TRUE(Shows(place));
                leave(place);
            });
            EXPECT_EQ(stored, place);
        }
    }
    ResetReaderOptions();
}

// A page mode switch leaves the whole window, frame included, on the screen's
// available area: a size remembered larger than the screen is cut to it, and
// a window standing low or to the side is moved onto it.
TEST_F(WindowSizing, APageModeSwitchPutsTheWindowWhollyOnTheScreen)
{
    StartReading();
    window->show();
    QCoreApplication::processEvents();
    const QRect area = window->screen()->availableGeometry();
    const double tooWide = reader::Twips(area.width() + 800);
    const double tooHigh = reader::Twips(area.height() + 400);
    const double small = reader::Twips(area.width() / 2);
    struct Case {
        const char* name;
        double width, height; // remembered for the mode entered, twips
        QPoint at;            // where the window stands before the switch
    };
    const Case cases[] = {
        {"a remembered size larger than the screen", tooWide, tooHigh, area.topLeft() + QPoint(40, 30)},
        {"a window standing low", small, small, QPoint(area.x() + 10, area.bottom() - 120)},
        {"a window standing off to the right", small, small, QPoint(area.right() - 100, area.y() + 20)},
    };
    for (const Case& c : cases) {
        for (const Qt::Key key : {Qt::Key_1, Qt::Key_2}) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_1 ? ", one page" : ", two pages"));
            cSHAREDSettings& store = cSHAREDSettings::Instance();
            store.sSet(key == Qt::Key_1 ? "SingleWinWidth" : "WinWidth", rt::Variant(c.width));
            store.sSet(key == Qt::Key_1 ? "SingleWinHeight" : "WinHeight", rt::Variant(c.height));
            window->move(c.at);
            QCoreApplication::processEvents();
            PressKey(key);
            Settle();
            const QRect frame = window->frameGeometry();
            EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                              << "x" << frame.height() << " on " << area.width() << "x"
                                              << area.height();
        }
    }
}

namespace {

// The pump of a load in a reader window: the window is resized at the moment
// a test names; the relayout timer's second ends tickAt pumps later (its tick
// runs then, as the timer's would); and once the reading position is drawn
// while the load is still under way the reader turns two spreads, each as
// soon as the pages it brings are laid out.
class LoadPump : public rt::IPump {
public:
    LoadPump(frmMain& window, std::function<bool(frmMain&)> resizeNow, int tickAt)
        : window_(window), resizeNow_(std::move(resizeNow)), tickAt_(tickAt), real_(rt::Pump())
    {
        rt::SetPump(this);
    }
    ~LoadPump() override { rt::SetPump(nullptr); }

    void ProcessEvents() override
    {
        if (!inside_) {
            RaisedFlag inside(inside_);
            if (resized)
                ++afterResize;
            if (!turned && window_.BookLoaded() && !window_.Busy() && window_.view->TurnRunsNow(true)) {
                window_.view->NextPage();
                turned = ++turns == 2;
                const OpenBook& book = ReaderTestAccess::Book(window_);
                const int32_t page = book.CurrentPage();
                position = book.Pages().PageIndex[static_cast<size_t>(page % 2 == 0 ? page - 1 : page)];
            }
            // A resize while the book is paginated comes after the turns.
            if (!resized && resizeNow_(window_) && (turned || !window_.Paginating())) {
                resized = true;
                const int16_t lines = ReaderTestAccess::Book(window_).LinesPerPage();
                const int64_t drawn = PageViewTestAccess::PagesDrawn(*window_.view);
                ResizeWindow(window_, 780, 560);
                relaidAtResize = ReaderTestAccess::LastResizeWidth(window_) == window_.WindowWidth();
                // During the pagination the pages shown are laid out for the new size at once.
                passageAtResize = ReaderTestAccess::Book(window_).LinesPerPage() != lines &&
                                  PageViewTestAccess::PagesDrawn(*window_.view) > drawn;
            }
            if (resized && afterResize == tickAt_ && window_.TimerRunResize->isActive()) {
                window_.TimerRunResize_Timer();
                ticked = true;
                waited = window_.TimerRunResize->isActive();
            }
        }
        real_.ProcessEvents();
    }
    bool InputWaiting() override { return real_.InputWaiting(); }

    bool resized = false;
    bool relaidAtResize = false; // the resize ran the relayout at once
    int afterResize = 0;         // pumps since the resize
    bool turned = false;
    int turns = 0;
    int32_t position = 0; // the start of the first page shown after the turns
    bool passageAtResize = false;
    bool ticked = false;  // the timer ticked during the load
    bool waited = false;  // and its relayout waited (it stops the timer when it runs)

private:
    frmMain& window_;
    std::function<bool(frmMain&)> resizeNow_;
    int tickAt_;
    rt::IPump& real_;
    bool inside_ = false;
};

} // namespace

// A resize while a long book loads: the relayout waits for the load, at
// whichever of its pumps the timer ticks, and the book ends laid out for the
// new size at the passage the reader turned to while it loaded. A resize
// before the load's pagination has begun is laid out by that pagination.
TEST_F(WindowSizing, AResizeWhileALongBookLoadsKeepsThePassageTurnedTo)
{
    const std::string book = ParagraphBook(books, "Long.txt", 6000);
    struct Case {
        const char* when;
        std::function<bool(frmMain&)> now;
        int64_t paginations; // the load's, and the relayout's after it
    };
    const Case cases[] = {
        {"while its text is read", [](frmMain& w) { return !w.BookLoaded(); }, 1},
        {"before its pagination", [](frmMain& w) { return w.BookLoaded() && w.Busy() && !w.Paginating(); }, 1},
        {"while it is paginated", [](frmMain& w) { return w.Paginating() && !w.Busy(); }, 2},
    };
    for (const Case& c : cases) {
        for (int tickAt = 0;; ++tickAt) {
            SCOPED_TRACE(std::string(c.when) + ", the timer ticking " + std::to_string(tickAt) + " pumps later");
            Start();
            Resize(700, 500);
            Settle();
            const int64_t before = Paginations();
            int pumps = 0;
            int32_t position = 0;
            {
                LoadPump pump(*window, c.now, tickAt);
                window->SetCurrentFile(book);
                window->LoadFile(book);
                ASSERT_TRUE(pump.resized);
                ASSERT_TRUE(pump.turned);
                if (c.paginations == 2) {
                    EXPECT_TRUE(pump.passageAtResize) << "the pages shown are laid out for the new size";
                }
                EXPECT_FALSE(pump.relaidAtResize) << "the relayout waits for the load";
                if (pump.ticked) {
                    EXPECT_TRUE(pump.waited) << "the relayout waits for the load";
                }
                pumps = pump.afterResize;
                position = pump.position;
            }
            // The second the timer counts after the load ends.
            if (window->TimerRunResize->isActive())
                window->TimerRunResize_Timer();
            Settle();
            EXPECT_EQ(Paginations() - before, c.paginations);
            EXPECT_GT(ReaderTestAccess::Book(*window).CurrentPage(), 2) << "not back on the first spread";
            EXPECT_TRUE(Shows(position));
            // The pages are those of the window's size: paginated again for
            // it, the book keeps them.
            const auto starts = [&] {
                return std::vector<int32_t>(Pages().PageIndex.begin(),
                                            Pages().PageIndex.begin() + Pages().Numberpages + 1);
            };
            const std::vector<int32_t> kept = starts();
            window->view->SetPageBorders();
            window->ReindexFile(false);
            EXPECT_EQ(starts(), kept);
            window.reset();
            if (tickAt >= pumps || HasFailure())
                break;
        }
    }
}

// A new window, on the welcome page or opening the book its command line
// names, is put wholly on the screen's available area and centred on it,
// wherever it stood before it was first shown (a window manager puts a second
// window into a corner, its foot on the screen's edge); a second window is
// placed as the first.
TEST_F(WindowSizing, ANewWindowOpensWhollyOnTheScreen)
{
    const std::string book = ParagraphBook(books, "Placed.txt", 40);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool withBook : {false, true}) {
        SCOPED_TRACE(withBook ? "a book" : "the welcome page");
        reader::SetProgramCommandLine(withBook ? book : "");
        std::unique_ptr<frmMain> windows[2];
        for (std::unique_ptr<frmMain>& opened : windows) {
            opened = std::make_unique<frmMain>();
            opened->move(area.left(), area.bottom() - 40);
            ASSERT_TRUE(opened->Form_Load());
            opened->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(opened->BookLoaded(), withBook);
            EXPECT_TRUE(CentredWhollyOnScreen(*opened));
        }
    }
    reader::SetProgramCommandLine("");
}

// Side borders too wide for the page of a narrow window shrink to leave it a
// text column, and come back as chosen when the window widens again.
TEST_F(WindowSizing, SideBordersShrunkForANarrowPageComeBackWhenItWidens)
{
    WriteBytes(rt::DataFolder() + "/Quirelle.ini", "SINGLEPAGEMODE,-1\r\nBARHIDDEN,-1\r\nLEFTBORDER,3000\r\nRIGHTBORDER,2000\r\n");
    ASSERT_TRUE(OpenInNewWindow(window, ParagraphBook(books, "Long.txt", 400)));
    const OpenBook& book = ReaderTestAccess::Book(*window);
    ASSERT_TRUE(book.SinglePage());
    struct Step {
        const char* what;
        int width; // pixels asked for
        bool shrunk;
    };
    const Step steps[] = {{"narrow", 300, true}, {"wide", 780, false}, {"narrow again", 320, true},
                          {"wide again", 760, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Resize(step.width, 500);
        Settle();
        const double box = window->view->Page(0).Width();
        if (step.shrunk) {
            ASSERT_LT(box, 5000);
            // Half the page is left, the borders keep their proportion.
            EXPECT_NEAR(book.LeftBorder() + book.RightBorder(), box / 2, 1e-6);
            EXPECT_NEAR(book.LeftBorder() / book.RightBorder(), 1.5, 1e-9);
        } else {
            ASSERT_GT(box, 5000);
            EXPECT_DOUBLE_EQ(book.LeftBorder(), 3000);
            EXPECT_DOUBLE_EQ(book.RightBorder(), 2000);
        }
        EXPECT_DOUBLE_EQ(book.PageTextWidth(), box - book.LeftBorder() - book.RightBorder());
        EXPECT_DOUBLE_EQ(book.TopBorder(), 300) << "the height leaves the chosen top border";
    }
}
