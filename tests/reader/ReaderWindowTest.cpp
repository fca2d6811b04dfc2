#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "core/mSHAREDRegistry.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "platform/FileReadAhead.h"
#include "platform/Processors.h"
#include "reader/CommandLine.h"
#include "reader/ReaderShutdown.h"
#include "reader/ShapeControl.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "support/HeldRead.h"
#include "support/Lists.h"
#include "support/LogText.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/WelcomePage.h"
#include "ReaderStart.h"
#include "support/PdbTestWriter.h"

namespace {

class ReaderWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareFirstStart(xdg, [this] { ++ended; });
        user.AcknowledgeMessages(true);
        cSharedLang::Instance().LangID = "English";
    }
    void TearDown() override
    {
        EndReaderTest();
    }
    std::string Book(const std::string& name, int paragraphs) { return ParagraphBook(books, name, paragraphs); }

    TempDir xdg;
    TempDir books;
    ScriptedInteraction user;
    int ended = 0;
};

// A window its user closes as the start turns to the book's load.
class ClosedBeforeTheLoad : public frmMain {
protected:
    void ShowStartupStatus(const std::string& text) override
    {
        frmMain::ShowStartupStatus(text);
        if (text == "Loading book")
            CloseFromOutside(reader::CloseByUser);
    }
};

// The read of the start's book that the program begins before its window is
// the start's load's to take. A start refused before the load, or a window
// closed before the load, ends with the read cancelled (the program's main
// then returns, and its end waits for no more than the piece under way); a
// start that loads the book takes its bytes.
TEST_F(ReaderWindow, TheStartBooksReadIsTheStartsLoadsOrCancelled)
{
    if (rt::UsableProcessors() < 2)
        GTEST_SKIP() << "nothing is read ahead on one processor";
    std::string text;
    while (text.size() <= 8 * 1024 * 1024)
        text += "A paragraph of the large book that holds words enough to fill a line.\r\n\r\n";
    const std::string book = books.file("Large.txt");
    WriteBytes(book, text);
    reader::SetProgramCommandLine("\"" + book + "\"");
    TempDir noTextLibrary;
    const struct {
        const char* what;
        std::function<std::unique_ptr<frmMain>()> window;
        bool started;
    } cases[] = {
        {"the start refused",
         [&] {
             rt::SetProgramFolder(noTextLibrary.path());
             return std::make_unique<frmMain>();
         },
         false},
        {"the window closed before the load", [] { return std::make_unique<ClosedBeforeTheLoad>(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldRead held(book);
        {
            const std::unique_ptr<frmMain> window = c.window();
            window->SetStartBookRead(std::move(held.read));
            EXPECT_EQ(window->Form_Load(), c.started);
            EXPECT_EQ(window->Closing(), c.started) << "the program's main returns here";
            EXPECT_TRUE(held.future.isCanceled());
        }
        rt::SetProgramFolder(QUIRELLE_BIN_DIR);
        EXPECT_EQ(held.Finish(), 2) << "the read stopped at its next piece";
    }
    EXPECT_EQ(LogText().find("LoadFile started"), std::string::npos) << "no start loaded the book";

    const std::string opened = Book("Opened.txt", 40);
    reader::SetProgramCommandLine("\"" + opened + "\"");
    // Every way out of the start but its load's take cancels the read.
    rt::FileReadAhead read = rt::FileReadAhead::Start(opened, 0);
    QFuture<void> reading = read.Future();
    reading.waitForFinished();
    frmMain window;
    window.SetStartBookRead(std::move(read));
    ASSERT_TRUE(window.Form_Load());
    EXPECT_TRUE(window.BookLoaded());
    EXPECT_FALSE(reading.isCanceled()) << "the start's load took the bytes";
}

// A corrupt archive named on the command line: its message comes while the
// splash is up, and the splash must not cover it. Played on Qt's own message
// box; the splash steps aside while it is open and comes back after.
TEST_F(ReaderWindow, AMessageDuringStartUpIsNeverCoveredByTheSplash)
{
    const std::string zip = books.file("broken.zip");
    WriteBytes(zip, std::string("PK\x03\x04", 4) + " this is no archive at all");
    reader::SetProgramCommandLine(zip);
    std::vector<std::string> seen;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || QThread::currentThread()->loopLevel() == 0) return;
        bool covered = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmSplash" && w->isVisible()) covered = true;
        seen.push_back(box->text().toStdString() + (covered ? " (under the splash)" : ""));
        box->buttons().front()->click();
    });
    rt::IInteraction* scripted = rt::SetInteraction(nullptr);
    driver.start();
    frmMain window;
    const bool started = window.Form_Load();
    driver.stop();
    rt::SetInteraction(scripted);
    EXPECT_TRUE(started);
    EXPECT_EQ(seen, std::vector<std::string>{"broken.zip could not be read as a zip archive."});
    EXPECT_FALSE(window.BookLoaded());
}

// The welcome page is drawn when the start takes its code path or when the
// book that start opens cannot be opened; a start that opens a book never
// draws it, so the window shows the book's name and then its pages.
TEST_F(ReaderWindow, TheWelcomePageIsDrawnOnlyWhereTheStartShowsNoBook)
{
    struct Case {
        const char* what;
        std::string commandLine;
        bool bookLoaded;
        bool welcomeAtEnd;
    } cases[] = {
        {"no book", "", false, true},
        {"a book", "\"" + Book("Opened.txt", 40) + "\"", true, false},
        {"a book that is not there", "\"" + books.file("Gone.txt") + "\"", false, true},
        {"an archive that is none", "\"" + books.file("broken.zip") + "\"", false, true},
    };
    WriteBytes(books.file("broken.zip"), std::string("PK\x03\x04", 4) + " no archive");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reader::SetProgramCommandLine(c.commandLine);
        frmMain window;
        window.resize(700, 500);
        // The page on the right, where the welcome page has its title and address.
        PageBox& right = window.view->Page(1);
        bool welcomeShown = false;
        bool listShown = false;
        std::function<void()> watch = [&] {
            welcomeShown = welcomeShown || ShowsWelcomePage(right);
            listShown = listShown || window.lstLanguages->isVisible();
            right.WhenShown(watch);
        };
        right.WhenShown(watch);
        ASSERT_TRUE(window.Form_Load());
        QCoreApplication::processEvents();
        EXPECT_EQ(window.BookLoaded(), c.bookLoaded);
        EXPECT_EQ(ShowsWelcomePage(right), c.welcomeAtEnd);
        // The welcome page's language list goes with that page: a start that
        // opens a book never shows it.
        if (c.commandLine.empty())
            EXPECT_TRUE(window.lstLanguages->isVisibleTo(&window));
        else
            EXPECT_FALSE(listShown);
        // The width tables are measured by the first pagination, not by the
        // start's settings: a start with no book never measures them.
        EXPECT_EQ(ReaderTestAccess::Book(window).WidthTables().FontName().empty(), !c.bookLoaded);
        if (c.bookLoaded) {
            EXPECT_FALSE(welcomeShown);
            EXPECT_NE(LogText().find("Reading page on screen after"), std::string::npos);
        }
        right.WhenShown(nullptr);
    }
}

// A book named on the command line that does not open (refused, or not
// there) leaves the last book as the one the next start reopens, as a
// refusal does while a book is open; the last book itself, refused at the
// start, is forgotten, so that no later start stumbles over it again.
TEST_F(ReaderWindow, ABookNamedAtTheStartThatDoesNotOpenKeepsTheLastBook)
{
    const std::string last = Book("Last.txt", 40);
    const std::string refused = books.file("notpalm.pdb");
    WriteBytes(refused, std::string(100, 'x'));
    const struct {
        const char* what;
        std::string lastUsed;
        std::string commandLine;
        std::string reopened;
    } cases[] = {
        {"a refused book named on the command line", last, refused, last},
        {"a book named on the command line that is not there", last, books.file("Gone.txt"), last},
        {"the last book, refused", refused, "", ""},
    };
    const std::string settings = rt::DataFolder() + "/Quirelle.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(settings, "LASTUSEDFILE," + c.lastUsed + "\r\n");
        reader::SetProgramCommandLine(c.commandLine.empty() ? "" : "\"" + c.commandLine + "\"");
        {
            frmMain window;
            window.resize(700, 500);
            ASSERT_TRUE(window.Form_Load());
            EXPECT_FALSE(window.BookLoaded());
            EXPECT_EQ(window.CurrentFile(), "") << "no book open, none current";
            window.Quit();
        }
        cSHAREDSettings written;
        written.LoadSettings(settings);
        EXPECT_EQ(rt::CStr(written.sGet("LastUsedFile", rt::Variant(""))), c.reopened);
    }
    EXPECT_EQ(ended, static_cast<int>(std::size(cases)));
}

// A quick Ctrl+L lets Ctrl go before L: the key still reloads the open book.
TEST_F(ReaderWindow, KeysTakeTheModifiersHeldWhenTheyWentDown)
{
    const std::string path = Book("Reloaded.txt", 40);
    reader::SetProgramCommandLine("\"" + path + "\"");
    frmMain window;
    window.resize(700, 500);
    ASSERT_TRUE(window.Form_Load());
    ASSERT_TRUE(window.BookLoaded());
    const auto loads = [] {
        const std::string log = LogText();
        size_t n = 0;
        for (size_t at = log.find("LoadFile started"); at != std::string::npos; at = log.find("LoadFile started", at + 1))
            ++n;
        return n;
    };
    const size_t before = loads();
    QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(&window, Qt::Key_L, Qt::ControlModifier);
    QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(&window, Qt::Key_L, Qt::NoModifier);
    EXPECT_EQ(loads(), before + 1) << "reloaded, and no chooser was asked for";
    EXPECT_TRUE(user.Asked(QuestionKind::Modal).empty());
}

// With another language chosen, the first entry of the Language menu
// (English) switches back to it.
TEST_F(ReaderWindow, TheFirstLanguageOfTheMenuSwitchesBack)
{
    TempDir languages;
    QDir().mkpath(QString::fromStdString(languages.file("Languages")));
    WriteBytes(languages.file("Languages/French.txt"), "French\r\nLoading book||Chargement du livre\r\n");
    cSharedLang::Instance().OverrideLanguagePath(languages.path());
    {
        frmMain window;
        ASSERT_TRUE(window.Form_Load());
        ASSERT_EQ(window.mnuSetLang.size(), 2u);
        window.mnuSetLang[1]->trigger();
        EXPECT_EQ(cSharedLang::Instance().LangID, "French");
        window.mnuSetLang[0]->trigger();
        EXPECT_EQ(cSharedLang::Instance().LangID, "English");
        EXPECT_EQ(window.lstLanguages->currentRow(), 0);
    }
    cSharedLang::Instance().OverrideLanguagePath(rt::ProgramFolder());
}

} // namespace
