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

#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/Cp1252.h"
#include "reader/CommandLine.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmMain.h"
#include "reader/frmPickFile.h"
#include "reader/mSharedBookmarks.h"
#include "view/frmZipContents.h"
#include "support/ReaderTestAccess.h"
#include "support/RarWriter.h"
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
            if (entry.find("/.quirelle-tmp-") != std::string::npos)
                fs::remove_all(fs::path(cp1252::ToUtf8(entry)).parent_path());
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
    // of that number where the archive holds several books (-1: it holds one);
    // member is the file name the title bar shows. History opens the entry
    // historyPath names when it is set, else the one entry of that name.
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
        const bool picked = row >= 0 && way != Way::History && !(way == Way::LastUsed && LastUsedFile() != archive);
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
                if (!historyPath.empty()) {
                    int at = 0;
                    for (; at < chooser.lstFiles->count(); ++at) {
                        chooser.lstFiles->setCurrentRow(at);
                        chooser.lstFiles_Click();
                        if (chooser.Filename() == historyPath) break;
                    }
                    ASSERT_LT(at, chooser.lstFiles->count()) << historyPath;
                    chooser.lstFiles_DblClick();
                    return;
                }
                const QList<QListWidgetItem*> rows =
                    chooser.lstFiles->findItems(cp1252::ToQString(member), Qt::MatchExactly);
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
            ASSERT_NE(current.find("/.quirelle-tmp-"), std::string::npos) << current;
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
    // The lines of BookMarks.ini but the place of the book the chooser is
    // opened from (other.txt): those of the zipped books.
    static std::vector<std::string> PlacesStored()
    {
        std::vector<std::string> lines;
        const std::string text = ReadBytes(rt::DataFolder() + "/BookMarks.ini");
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.rfind("OTHER.TXT,", 0) != 0)
                lines.push_back(line);
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }
    static std::string Line(const std::string& key, int32_t place) { return key + ", " + std::to_string(place) + " "; }
    // The History entries that name copies of members, in order of their names.
    static std::vector<std::string> CopiesInHistory()
    {
        std::vector<std::string> copies;
        for (const std::string& entry : Recent())
            if (entry.find("/.quirelle-tmp-") != std::string::npos) copies.push_back(entry);
        return Sorted(copies);
    }
    static std::vector<std::string> Sorted(std::vector<std::string> entries)
    {
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    // The places, the History and the copies made so far are gone, as for a
    // reader that never read a book.
    void Forget()
    {
        for (const std::string& entry : CopiesInHistory())
            fs::remove_all(fs::path(cp1252::ToUtf8(entry)).parent_path());
        clsRecentFiles::Instance().ClearRecentFileList();
        mSharedBookmarks::ResetForTests();
        mSharedBookmarks::eraseallbookmarks();
        historyPath.clear();
    }

    TempDir books;
    // Two books of other lengths: "First book, ..." and "The second book's ...".
    std::string first;
    std::string second;
    std::string historyPath;
    std::string zip;
    std::string novels; // first.txt and second.txt
    std::string other;
};

} // namespace

// Read to a later spread by one way in and left; opened again by any way in,
// the book shows that spread, and BookMarks.ini holds the one place, under
// the archive's name and the member's.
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
            EXPECT_EQ(PlacesStored(), std::vector<std::string>{Line("NOVEL.ZIP/NOVEL.TXT", place)});

            ASSERT_NO_FATAL_FAILURE(Start(reopened));
            EXPECT_EQ(Place(), place);
            EXPECT_TRUE(Shows(Pages().PageIndex[12] + 5));
            Quit();
            EXPECT_EQ(PlacesStored(), std::vector<std::string>{Line("NOVEL.ZIP/NOVEL.TXT", place)});

            mSharedBookmarks::ResetForTests();
            mSharedBookmarks::eraseallbookmarks();
        }
}

// A place an earlier build kept under the member's name (History opened the
// copy under its own name) or under the name of the archive of this one book
// is found by every way in while the book's own key has none; where both are
// kept, the archive's is the book's. Reading on keeps the place under the
// book's own key and leaves the earlier lines as they were: any other book
// of that name shares the member's.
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
            EXPECT_NE(std::find(stored.begin(), stored.end(), Line("NOVEL.ZIP/NOVEL.TXT", now)), stored.end());
            size_t earlier = 0;
            for (size_t at = 0; at < row.lines.size(); at = row.lines.find("\r\n", at) + 2, ++earlier) {
                const std::string line = row.lines.substr(at, row.lines.find("\r\n", at) - at);
                EXPECT_NE(std::find(stored.begin(), stored.end(), line), stored.end()) << line << " stays";
            }
            EXPECT_EQ(stored.size(), earlier + 1);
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

// A book of an archive is the archive and its member's whole name: two
// members of one file name in folders of the archive, and two whose names
// the code page cannot spell, each open as themselves from their row of the
// member list, keep a place of their own under a key of their own, and open
// again at it whichever way in; each has one History entry. Zip and rar.
TEST_F(ZippedBookPlace, EachBookOfAnArchiveIsItsWholeName)
{
    struct Archive {
        const char* what;
        std::string name;
        std::string members[2]; // UTF-8, as stored
        std::string shown[2];   // the file name the title bar shows
        std::string keys[2];    // the place's key
    };
    const std::string kniga = "{U+043A}{U+043D}{U+0438}{U+0433}{U+0430}.txt";
    const std::string pesnya = "{U+043F}{U+0435}{U+0441}{U+043D}{U+044F}.txt";
    const Archive archives[] = {
        {"two book.txt in folders of the archive", "sub", {"a/book.txt", "b/book.txt"}, {"book.txt", "book.txt"},
         {"A/BOOK.TXT", "B/BOOK.TXT"}},
        {"two names the code page cannot spell", "cyr2",
         {"\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0.txt", "\xD0\xBF\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.txt"},
         {kniga, pesnya}, {cp1252::ToUpper(kniga), cp1252::ToUpper(pesnya)}},
    };
    const std::string openings[2] = {"First book, paragraph 0,", "The second book's paragraph 0 "};
    for (const char* extension : {".zip", ".rar"})
        for (const Archive& a : archives) {
            SCOPED_TRACE(std::string(a.what) + ", " + extension);
            const std::string archive = books.file(a.name + extension);
            MakeArchive(archive, {{a.members[0], first}, {a.members[1], second}});
            const std::string upper = cp1252::ToUpper(a.name + extension);
            const auto opensAs = [&](int book) {
                const std::string& text = window->BookText();
                EXPECT_NE(text.find(openings[book]), std::string::npos) << "the member of row " << book;
                EXPECT_EQ(text.find(openings[1 - book]), std::string::npos) << "the member of row " << book;
            };
            // Each read from its row, to a place of its own.
            int32_t places[2] = {};
            std::string copies[2];
            for (int book = 0; book < 2; ++book) {
                historyPath.clear();
                ASSERT_NO_FATAL_FAILURE(StartAt(Way::CommandLine, archive, a.shown[book], book));
                opensAs(book);
                ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[book == 0 ? 12 : 16] + 5);
                places[book] = Place();
                Quit();
                copies[book] = Recent().back();
            }
            ASSERT_NE(copies[0], copies[1]);
            const std::vector<std::string> kept = {Line(upper + "/" + a.keys[0], places[0]),
                                                   Line(upper + "/" + a.keys[1], places[1])};
            EXPECT_EQ(PlacesStored(), kept);

            for (int book = 0; book < 2; ++book)
                for (const Way way : {Way::Chooser, Way::LastUsed, Way::History, Way::LastUsed, Way::CommandLine}) {
                    SCOPED_TRACE("row " + std::to_string(book) + " opened through " + Named(way));
                    historyPath = copies[book];
                    ASSERT_NO_FATAL_FAILURE(StartAt(way, archive, a.shown[book], book));
                    opensAs(book);
                    EXPECT_EQ(Place(), places[book]);
                    Quit();
                }
            EXPECT_EQ(PlacesStored(), kept);
            EXPECT_EQ(CopiesInHistory(), Sorted({copies[0], copies[1]})) << "one History entry for each book";
            Forget();
        }
}

// The count of an archive's books is no part of a book's key or of its folder
// of ours: read, then opened again once the archive has gained a book (or
// lost one), the book opens at its place through the archive and through
// History, and History keeps one entry for it. Zip and rar.
TEST_F(ZippedBookPlace, ABookKeepsItsPlaceWhenItsArchiveGainsOrLosesABook)
{
    const std::vector<std::pair<std::string, std::string>> one = {{"book.txt", first}};
    const std::vector<std::pair<std::string, std::string>> two = {{"book.txt", first}, {"other.txt", second}};
    for (const char* extension : {".zip", ".rar"})
        for (const bool gains : {true, false}) {
            SCOPED_TRACE(std::string(gains ? "a book added to the " : "a book taken from the ") + extension);
            const std::string archive = books.file(std::string("novels2") + extension);
            MakeArchive(archive, gains ? one : two);
            ASSERT_NO_FATAL_FAILURE(StartAt(Way::CommandLine, archive, "book.txt", gains ? -1 : 0));
            ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[12] + 5);
            const int32_t place = Place();
            Quit();
            const std::vector<std::string> copies = CopiesInHistory();
            ASSERT_EQ(copies.size(), 1u);

            MakeArchive(archive, gains ? two : one);
            historyPath = copies[0];
            for (const Way way : {Way::CommandLine, Way::History, Way::Chooser}) {
                SCOPED_TRACE(std::string("opened through ") + Named(way));
                ASSERT_NO_FATAL_FAILURE(StartAt(way, archive, "book.txt", gains ? 0 : -1));
                EXPECT_EQ(Place(), place);
                Quit();
            }
            EXPECT_EQ(CopiesInHistory(), copies) << "one History entry, one folder of ours";
            EXPECT_EQ(PlacesStored(), std::vector<std::string>{Line(cp1252::ToUpper(std::string("novels2") + extension) +
                                                                      "/BOOK.TXT",
                                                                  place)});
            Forget();
        }
}

// A data folder an earlier build read two books of an archive in, one of
// them in a folder of the archive: the build before this one (its records
// tell the archive's count of books) and the one before that (they tell
// none). Their folders of ours are used again, so History keeps one entry
// for each book, and each book opens at the place that build kept for it,
// through the archive and through History. The folders, copies, History and
// places are made as those builds made them.
TEST_F(ZippedBookPlace, TheMemberFoldersOfEarlierBuildsAreUsedAgain)
{
    const std::string archive = books.file("two.zip");
    MakeZip(archive, {{"first.txt", first}, {"part/second.txt", second}});
    // The reader's temporary folder, as a start sets it.
    StartWindow();
    const std::string temp = Options().TempFolder;
    window.reset();
    ASSERT_FALSE(temp.empty());
    const std::string identity = fs::canonical(archive).string();
    const int32_t places[2] = {5000, 9000};

    struct Build {
        const char* what;
        int books;          // what its records tell of the archive's count
        std::string places; // BookMarks.ini as it left it
    };
    const Build builds[] = {
        {"the build before", 2, "TWO.ZIP/FIRST.TXT, 5000 \r\nTWO.ZIP/SECOND.TXT, 9000 \r\n"},
        // Through the archive it kept the place of the book read last under
        // the archive's name; through History under the member's.
        {"the build before that", 0, "TWO.ZIP, 9000 \r\nFIRST.TXT, 5000 \r\nSECOND.TXT, 9000 \r\n"},
    };
    for (const Build& build : builds) {
        SCOPED_TRACE(build.what);
        std::vector<std::string> copies;
        for (const std::string& name : {std::string("first.txt"), std::string("second.txt")}) {
            rt::ReadingHold hold;
            const std::string folder =
                rt::HeldFolderFor(temp, {rt::DataFolder(), identity, name, build.books}, hold);
            ASSERT_FALSE(folder.empty());
            WriteBytes(folder + "/" + name, name == "first.txt" ? first : second);
            copies.push_back(folder + "/" + name);
            clsRecentFiles::Instance().MoveToNewest(copies.back());
        }
        WriteBytes(rt::DataFolder() + "/BookMarks.ini", build.places);

        struct Opening {
            Way way;
            int book;
        };
        for (const Opening& opening : {Opening{Way::CommandLine, 0}, Opening{Way::CommandLine, 1},
                                       Opening{Way::History, 0}, Opening{Way::History, 1}}) {
            SCOPED_TRACE(std::string("book ") + std::to_string(opening.book) + " opened through " + Named(opening.way));
            historyPath = copies[static_cast<size_t>(opening.book)];
            ASSERT_NO_FATAL_FAILURE(StartAt(opening.way, archive, opening.book == 0 ? "first.txt" : "second.txt",
                                            opening.book));
            EXPECT_TRUE(Shows(places[opening.book])) << Place();
            Quit();
        }
        EXPECT_EQ(CopiesInHistory(), Sorted(copies)) << "one History entry for each book";
        Forget();
    }
}

// The chooser's History rows show each member's copy by the member's name,
// and by its whole name, folders in the archive included, where two rows
// would read the same, as the member list does; other rows read as before.
// A member of a name of 38 letters the code page lacks (its copy of ours has
// a name of ours) opens, keeps its place and is found in History by its name.
TEST_F(ZippedBookPlace, HistoryShowsWhichBookEachMemberRowOpens)
{
    const std::string sub = books.file("sub.zip");
    MakeZip(sub, {{"a/book.txt", first}, {"b/book.txt", second}});
    const std::string name = "Преступлениеинаказание_Достоевскийроман.txt";
    const std::string spelt = cp1252::SpeltName(name);
    const std::string long38 = books.file("long.zip");
    MakeZip(long38, {{name, first}});
    ASSERT_NO_FATAL_FAILURE(StartAt(Way::Chooser, sub, "book.txt", 0));
    Quit();
    ASSERT_NO_FATAL_FAILURE(StartAt(Way::Chooser, sub, "book.txt", 1));
    Quit();
    ASSERT_NO_FATAL_FAILURE(StartAt(Way::CommandLine, long38, spelt, -1));
    ReaderTestAccess::Book(*window).cReindex_PassedPage(Pages().PageIndex[12] + 5);
    const int32_t place = Place();
    Quit();

    historyPath.clear();
    ASSERT_NO_FATAL_FAILURE(StartAt(Way::History, long38, spelt, -1));
    EXPECT_EQ(Place(), place);
    QStringList rows;
    user.AnswerModal([&](QDialog& shown) {
        auto& chooser = dynamic_cast<frmPickFile&>(shown);
        for (int at = 0; at < chooser.lstFiles->count(); ++at) rows << chooser.lstFiles->item(at)->text();
        chooser.cmdCancel->click();
    });
    window->cmdLoad->click();
    SettleWindow(*window);
    EXPECT_EQ(rows, (QStringList{cp1252::ToQString(spelt), "other.txt", "b/book.txt", "a/book.txt"}));
    Quit();
    const std::vector<std::string> stored = PlacesStored();
    EXPECT_NE(std::find(stored.begin(), stored.end(), Line("LONG.ZIP/" + cp1252::ToUpper(spelt), place)), stored.end());
}
