// A book read from a zip archive has one reading place, whichever way it is
// opened: the archive named on the command line or in the chooser (its book
// picked when it holds several), its History entry (the member's copy in a
// folder of ours in the temporary folder) or the last book at a start; each
// book of an archive of several keeps a place of its own. Each session is a
// start of the reader window on one data folder that ends with the quit,
// which saves the places.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/AppPaths.h"
#include "reader/CommandLine.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmMain.h"
#include "reader/frmPickFile.h"
#include "reader/mSharedBookmarks.h"
#include "view/frmZipContents.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"
#include "ReaderStart.h"

namespace fs = std::filesystem;

namespace {

enum class Way { CommandLine, Chooser, History, LastUsed };

const char* Named(Way way)
{
    switch (way) {
    case Way::CommandLine: return "the archive on the command line";
    case Way::Chooser: return "the archive typed into the chooser";
    case Way::History: return "its History entry";
    case Way::LastUsed: return "the last book at a start";
    }
    return "";
}

class ZippedBookPlace : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "Paragraph " + std::to_string(i) + " holds words enough to fill a line or two of the page.\r\n\r\n";
        zip = books.file("novel.zip");
        MakeZip(zip, {{"novel.txt", text}});
        other = ParagraphBook(books, "other.txt", 20);
        // Two books of other lengths, so a place in one is another text in the other.
        std::string first;
        std::string second;
        for (int i = 0; i < 240; ++i) {
            first += "First book, paragraph " + std::to_string(i) + ", with words enough for a line or two.\r\n\r\n";
            second += "The second book's paragraph " + std::to_string(i) + " is longer: it runs to three lines, "
                      "as its words go on past the width of the page and then past it once more.\r\n\r\n";
        }
        novels = books.file("novels.zip");
        MakeZip(novels, {{"first.txt", first}, {"second.txt", second}});
    }
    void TearDown() override
    {
        window.reset();
        reader::ReleaseHeldMember();
        // The member's copies this test made, and the History naming them.
        for (const std::string& entry : Recent())
            if (entry.ends_with("/novel.txt") || entry.ends_with("/first.txt") || entry.ends_with("/second.txt"))
                fs::remove_all(fs::path(entry).parent_path());
        clsRecentFiles::Instance().ClearRecentFileList();
        ReaderWindowTest::TearDown();
    }
    static std::vector<std::string> Recent()
    {
        clsRecentFiles::Instance().LoadRecentFilelist();
        std::vector<std::string> entries;
        for (const std::string& entry : clsRecentFiles::Instance().RecentFiles()) entries.push_back(entry);
        return entries;
    }

    // A new start of the reader (the bookmarks read afresh from their file)
    // that opens the zipped book by way: the start opens the archive, the
    // last book, or another book before the chooser opens the archive or the
    // History entry "novel.txt".
    void Start(Way way) { StartAt(way, zip, "novel.txt", -1); }
    // The same for the book member of archive, picked as the archive's row
    // of that number where the archive holds several books (-1: it holds one).
    void StartAt(Way way, const std::string& archive, const std::string& member, int row)
    {
        mSharedBookmarks::ResetForTests();
        const std::string started = way == Way::CommandLine ? archive : way == Way::LastUsed ? "" : other;
        reader::SetProgramCommandLine(started.empty() ? "" : "\"" + started + "\"");
        const auto pick = [this, row] {
            user.AnswerModal([row](QDialog& shown) {
                auto& picker = dynamic_cast<frmZipContents&>(shown);
                picker.ListView1_ItemClick(picker.ListView1->topLevelItem(row));
                picker.cmdOK_Click();
            });
        };
        // The last book is the archive unless History opened the member's copy.
        const bool picked = row >= 0 && way != Way::History &&
                            !(way == Way::LastUsed && LastUsedFile().ends_with("/" + member));
        if (picked && way != Way::Chooser) pick();
        StartWindow();
        SettleWindow(*window);
        if (way == Way::Chooser || way == Way::History) {
            user.AnswerModal([&](QDialog& shown) {
                auto& chooser = dynamic_cast<frmPickFile&>(shown);
                QCoreApplication::processEvents();
                if (way == Way::Chooser) {
                    chooser.Filename(archive);
                    chooser.cmdOK->click();
                    return;
                }
                const QList<QListWidgetItem*> rows =
                    chooser.lstFiles->findItems(QString::fromStdString(member), Qt::MatchExactly);
                ASSERT_EQ(rows.size(), 1);
                chooser.lstFiles->setCurrentItem(rows[0]);
                chooser.lstFiles_DblClick();
            });
            if (picked) pick();
            window->cmdLoad->click();
            SettleWindow(*window);
        }
        ASSERT_TRUE(window->BookLoaded());
        ASSERT_EQ(window->Caption().rfind(member + " (", 0), 0u) << window->Caption();
        // History names the member's copy, the way in names the archive or that copy.
        const std::string current = window->CurrentFile();
        if (way == Way::History) {
            ASSERT_TRUE(current.ends_with("/" + member)) << current;
        } else if (way != Way::LastUsed) {
            ASSERT_EQ(current, archive);
        }
    }
    static std::string LastUsedFile()
    {
        const std::string text = ReadBytes(rt::DataFolder() + "/Quirelle.ini");
        const size_t at = text.find("LASTUSEDFILE,");
        return at == std::string::npos ? std::string() : text.substr(at + 13, text.find("\r\n", at) - at - 13);
    }
    // The place of the page or spread shown: the start of its right page.
    int32_t Place() { return window->CurrentPageStart(); }
    void Quit()
    {
        const int before = ended;
        window->Quit();
        ASSERT_EQ(ended, before + 1);
        window.reset();
    }
    // The lines of BookMarks.ini that name the zipped books, by the archive's
    // or by the member's name.
    static std::vector<std::string> PlacesStored()
    {
        std::vector<std::string> lines;
        const std::string text = ReadBytes(rt::DataFolder() + "/BookMarks.ini");
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.rfind("NOVEL", 0) == 0 || line.rfind("FIRST", 0) == 0 || line.rfind("SECOND", 0) == 0)
                lines.push_back(line);
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }
    static std::string Line(const std::string& key, int32_t place) { return key + ", " + std::to_string(place) + " "; }

    TempDir books;
    std::string zip;
    std::string novels; // first.txt and second.txt
    std::string other;
};

} // namespace

// Read to a later spread by one way in and left; opened again by any way in,
// the book shows that spread, and BookMarks.ini holds the one place, under
// the archive's name.
TEST_F(ZippedBookPlace, EachWayInOpensWhereAnyWayInLeftTheBook)
{
    const std::vector<Way> ways = {Way::CommandLine, Way::Chooser, Way::History, Way::LastUsed};
    for (const Way left : ways)
        for (const Way reopened : ways) {
            SCOPED_TRACE(std::string("read through ") + Named(left) + ", opened again through " + Named(reopened));
            // The first start: the book read from the archive, left on its first spread.
            ASSERT_NO_FATAL_FAILURE(Start(Way::CommandLine));
            const int32_t cover = Place();
            Quit();

            ASSERT_NO_FATAL_FAILURE(Start(left));
            EXPECT_EQ(Place(), cover) << "opened where it was left";
            ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[12] + 5);
            const int32_t place = Place();
            ASSERT_GT(place, cover);
            Quit();
            EXPECT_EQ(PlacesStored(), std::vector<std::string>{Line("NOVEL.ZIP", place)});

            ASSERT_NO_FATAL_FAILURE(Start(reopened));
            EXPECT_EQ(Place(), place);
            EXPECT_TRUE(Shows(Pages().PageIndex[12] + 5));
            Quit();
            EXPECT_EQ(PlacesStored(), std::vector<std::string>{Line("NOVEL.ZIP", place)});

            mSharedBookmarks::ResetForTests();
            mSharedBookmarks::eraseallbookmarks();
        }
}

// A place an earlier build kept under the member's name (History opened the
// copy under its own name) is found by every way in while the archive has
// none; where both are kept, the archive's is the book's. Reading on keeps
// the place under the archive's name and leaves the member's line as it was:
// any other book of that name shares it.
TEST_F(ZippedBookPlace, APlaceKeptUnderTheMembersNameIsStillFound)
{
    ASSERT_NO_FATAL_FAILURE(Start(Way::CommandLine));
    const int32_t cover = Place();
    ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[12] + 5);
    const int32_t place = Place();
    ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[20] + 5);
    const int32_t later = Place();
    ASSERT_LT(cover, place);
    ASSERT_LT(place, later);
    Quit();

    struct Kept {
        const char* what;
        std::string lines;
        int32_t opensAt;
    };
    const std::vector<Kept> rows = {
        {"under the member's name only", Line("NOVEL.TXT", place) + "\r\n", place},
        {"under both names, the member's at the cover", Line("NOVEL.ZIP", place) + "\r\n" + Line("NOVEL.TXT", cover) + "\r\n",
         place},
        {"under both names, the member's further on",
         Line("NOVEL.TXT", later) + "\r\n" + Line("NOVEL.ZIP", place) + "\r\n", place},
    };
    for (const Kept& row : rows)
        for (const Way way : {Way::CommandLine, Way::Chooser, Way::History}) {
            SCOPED_TRACE(std::string(row.what) + ", opened through " + Named(way));
            WriteBytes(rt::DataFolder() + "/BookMarks.ini", row.lines);
            ASSERT_NO_FATAL_FAILURE(Start(way));
            EXPECT_EQ(Place(), row.opensAt);
            ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[16] + 5);
            const int32_t now = Place();
            Quit();
            const std::vector<std::string> stored = PlacesStored();
            EXPECT_NE(std::find(stored.begin(), stored.end(), Line("NOVEL.ZIP", now)), stored.end());
            const size_t member = row.lines.find("NOVEL.TXT");
            const std::string memberLine = row.lines.substr(member, row.lines.find("\r\n", member) - member);
            EXPECT_NE(std::find(stored.begin(), stored.end(), memberLine), stored.end()) << "the member's line stays";
            EXPECT_EQ(stored.size(), 2u);
        }
}

// A zip of two books: each keeps its own place, under the archive's name and
// its own, whichever way it is left and opened again; a book read for the
// first time opens at its start, not at the other book's place.
TEST_F(ZippedBookPlace, EachBookOfAnArchiveOfSeveralKeepsItsOwnPlace)
{
    ASSERT_NO_FATAL_FAILURE(StartAt(Way::CommandLine, novels, "first.txt", 0));
    const int32_t firstStart = Place();
    ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[12] + 5);
    const int32_t firstPlace = Place();
    ASSERT_GT(firstPlace, firstStart);
    Quit();

    ASSERT_NO_FATAL_FAILURE(StartAt(Way::Chooser, novels, "second.txt", 1));
    EXPECT_EQ(Place(), firstStart) << "a book opened for the first time opens at its start";
    ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[16] + 5);
    const int32_t secondPlace = Place();
    ASSERT_NE(secondPlace, firstPlace);
    Quit();
    const std::vector<std::string> both = {Line("NOVELS.ZIP/FIRST.TXT", firstPlace),
                                           Line("NOVELS.ZIP/SECOND.TXT", secondPlace)};
    EXPECT_EQ(PlacesStored(), both);

    // Each way in for each book; the last book is the archive (its book
    // picked) after the chooser, the member's copy after History.
    struct Opening {
        Way way;
        bool second;
    };
    const std::vector<Opening> openings = {{Way::CommandLine, false}, {Way::CommandLine, true}, {Way::Chooser, false},
                                           {Way::Chooser, true},      {Way::LastUsed, true},    {Way::History, false},
                                           {Way::LastUsed, false},    {Way::History, true}};
    for (const Opening& opening : openings) {
        const std::string member = opening.second ? "second.txt" : "first.txt";
        SCOPED_TRACE(member + " opened through " + Named(opening.way));
        ASSERT_NO_FATAL_FAILURE(StartAt(opening.way, novels, member, opening.second ? 1 : 0));
        EXPECT_EQ(Place(), opening.second ? secondPlace : firstPlace);
        Quit();
        EXPECT_EQ(PlacesStored(), both);
    }
}

// Lines an earlier build stored: the member's name is read for its book of an
// archive of several while the book's own key has none; the line of such an
// archive's own name holds the place of whichever of its books was read
// last, and is never taken for one of them.
TEST_F(ZippedBookPlace, AnArchiveOfSeveralBooksReadsNoSharedLineOfEarlierBuilds)
{
    ASSERT_NO_FATAL_FAILURE(StartAt(Way::CommandLine, novels, "first.txt", 0));
    const int32_t start = Place();
    ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[12] + 5);
    const int32_t place = Place();
    Quit();

    const std::string earlier = Line("NOVELS.ZIP", place) + "\r\n" + Line("SECOND.TXT", place) + "\r\n";
    for (const Way way : {Way::CommandLine, Way::History}) {
        SCOPED_TRACE(std::string("opened through ") + Named(way));
        WriteBytes(rt::DataFolder() + "/BookMarks.ini", earlier);
        ASSERT_NO_FATAL_FAILURE(StartAt(way, novels, "first.txt", 0));
        EXPECT_EQ(Place(), start) << "the archive's line is not the first book's";
        Quit();
    }
    WriteBytes(rt::DataFolder() + "/BookMarks.ini", earlier);
    ASSERT_NO_FATAL_FAILURE(StartAt(Way::Chooser, novels, "second.txt", 1));
    EXPECT_TRUE(Shows(place)) << "the member's line is the second book's";
    Quit();
}
