// The reading page kept at the exit and shown at once when the book opens
// again: only for the same file, bookmark and layout, the same page that
// pagination then draws, and no more than a bounded number of books kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "formats/modChapterSetup.h"
#include "reader/BookLoader.h"
#include "reader/KeptReadingPage.h"
#include "reader/frmMain.h"
#include "platform/AppPaths.h"
#include "platform/Variant.h"
#include "reader/mSharedBookmarks.h"
#include "support/LogText.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ReaderStart.h"

namespace {

constexpr const char* kShownLine = "Showing the kept reading page";

class KeptReadingPage : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        QDir(QString::fromStdString(reader::KeptPagesFolder())).removeRecursively();
        book = ParagraphBook(books, "Long.txt", 300);
    }
    void Open() { ASSERT_TRUE(OpenInNewWindow(window, book)); }
    // Reads to a later spread and leaves the reader as its exit does.
    void ReadAndLeave()
    {
        ReadLaterSpread(book);
        page = ReaderTestAccess::Book(*window).CurrentPage();
        for (int b = 0; b < 2; ++b)
            shown[b] = window->view->Page(b).grab().toImage();
        window->StoreSettings();
        window.reset();
    }
    // Opens the book again; answers whether its kept page was shown before it was read.
    bool ReopenShowsKeptPage()
    {
        Open(); // the reader's start begins a new log
        const std::string log = LogText();
        const size_t kept = log.find(kShownLine);
        return kept != std::string::npos && kept < log.find("Loading file");
    }

    TempDir books;
    std::string book;
    int32_t page = 0;
    QImage shown[2];
};

} // namespace

TEST_F(KeptReadingPage, TheBookOpensOnItsKeptPageWhichPaginationDrawsAgain)
{
    ReadAndLeave();
    ASSERT_TRUE(ReopenShowsKeptPage());
    EXPECT_EQ(ReaderTestAccess::Book(*window).CurrentPage(), page);
    for (int b = 0; b < 2; ++b)
        EXPECT_EQ(window->view->Page(b).grab().toImage(), shown[b]) << "box " << b;
}

// Whether a book has a kept page is known before anything is read (the start
// reads no book ahead that will show its kept page first).
TEST_F(KeptReadingPage, AKeptPageIsKnownBeforeTheBookIsRead)
{
    EXPECT_FALSE(reader::HasKeptReadingPage(book));
    ReadAndLeave();
    EXPECT_TRUE(reader::HasKeptReadingPage(book));
    EXPECT_FALSE(reader::HasKeptReadingPage(book + ".txt"));
    reader::ForgetReadingPage(book);
    EXPECT_FALSE(reader::HasKeptReadingPage(book));
}

TEST_F(KeptReadingPage, NothingKeptIsShownForAnotherFileBookmarkOrLayout)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing changed", [] {}},
        {"the book changed", [&] { WriteBytes(book, ReadBytes(book) + "More.\r\n"); }},
        {"another bookmark", [&] { mSharedBookmarks::storebookmark(book, 1); }},
        {"another font size", [&] { cSHAREDSettings::Instance().sSet("FontSize", rt::Variant("14")); }},
        {"one-page mode", [&] { cSHAREDSettings::Instance().sSet("SinglePageMode", rt::Variant(true)); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        ResetReaderOptions();
        cSHAREDSettings::Instance().sSet("FontSize", rt::Variant("10"));
        cSHAREDSettings::Instance().sSet("SinglePageMode", rt::Variant(false));
        cSHAREDSettings::Instance().SaveSettings(rt::DataFolder() + "/Quirelle.ini");
        ReadAndLeave();
        change();
        cSHAREDSettings::Instance().SaveSettings(rt::DataFolder() + "/Quirelle.ini");
        mSharedBookmarks::savebookmarks();
        EXPECT_EQ(ReopenShowsKeptPage(), std::string(what) == "nothing changed");
        window.reset();
    }
}

TEST_F(KeptReadingPage, TheOldestKeptPagesGo)
{
    const std::string folder = reader::KeptPagesFolder();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < 70; ++i) {
        const QString name = QString::fromStdString(folder) + QString("/old%1.page").arg(i, 2, 10, QChar('0'));
        WriteBytes(name.toStdString(), "QRP1");
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(old.addSecs(i), QFileDevice::FileModificationTime);
    }
    ReadAndLeave();
    const QStringList left = QDir(QString::fromStdString(folder)).entryList({"*.page"}, QDir::Files, QDir::Name);
    EXPECT_EQ(left.size(), 64);
    EXPECT_FALSE(left.contains("old00.page"));
    EXPECT_TRUE(left.contains("old69.page"));
    EXPECT_TRUE(ReopenShowsKeptPage()) << "the book just left is kept";
}

// Forgetting a book's page removes its record only: a file under the
// record's name that does not begin with our mark is not ours and stays.
TEST_F(KeptReadingPage, ForgettingABookLeavesAFileOfItsRecordsNameThatIsNoRecord)
{
    ReadAndLeave();
    const std::string folder = reader::KeptPagesFolder();
    const QStringList records = FilesIn(folder);
    ASSERT_EQ(records.size(), 1);
    const std::string record = folder + "/" + records.front().toStdString();
    WriteBytes(record, "the user's own page");
    reader::ForgetReadingPage(book);
    EXPECT_EQ(ReadBytes(record), "the user's own page");
}

TEST_F(KeptReadingPage, ErasingTheBookOrEveryBookmarkDropsKeptPages)
{
    auto kept = [] {
        return QDir(QString::fromStdString(reader::KeptPagesFolder())).entryList({"*.page"}, QDir::Files).size();
    };
    ReadAndLeave();
    ASSERT_EQ(kept(), 1);
    Open();
    user.AnswerMsgBox(rt::vbYes);
    window->mnuEraseBookmarks_Click();
    EXPECT_EQ(kept(), 0);
    window.reset();

    ReadAndLeave();
    ASSERT_EQ(kept(), 1);
    Open();
    user.AnswerMsgBox(rt::vbYes);
    window->mnuErasefile_Click();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(book)));
    EXPECT_EQ(kept(), 0);
}

// Erasing every bookmark takes only the records of ours from the folder of
// kept pages: what the user put there stays, whatever its name, and so does
// the folder.
TEST_F(KeptReadingPage, ErasingEveryBookmarkLeavesTheUsersFilesInTheFolder)
{
    ReadAndLeave();
    ASSERT_TRUE(reader::HasKeptReadingPage(book));
    const std::string folder = reader::KeptPagesFolder();
    WriteBytes(folder + "/notes.txt", "the user's notes");
    WriteBytes(folder + "/mine.page", "the user's own page");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/Saved")));
    WriteBytes(folder + "/Saved/copy.page", "QRP1 a record the user copied away");
    Open();
    user.AnswerMsgBox(rt::vbYes);
    window->mnuEraseBookmarks_Click();
    EXPECT_FALSE(reader::HasKeptReadingPage(book));
    EXPECT_EQ(FilesIn(folder), QStringList({"mine.page", "notes.txt"}));
    EXPECT_EQ(ReadBytes(folder + "/notes.txt"), "the user's notes");
    EXPECT_EQ(ReadBytes(folder + "/mine.page"), "the user's own page");
    EXPECT_EQ(ReadBytes(folder + "/Saved/copy.page"), "QRP1 a record the user copied away");
}

// A book opened for the first time shows its first spread while the rest of
// it loads, before it is paginated, and so does a book left on that spread
// and opened again; a book reopened on its kept page does not.
TEST_F(KeptReadingPage, ABookOpenedAtItsStartShowsItsFirstPagesWhileItLoads)
{
    int32_t firstSpread = 0;
    for (const char* open : {"first", "again, left at its start"}) {
        SCOPED_TRACE(open);
        Open();
        const std::string log = LogText();
        const size_t look = log.find("Showing the first page while the book loads");
        ASSERT_NE(look, std::string::npos);
        EXPECT_LT(log.find("Loading file"), look);
        EXPECT_LT(look, log.find("Reindexing file"));
        if (firstSpread == 0) firstSpread = ReaderTestAccess::Book(*window).CurrentPage();
        EXPECT_EQ(ReaderTestAccess::Book(*window).CurrentPage(), firstSpread);
        window->StoreSettings();
        window.reset();
    }
    EXPECT_EQ(mSharedBookmarks::retrievebookmark(book), 1);

    ReadAndLeave();
    ASSERT_TRUE(ReopenShowsKeptPage());
    EXPECT_EQ(LogText().find("Showing the first page while the book loads"), std::string::npos);
}

// The first look has the chapter breaks the whole book will have: a book
// that never names Project Gutenberg gets them; one that names it, on one
// line of the text as read, does not; where the text as read cannot tell (the
// name broken over two lines), only a beginning the breaks leave alone is shown.
TEST(FirstLookText, ChapterBreaksAsTheWholeBookWillHaveThem)
{
    // Six break tokens before a bold heading, as the reformatter makes them.
    std::string run;
    for (int i = 0; i < 5; ++i)
        run += " \n  ";
    run += " \n \x80" "CHAPTER I\x81";
    const std::string beginning = "Opening words." + run + " Then the story.";
    std::string broken = beginning;
    modChapterSetup::InsertChapterBreaks(broken);
    ASSERT_NE(broken, beginning);
    struct Case {
        const char* what;
        std::string beginning;
        std::string whole;
        std::optional<std::string> look;
    } cases[] = {
        {"no Gutenberg", beginning, "Opening words.\r\n\r\nCHAPTER I", broken},
        {"Project Gutenberg on a line", beginning, "The Project Gutenberg eBook\r\nCHAPTER I", beginning},
        {"the name broken over two lines", beginning, "The Project\r\nGutenberg eBook", std::nullopt},
        {"no breaks to make", "Plain words only.", "The Project\r\nGutenberg eBook", "Plain words only."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader::FirstLookText(c.beginning, c.whole), c.look) << c.what;
}

// A book opened again in the same layout takes the page table it was laid
// out with before, from the record its first pagination kept.
TEST_F(KeptReadingPage, ABookOpenedAgainTakesTheTableItWasLaidOutWith)
{
    const QString folder = QString::fromStdString(frmMain::LayoutsFolder());
    QDir(folder).removeRecursively();
    Open();
    const PageTable first = ReaderTestAccess::Book(*window).Pages();
    window.reset();
    const QStringList records = QDir(folder).entryList({"*.layout"}, QDir::Files);
    ASSERT_EQ(records.size(), 1);
    QFile record(folder + "/" + records[0]);
    ASSERT_TRUE(record.open(QIODevice::ReadWrite));
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    ASSERT_TRUE(record.setFileTime(old, QFileDevice::FileModificationTime));
    record.close();

    Open();
    EXPECT_EQ(ReaderTestAccess::Book(*window).Pages().PageIndex, first.PageIndex);
    EXPECT_EQ(ReaderTestAccess::Book(*window).Pages().Numberpages, first.Numberpages);
    EXPECT_GT(QFileInfo(record).lastModified(), old) << "the kept table was taken";
    EXPECT_EQ(QDir(folder).entryList({"*.layout"}, QDir::Files).size(), 1);
}
