// The reader window's commands while it works: keys pressed while a long book
// loads are carried out (a quit at once, stopping the load or the pagination;
// the rest once the pages are laid out), and a quit during a page turn keeps
// the place.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <string>

#include "core/cSharedLang.h"
#include "view/PageView.h"
#include "engine/ReaderOptions.h"
#include "platform/Clock.h"
#include "reader/KeptReadingPage.h"
#include "reader/ReaderShutdown.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "ReaderStart.h"
#include "support/BookTestAccess.h"
#include "support/Fixtures.h"
#include "support/LogText.h"
#include "support/ReaderTestAccess.h"
#include "support/TempDir.h"

namespace {

// Runs hook at each pump of the window's work (not inside the hook's own).
class HookPump : public rt::IPump {
public:
    explicit HookPump(std::function<void()> hook) : hook_(std::move(hook)), real_(rt::Pump()) { rt::SetPump(this); }
    ~HookPump() override { rt::SetPump(nullptr); }
    void ProcessEvents() override
    {
        if (!inside_) {
            inside_ = true;
            hook_();
            inside_ = false;
        }
        real_.ProcessEvents();
    }
    bool InputWaiting() override { return real_.InputWaiting(); }

private:
    std::function<void()> hook_;
    rt::IPump& real_;
    bool inside_ = false;
};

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
    QTRY_COMPARE_WITH_TIMEOUT(window->view->WaitingCommands(), size_t{0}, 20000);
    SettleWindow(*window);
    EXPECT_EQ(ReaderTestAccess::Book(*window).CurrentPage(), 8) << "three spreads on from the first";
    EXPECT_TRUE(window->BarHidden());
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
