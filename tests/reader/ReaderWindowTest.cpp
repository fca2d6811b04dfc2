#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "core/mSHAREDRegistry.h"
#include "engine/PageView.h"
#include "engine/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "reader/CommandLine.h"
#include "reader/ReaderShutdown.h"
#include "reader/ShapeControl.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "support/Lists.h"
#include "support/LogText.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ReaderStart.h"
#include "support/PdbTestWriter.h"

namespace {

std::string Data(const std::string& name) { return rt::DataFolder() + "/" + name; }
bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

// The setting names of a settings file, in file order.
std::vector<std::string> Keys(const std::string& path)
{
    std::vector<std::string> keys;
    for (const std::string& line : CrLfLines(ReadBytes(path)))
        keys.push_back(line.substr(0, line.find(',')));
    return keys;
}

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

} // namespace

TEST_F(ReaderWindow, WithoutTheTextLibraryTheReaderEndsAndWritesNothing)
{
    TempDir empty;
    rt::SetProgramFolder(empty.path());
    frmMain window;
    EXPECT_FALSE(window.Form_Load());
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text,
              "Markstrip.dll is required. This DLL is contained in the Quirelle installer at https://quirelle.example.org");
    for (const char* name : {"Quirelle.ini", "BookMarks.ini", "recent.txt"}) EXPECT_FALSE(Exists(Data(name))) << name;
    const std::string log = LogText();
    EXPECT_NE(log.find("Startup"), std::string::npos);
    EXPECT_EQ(log.find("Setting temp folder"), std::string::npos);
}

TEST_F(ReaderWindow, UnknownExtensionOnTheCommandLineEndsWithTheMessage)
{
    reader::SetProgramCommandLine("/docs/notes.doc");
    frmMain window;
    EXPECT_FALSE(window.Form_Load());
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text.rfind("You can only read files with the following extensions:", 0), 0u);
    for (const char* name : {"Quirelle.ini", "BookMarks.ini", "recent.txt"}) EXPECT_FALSE(Exists(Data(name))) << name;
}

TEST_F(ReaderWindow, FirstStartShowsTheWelcomePageAndQuitWritesTheSettings)
{
    frmMain window;
    ASSERT_TRUE(window.Form_Load());
    EXPECT_FALSE(window.BookLoaded());
    EXPECT_TRUE(window.CurrentFile().empty());
    EXPECT_TRUE(window.lstLanguages->isVisibleTo(&window.view->Page(0)));
    EXPECT_EQ(window.lstLanguages->currentItem()->text(), "English");
    EXPECT_EQ(window.mnuSetLang.size(), static_cast<size_t>(window.lstLanguages->count()));
    EXPECT_EQ(window.Shape1->FillColor(), 0x00808080u) << "start-up shows the lamp grey";
    EXPECT_EQ(window.mnuExit->text().toStdString(), "Exit Quirelle 1.0.0");
    EXPECT_FALSE(window.StartupResizing());

    window.cmdExit_Click();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Keys(Data("Quirelle.ini")),
              (std::vector<std::string>{"SENTENCESPACINGPERCENT", "SINGLEPAGEMODE", "LANGID", "FONTSIZE", "BARHIDDEN",
                                        "FONTNAME", "JUSTIFY", "INDENTED", "PATH", "PAPERCOLOUR", "INKCOLOUR", "HLCOLOUR",
                                        "PNCOLOUR", "WINWIDTH", "WINHEIGHT", "UNDERSCORES", "SMARTQUOTES",
                                        "AUTOLOADMOSTRECENT", "LASTUSEDFILE", "EXTRAPARAGRAPHLINE"}));
    EXPECT_EQ(ReadBytes(Data("BookMarks.ini")), "");
    const std::string log = LogText();
    EXPECT_EQ(log.substr(log.size() - 10), "Shutdown\r\n");
}

TEST_F(ReaderWindow, CloseIsRefusedWhilePaginationRunsAndAnOutsideCloseSavesNothing)
{
    frmMain window;
    ASSERT_TRUE(window.Form_Load());
    window.show();

    window.view->cReindex.Reindexing = true;
    bool cancel = false;
    window.Form_QueryUnload(cancel, reader::CloseByUser);
    EXPECT_TRUE(cancel);
    window.view->cReindex.Reindexing = false;

    window.SetDialogOpen(true);
    window.cmdExit_Click();
    EXPECT_EQ(ended, 0) << "Exit does nothing while a dialog is open";
    window.SetDialogOpen(false);

    window.CloseFromOutside(reader::CloseBySystem);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(Exists(Data("Quirelle.ini")));
    EXPECT_FALSE(Exists(Data("BookMarks.ini")));
}

TEST_F(ReaderWindow, BookFromTheCommandLineReopensAtItsBookmark)
{
    const std::string path = Book("Long Book.txt", 400);
    reader::SetProgramCommandLine("\"" + path + "\"");
    int32_t bookmarkedPage = 0;
    {
        frmMain window;
        window.resize(700, 500);
        ASSERT_TRUE(window.Form_Load());
        EXPECT_TRUE(window.BookLoaded());
        EXPECT_EQ(window.CurrentFile(), path);
        EXPECT_GT(window.view->OpenBook.Numberpages(), 10);
        EXPECT_EQ(window.Shape1->FillColor(), 0x0000B000u) << "the lamp is green once the book is paginated";
        EXPECT_EQ(window.Caption().rfind("Long Book.txt (", 0), 0u);

        window.view->OpenBook.CurrentPage = 10; // two-page mode: the right-hand page
        bookmarkedPage = 10;
        window.Quit();
        EXPECT_EQ(ended, 1);
    }
    EXPECT_NE(ReadBytes(Data("BookMarks.ini")).find("LONG BOOK.TXT,"), std::string::npos);

    // The next start without a command line opens the last book at its bookmark.
    mSharedBookmarks::ResetForTests();
    reader::SetProgramCommandLine("");
    frmMain again;
    again.resize(700, 500);
    ASSERT_TRUE(again.Form_Load());
    EXPECT_EQ(again.CurrentFile(), path);
    EXPECT_EQ(again.view->OpenBook.CurrentPage, bookmarkedPage);
}

TEST_F(ReaderWindow, PalmDocBookLeavesItsFolderInTheSettingsFile)
{
    const std::string path = books.file("Palm.pdb");
    WriteBytes(path, pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, 25), "A short book from a Palm."}));
    frmMain window;
    ASSERT_TRUE(window.Form_Load());
    window.CurrentFile() = path;
    window.LoadFile(path);
    ASSERT_TRUE(window.BookLoaded());
    window.Quit();
    EXPECT_EQ(ended, 1);

    cSHAREDSettings written;
    written.LoadSettings(Data("Quirelle.ini"));
    EXPECT_EQ(rt::CStr(written.sGet("DefaultPath")), books.path() + "/");
}
