// The reader window's commands while it works: keys pressed while a long book
// loads are carried out (a quit at once, stopping the load or the pagination;
// the rest once the pages are laid out), a quit during a page turn keeps the
// place, a resize during a page turn ends it on its page, and a command that
// shows pages after a resize, before its relayout, runs that relayout first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "view/PageView.h"
#include "engine/ReaderOptions.h"
#include "platform/Clock.h"
#include "reader/KeptReadingPage.h"
#include "reader/ReaderShutdown.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "view/PageViewBox.h"
#include "view/frmPageNav.h"
#include "ReaderStart.h"
#include "support/BookTestAccess.h"
#include "support/Fixtures.h"
#include "support/LogText.h"
#include "support/ReaderTestAccess.h"
#include "support/TempDir.h"
#include "support/ViewTestAccess.h"
#include "support/HookPump.h"

namespace {


class CommandsDuringWork : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        cSharedLang::Instance().LangID = "English";
    }
    void Key(Qt::Key key)
    {
        QTest::keyPress(window.get(), key);
        QTest::keyRelease(window.get(), key);
    }
    // Starts a window and loads a long book, running hook at each pump of the load.
    void LoadLongBook(const std::function<void()>& hook, const std::string& name = "Long.txt")
    {
        StartWindow();
        ResizeWindow(*window, 700, 500);
        SettleWindow(*window);
        book = ParagraphBook(books, name, 6000, name);
        paginationsBefore = ReaderTestAccess::Book(*window).Paginations();
        HookPump pump(hook);
        window->SetCurrentFile(book);
        window->LoadFile(book);
    }

    TempDir books;
    std::string book;
    int64_t paginationsBefore = 0;
};

} // namespace

// Keys pressed while the book is paginated, before its reading pages are
// shown: every one is carried out once they can be, in the order pressed.
TEST_F(CommandsDuringWork, KeysPressedWhileALongBookLoadsAreCarriedOut)
{
    bool pressed = false;
    LoadLongBook([&] {
        if (pressed || !window->Paginating() || !window->Busy())
            return;
        pressed = true;
        for (Qt::Key key : {Qt::Key_B, Qt::Key_Right, Qt::Key_Space, Qt::Key_PageDown})
            Key(key);
    });
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->view->WaitingCommands() == 0; }, 20000))
        << "commands still waiting after the load: " << window->view->WaitingCommands();
    SettleWindow(*window);
    EXPECT_EQ(ReaderTestAccess::Book(*window).CurrentPage(), 8) << "three spreads on from the first";
    EXPECT_TRUE(window->BarHidden());
    EXPECT_EQ(ended, 0);
}

// H, then B, pressed while the start's long book loads under the splash: H
// shows the backdrop at once, as at rest; B waits until the start-up is over
// and the splash is gone, even when the start lets its waiting commands come
// due before it hides the splash, and then hides the bar and lays the book out
// again as it does at rest: never under the splash.
TEST_F(CommandsDuringWork, KeysPressedWhileTheStartsBookLoadsRunOnceTheSplashIsGone)
{
    const auto splashUp = [] {
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmSplash" && w->isVisible())
                return true;
        return false;
    };
    book = ParagraphBook(books, "Start.txt", 6000);
    reader::SetProgramCommandLine(book);
    window = std::make_unique<frmMain>();
    window->resize(700, 500);
    bool pressed = false;
    bool backdropAtOnce = false;
    bool barHiddenUnderSplash = false;
    {
        HookPump pump([&] {
            if (!pressed && window->Paginating() && splashUp()) {
                pressed = true;
                Key(Qt::Key_H);
                backdropAtOnce = window->BlankDesktopVisible();
                Key(Qt::Key_B);
            } else if (pressed && !window->LoadingOrPaginating() && splashUp()) {
                // The load has ended and the splash is still up: the start
                // goes on slowly, as on a busy machine, so that the waiting
                // commands' timer comes due.
                QTest::qWait(50);
                barHiddenUnderSplash = barHiddenUnderSplash || (window->BarHidden() && splashUp());
            }
        });
        ASSERT_TRUE(window->Form_Load());
    }
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(backdropAtOnce);
    EXPECT_FALSE(barHiddenUnderSplash);
    EXPECT_FALSE(splashUp());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->view->WaitingCommands() == 0; }, 20000))
        << "commands still waiting after the load: " << window->view->WaitingCommands();
    SettleWindow(*window);
    EXPECT_TRUE(window->BarHidden());
    EXPECT_TRUE(window->BlankDesktopVisible());
    EXPECT_TRUE(window->BookLoaded());
    EXPECT_EQ(ended, 0);
}

// Q or a close of the window while the book is paginated ends the program at
// once: the pagination stops, and the book whose reading pages were not yet
// shown keeps no place; once they are shown, the place is kept.
TEST_F(CommandsDuringWork, AQuitWhileALongBookPaginatesEndsItAtOnce)
{
    struct Case {
        const char* what;
        bool setUp; // the reading pages were shown
        std::function<void(frmMain&)> quit;
    } cases[] = {
        {"Q before the pages show", false, [this](frmMain&) { Key(Qt::Key_Q); }},
        {"B, then Q, before the pages show", false,
         [this](frmMain&) {
             Key(Qt::Key_B);
             Key(Qt::Key_Q);
         }},
        {"a close before the pages show", false, [](frmMain& w) { w.CloseFromOutside(reader::CloseByUser); }},
        {"Q after turning", true, [this](frmMain&) { Key(Qt::Key_Q); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ended = 0;
        mSharedBookmarks::ResetForTests();
        bool quit = false;
        int32_t place = 0;
        // A book of its own each time: none reopens or was laid out before.
        LoadLongBook([&] {
            if (quit || !window->Paginating() || window->Busy() == c.setUp)
                return;
            if (c.setUp) {
                if (!window->view->TurnRunsNow(true))
                    return;
                window->view->NextPage();
                place = window->CurrentPageStart();
            }
            quit = true;
            c.quit(*window);
        }, std::string(c.what) + ".txt");
        QFile::remove(QString::fromStdString(rt::DataFolder() + "/Quirelle.ini"));
        ASSERT_TRUE(quit);
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(window->Closing());
        EXPECT_FALSE(window->Paginating());
        EXPECT_TRUE(OpenBookTestAccess::Engine(ReaderTestAccess::Book(*window)).Stopped())
            << "the pagination ended at the quit";
        EXPECT_EQ(ReaderTestAccess::Book(*window).Paginations() - paginationsBefore, 1);
        EXPECT_EQ(window->view->WaitingCommands(), 0u) << "nothing waits to run after the quit";
        QTest::qWait(100);
        EXPECT_EQ(ReaderTestAccess::Book(*window).Paginations() - paginationsBefore, 1);
        EXPECT_EQ(mSharedBookmarks::retrievebookmark(book), place);
        window.reset();
    }
}

// A quit while a page turns: the place is kept, in the bookmarks and as the
// kept reading page, so the next start opens the book where it was left.
TEST_F(CommandsDuringWork, AQuitDuringAnAnimatedTurnKeepsThePlace)
{
    book = ParagraphBook(books, "Turned.txt", 600);
    ASSERT_TRUE(OpenInNewWindow(window, book));
    Options().InstantPageTurn = false;
    window->view->NextPage();
    window->view->NextPage();
    const int32_t place = window->CurrentPageStart();
    bool quit = false;
    {
        HookPump pump([&] {
            if (!quit && window->Busy()) {
                quit = true;
                window->Quit();
            }
        });
        window->view->NextPage();
    }
    ASSERT_TRUE(quit) << "the turn let messages run";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(mSharedBookmarks::retrievebookmark(book), place);
    EXPECT_TRUE(reader::HasKeptReadingPage(book));
}

// A resize while a page turns, at whichever of the turn's pumps it comes: the
// turn ends at once on the page it was going to, the boxes laid out for the
// new size show that page or spread laid out afresh for them (not the pages
// laid out for the old size, which no longer fit them), nothing fails, and the
// relayout after it keeps the place.
TEST_F(CommandsDuringWork, AResizeDuringATurnEndsItOnItsPageLaidOutForTheNewSize)
{
    book = ParagraphBook(books, "Resized.txt", 600);
    ASSERT_TRUE(OpenInNewWindow(window, book));
    Options().InstantPageTurn = false;
    OpenBook& open = ReaderTestAccess::Book(*window);
    PageView& view = *window->view;
    // The relayout that follows a resize, without its second of waiting.
    auto relayout = [&] {
        if (window->TimerRunResize->isActive())
            window->TimerRunResize_Timer();
        SettleWindow(*window);
    };
    struct Case {
        const char* what;
        bool single, forward;
        QSize from, to; // pixels
    } cases[] = {
        {"a shrink during a sweep forward", false, true, {800, 600}, {300, 220}},
        {"a shrink during a sweep back", false, false, {800, 600}, {300, 220}},
        {"an enlargement during a sweep forward", false, true, {640, 440}, {800, 600}},
        {"an enlargement during a sweep back", false, false, {640, 440}, {800, 600}},
        {"a shrink during a one-page turn", true, true, {800, 600}, {300, 220}},
    };
    for (const Case& c : cases) {
        if (c.single != open.SinglePage())
            Key(c.single ? Qt::Key_1 : Qt::Key_2);
        for (int at = 1;; ++at) {
            SCOPED_TRACE(std::string(c.what) + ", at pump " + std::to_string(at));
            // Paginated for the size the turn starts in, on a later spread.
            ResizeWindow(*window, c.from.width(), c.from.height());
            relayout();
            open.cReindex_PassedPage(open.Pages().PageIndex[12] + 5);
            const int32_t target = open.TurnTarget(c.forward, c.single);
            const int32_t first = c.single ? target : target - 1;
            const int32_t position = open.Pages().PageIndex[static_cast<size_t>(first)];
            const int16_t lines = open.LinesPerPage();
            cSharedLogging::Instance().WriteActionsToLog();
            const size_t logged = LogText().size();

            int pumps = 0;
            bool resized = false;
            {
                HookPump pump([&] {
                    if (!resized && window->Busy() && ++pumps == at) {
                        resized = true;
                        ResizeWindow(*window, c.to.width(), c.to.height());
                    }
                });
                if (c.forward)
                    view.NextPage();
                else
                    view.PrevPage();
            }
            if (!resized)
                break; // past the turn's last pump
            EXPECT_EQ(open.CurrentPage(), target);
            EXPECT_FALSE(window->Busy());
            EXPECT_NE(open.LinesPerPage(), lines) << "the geometry is that of the new size";
            for (int b = 0; b < 4; ++b) {
                const bool shown = b == 0 || (b == 1 && !c.single);
                EXPECT_EQ(view.Page(b).isVisibleTo(window.get()), shown) << "box " << b;
                if (shown) {
                    EXPECT_EQ(view.Page(b).Left(), 0) << "box " << b;
                    EXPECT_EQ(view.Page(b).Width(), view.FrameWidth(b)) << "box " << b;
                }
            }
            const std::string layout = PageViewTestAccess::LayoutNow(view);
            std::optional<ShownPages> passage = open.PassageLook(first);
            ASSERT_TRUE(passage);
            passage->Layout = layout;
            EXPECT_TRUE(PageViewTestAccess::ShowsDrawnPages(view, *passage));
            for (int b = 4; b < 8; ++b)
                EXPECT_EQ(open.CachedPage(b), -1) << "no cache holds a page laid out for the old size";

            relayout();
            EXPECT_TRUE(Shows(position)) << "the relayout keeps the place";
            cSharedLogging::Instance().WriteActionsToLog();
            const std::string log = LogText().substr(logged);
            EXPECT_EQ(log.find(" of module "), std::string::npos) << "nothing failed:\n" << log;
            if (HasFailure())
                return;
        }
    }
}

// Q or a close of the window while the start's book loads, before its first
// page shows, once it does, or while its text is reformatted: the load ends
// at its next piece, no book is opened or paginated, and the start's later
// steps do not run; the program ends as the start returns. One taken once the
// book is made, before its pagination, leaves it unpaginated. The steady clock
// moves a frame on at every look, so the window's messages run at every step
// of the load, however fast it goes.
TEST_F(CommandsDuringWork, AQuitDuringTheStartsLoadEndsTheStart)
{
    class FrameEveryLook : public rt::IClock {
    public:
        FrameEveryLook() : real_(rt::Clock()) { rt::SetClock(this); }
        ~FrameEveryLook() override { rt::SetClock(nullptr); }
        double Timer() override { return real_.Timer(); }
        double Now() override { return real_.Now(); }
        void Sleep(int ms) override { real_.Sleep(ms); }
        double Steady() override { return looks_ += 0.1; }

    private:
        rt::IClock& real_;
        double looks_ = 0;
    };
    const std::string started = ParagraphBook(books, "Started.txt", 30000);
    // The pump the quit comes at: the load's first, or the given one from the
    // first page on (0 the first page's own), or the first once the book is open.
    constexpr int kLoadBegins = -1;
    constexpr int kBookOpen = -2;
    struct Case {
        const char* what;
        int when;
        std::function<void(frmMain&)> quit;
        int ended; // the orderly end ran
    } cases[] = {
        {"Q as the load begins", kLoadBegins, [this](frmMain&) { Key(Qt::Key_Q); }, 1},
        {"a close as the load begins", kLoadBegins, [](frmMain& w) { w.CloseFromOutside(reader::CloseByUser); }, 1},
        {"Q once the first page shows", 0, [this](frmMain&) { Key(Qt::Key_Q); }, 1},
        {"an end of the session once the first page shows", 0,
         [](frmMain& w) { w.CloseFromOutside(reader::CloseBySession); }, 0},
        {"Q while the text is reformatted", 20, [this](frmMain&) { Key(Qt::Key_Q); }, 1},
        {"Q once the book is open, before its pagination", kBookOpen, [this](frmMain&) { Key(Qt::Key_Q); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ended = 0;
        reader::SetProgramCommandLine("\"" + started + "\"");
        window = std::make_unique<frmMain>();
        window->resize(700, 500);
        bool quit = false;
        int pumpsAfterFirstPage = -1;
        bool startEnded = false;
        {
            const FrameEveryLook clock;
            HookPump pump([&] {
                if (quit || !window->LoadingOrPaginating())
                    return;
                // Each start begins the log afresh.
                if (pumpsAfterFirstPage < 0 &&
                    LogText().find("Showing the first page while the book loads") != std::string::npos)
                    pumpsAfterFirstPage = 0;
                else if (pumpsAfterFirstPage >= 0)
                    ++pumpsAfterFirstPage;
                const bool now = c.when == kBookOpen ? window->BookLoaded()
                                 : c.when == kLoadBegins ? true
                                                         : pumpsAfterFirstPage == c.when;
                if (!now)
                    return;
                quit = true;
                c.quit(*window);
            });
            startEnded = window->Form_Load();
        }
        ASSERT_TRUE(quit);
        EXPECT_TRUE(startEnded);
        EXPECT_TRUE(window->Closing()) << "the program's main returns here";
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(window->BookLoaded(), c.when == kBookOpen);
        EXPECT_EQ(ReaderTestAccess::Book(*window).Paginations(), 0) << "no pagination began";
        const std::string log = LogText();
        EXPECT_NE(log.find("Loading of " + started + " ended: the window is closing"), std::string::npos) << log;
        for (const char* later : {"Reindexing file", "Startup complete"})
            EXPECT_EQ(log.find(later), std::string::npos) << later;
        window.reset();
        QFile::remove(QString::fromStdString(rt::DataFolder() + "/Quirelle.ini"));
    }
}

// A command that shows pages of the book, given after a resize (a shrink or
// an enlargement) before the relayout that follows it has run: the relayout
// runs first, keeping the passage shown, and the command goes on from the
// pages laid out for the new size. Nothing fails, the turn lands next to the
// passage that was shown, and the boxes show the pages as the table has them.
TEST_F(CommandsDuringWork, ACommandBeforeTheRelayoutOfAResizeRunsItFirst)
{
    book = ParagraphBook(books, "Relaid.txt", 600);
    ASSERT_TRUE(OpenInNewWindow(window, book));
    OpenBook& open = ReaderTestAccess::Book(*window);
    PageView& view = *window->view;
    const std::string term = "Paragraph 321 holds";
    open.SetSearchTerm(term);
    const int32_t match = static_cast<int32_t>(open.BookText().find(term)) + 1;
    const int32_t bookmark = static_cast<int32_t>(open.BookText().find("Paragraph 402 ")) + 1;
    const int32_t printed = 30; // chosen in the navigator
    int32_t navigatorLast = 0;
    auto sides = [&] { return open.SinglePage() ? 1 : 2; };
    // Whether the page or spread that begins with page first holds position.
    auto holds = [&](int32_t first, int32_t position) {
        const PageTable& t = Pages();
        const int32_t next = first + sides();
        return first >= 1 && t.PageIndex[static_cast<size_t>(first)] <= position &&
               (next > t.Numberpages || position < t.PageIndex[static_cast<size_t>(next)]);
    };
    enum class Lands { Ahead, Behind, Same, OnChosenPage, OnMatch, OnBookmark };
    struct Case {
        const char* what;
        bool single;
        QSize from, to; // pixels
        Lands lands;
        std::function<void()> command;
    };
    // Boxes smaller than the window's least size are laid out at once; its
    // relayout brings the window up to that size.
    const QSize large(800, 600), small(300, 220), middle(640, 440);
    const Case cases[] = {
        {"Right after a shrink", false, large, small, Lands::Ahead, [&] { Key(Qt::Key_Right); }},
        {"Right after an enlargement", false, middle, large, Lands::Ahead, [&] { Key(Qt::Key_Right); }},
        {"Left after a shrink", false, large, small, Lands::Behind, [&] { Key(Qt::Key_Left); }},
        {"Page Down after an enlargement", false, middle, large, Lands::Ahead, [&] { Key(Qt::Key_PageDown); }},
        {"a click on the right page after a shrink", false, large, small, Lands::Ahead,
         [&] { QTest::mouseClick(&view.Page(1), Qt::LeftButton); }},
        {"a click on the left page after an enlargement", false, middle, large, Lands::Behind,
         [&] { QTest::mouseClick(&view.Page(0), Qt::LeftButton); }},
        {"Go to after a shrink", false, large, small, Lands::OnChosenPage,
         [&] {
             user.AnswerModal([&](QDialog& d) {
                 auto& nav = static_cast<frmPageNav&>(d);
                 navigatorLast = nav.cmdLast->text().toInt();
                 nav.txtGotoPage->setText(QString::number(printed));
                 nav.txtGotoPage_KeyUp();
                 nav.cmdOK->click();
             });
             Key(Qt::Key_G);
         }},
        {"Find Next after a shrink", false, large, small, Lands::OnMatch, [&] { Key(Qt::Key_N); }},
        {"Justify Text after a shrink", false, large, small, Lands::Same, [&] { view.mnuJustified_Click(); }},
        {"Jump to bookmark after a shrink", false, large, small, Lands::OnBookmark,
         [&] { window->mnuGetBookmark_Click(); }},
        {"a click in one-page mode after a shrink", true, large, small, Lands::Ahead,
         [&] { QTest::mouseClick(&view.Page(0), Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.single != open.SinglePage())
            Key(c.single ? Qt::Key_1 : Qt::Key_2);
        // Paginated for the size the command is not given in, on a later page.
        ResizeWindow(*window, c.from.width(), c.from.height());
        if (window->TimerRunResize->isActive())
            window->TimerRunResize_Timer();
        SettleWindow(*window);
        open.cReindex_PassedPage(Pages().PageIndex[12] + 5);
        const int32_t shownFrom = FirstShown();
        const int32_t shownTo = Pages().PageIndex[static_cast<size_t>(open.CurrentPage() + 1)];
        const int16_t lines = open.LinesPerPage();
        const int64_t paginations = open.Paginations();
        mSharedBookmarks::storebookmark(book, bookmark);
        cSharedLogging::Instance().WriteActionsToLog();
        const size_t logged = LogText().size();

        {
            // The relayout's second is not up while the command runs.
            const QSignalBlocker waiting(window->TimerRunResize);
            ResizeWindow(*window, c.to.width(), c.to.height());
            ASSERT_TRUE(window->TimerRunResize->isActive()) << "the relayout is still to come";
            c.command();
        }
        EXPECT_EQ(ReaderTestAccess::LastResizeWidth(*window), window->WindowWidth()) << "the relayout ran";
        EXPECT_EQ(open.Paginations(), paginations + 1) << "one pagination, for the new size";
        EXPECT_NE(open.LinesPerPage(), lines) << "the pages are laid out for the new size";
        EXPECT_EQ(view.WaitingCommands(), 0u);
        EXPECT_FALSE(window->LoadingOrPaginating());

        const int32_t first = open.SinglePage() || open.CurrentPage() % 2 != 0 ? open.CurrentPage()
                                                                                      : open.CurrentPage() - 1;
        // The relayout bookmarks the passage it keeps: where the old page or
        // spread began, or a place in it kept from before.
        const int32_t kept = mSharedBookmarks::retrievebookmark(book);
        if (c.lands != Lands::OnBookmark)
            EXPECT_TRUE(kept >= shownFrom && kept < shownTo) << kept << " in " << shownFrom << "-" << shownTo;
        switch (c.lands) {
        case Lands::Ahead: EXPECT_TRUE(holds(first - sides(), kept)) << "the page or spread after the passage"; break;
        case Lands::Behind: EXPECT_TRUE(holds(first + sides(), kept)) << "the page or spread before the passage"; break;
        case Lands::Same: EXPECT_TRUE(holds(first, kept)) << "the passage"; break;
        case Lands::OnChosenPage:
            EXPECT_EQ(navigatorLast, open.Numberpages() - 1) << "the navigator counts the new pages";
            EXPECT_TRUE(first <= printed + 1 && printed + 1 <= open.CurrentPage());
            break;
        case Lands::OnMatch: EXPECT_TRUE(holds(first, match)) << "the match"; break;
        case Lands::OnBookmark:
            EXPECT_TRUE(holds(first, bookmark)) << "the bookmark";
            EXPECT_EQ(kept, bookmark) << "the bookmark stays";
            break;
        }
        // The boxes show the pages as the table has them for the new size.
        std::vector<QImage> shown;
        for (int b = 0; b < sides(); ++b) {
            EXPECT_EQ(view.Page(b).Width(), view.FrameWidth(b)) << "box " << b;
            shown.push_back(view.Page(b).Image());
        }
        view.RedrawShownPages();
        for (int b = 0; b < sides(); ++b)
            EXPECT_TRUE(shown[static_cast<size_t>(b)] == view.Page(b).Image()) << "box " << b;

        cSharedLogging::Instance().WriteActionsToLog();
        const std::string log = LogText().substr(logged);
        EXPECT_EQ(log.find(" of module "), std::string::npos) << "nothing failed:\n" << log;
        if (HasFailure())
            return;
    }
}
