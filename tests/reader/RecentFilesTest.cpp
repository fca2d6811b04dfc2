#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <string>
#include <vector>

#include "reader/clsRecentFiles.h"
#include "support/FakeClock.h"
#include "support/HeldLock.h"
#include "support/Lists.h"
#include "support/OtherProcess.h"
#include "support/ScriptedInteraction.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

// What the loader does when it opens a book.
void Open(clsRecentFiles& list, const std::string& path)
{
    list.MoveToNewest(path);
    list.LoadRecentFilelist();
}

std::string Lines(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; ++i) s += "/books/b" + std::to_string(i) + ".txt\r\n";
    return s;
}

} // namespace

TEST(RecentFiles, OpeningBooksKeepsOneEntryEachNewestLast)
{
    DataDir dir;
    clsRecentFiles list(dir.path());
    list.LoadRecentFilelist();
    EXPECT_EQ(list.RecentFiles().Count(), 0);

    Open(list, "/books/Emma.txt");
    Open(list, "/books/Persuasion.txt");
    Open(list, "/books/Emma.txt");
    EXPECT_EQ(ReadBytes(dir.file("recent.txt")), "/books/Persuasion.txt\r\n/books/Emma.txt\r\n");

    // Another letter case replaces the old entry with the new spelling.
    Open(list, "/BOOKS/persuasion.TXT");
    EXPECT_EQ(Items(list.RecentFiles()), (std::vector<std::string>{"/books/Emma.txt", "/BOOKS/persuasion.TXT"}));
}

// A second and a third book join the first, by either code path into the list.
TEST(RecentFiles, EachNewBookJoinsTheList)
{
    const std::vector<std::string> books = {"/books/Emma.txt", "/books/Persuasion.txt", "/books/Sanditon.txt"};
    for (const bool byMove : {true, false}) {
        SCOPED_TRACE(byMove ? "MoveToNewest" : "AddToRecentFileList");
        DataDir dir;
        clsRecentFiles list(dir.path());
        for (size_t n = 1; n <= books.size(); ++n) {
            if (byMove)
                list.MoveToNewest(books[n - 1]);
            else
                list.AddToRecentFileList(books[n - 1]);
            list.LoadRecentFilelist();
            EXPECT_EQ(Items(list.RecentFiles()), std::vector<std::string>(books.begin(), books.begin() + n));
        }
        EXPECT_EQ(ReadBytes(dir.file("recent.txt")), "/books/Emma.txt\r\n/books/Persuasion.txt\r\n/books/Sanditon.txt\r\n");
    }
}

TEST(RecentFiles, TwoHundredLimitAppliesBeforeTheAppend)
{
    DataDir dir;
    WriteBytes(dir.file("recent.txt"), Lines(1, 200));
    clsRecentFiles list(dir.path());

    Open(list, "/books/new1.txt");
    std::string bytes = ReadBytes(dir.file("recent.txt"));
    EXPECT_EQ(CrLfLines(bytes).size(), 201u);
    EXPECT_EQ(bytes.rfind("/books/b1.txt", 0), 0u);

    Open(list, "/books/new2.txt");
    bytes = ReadBytes(dir.file("recent.txt"));
    EXPECT_EQ(CrLfLines(bytes).size(), 201u);
    EXPECT_EQ(bytes.rfind("/books/b2.txt", 0), 0u) << "the oldest entry went";
    EXPECT_NE(bytes.find("/books/new1.txt\r\n/books/new2.txt\r\n"), std::string::npos);
}

TEST(RecentFiles, HandEditedFileBlanksDuplicatesAndLoneLineFeeds)
{
    DataDir dir;
    WriteBytes(dir.file("recent.txt"), "/a.txt\r\n   \r\n/b.txt\n/a.txt\r\n\r\n/c.txt");
    clsRecentFiles list(dir.path());
    list.LoadRecentFilelist();
    EXPECT_EQ(Items(list.RecentFiles()), (std::vector<std::string>{"/a.txt", "/b.txt", "/a.txt", "/c.txt"}));

    // Only the later duplicate goes; the earlier one keeps the book at its place.
    Open(list, "/a.txt");
    EXPECT_EQ(ReadBytes(dir.file("recent.txt")), "/a.txt\r\n/b.txt\r\n/c.txt\r\n");
}

TEST(RecentFiles, ClearHistoryRemovesTheFile)
{
    DataDir dir;
    clsRecentFiles list(dir.path());
    Open(list, "/books/Emma.txt");
    list.ClearRecentFileList();
    EXPECT_EQ(list.RecentFiles().Count(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("recent.txt"))));
    Open(list, "/books/Next.txt");
    EXPECT_EQ(ReadBytes(dir.file("recent.txt")), "/books/Next.txt\r\n");
}

// A list the user made a link stays a link: Clear History empties the file
// it leads to, and the next book is written there.
TEST(RecentFiles, ClearHistoryKeepsALinkAndEmptiesTheFileBehindIt)
{
    DataDir dir;
    TempDir elsewhere;
    const std::string behind = elsewhere.file("my-history.txt");
    ASSERT_TRUE(QFile::link(QString::fromStdString(behind), QString::fromStdString(dir.file("recent.txt"))));
    clsRecentFiles list(dir.path());
    Open(list, "/books/Emma.txt");
    ASSERT_EQ(ReadBytes(behind), "/books/Emma.txt\r\n");
    list.ClearRecentFileList();
    EXPECT_EQ(list.RecentFiles().Count(), 0);
    EXPECT_EQ(QFile::symLinkTarget(QString::fromStdString(dir.file("recent.txt"))), QString::fromStdString(behind));
    EXPECT_EQ(ReadBytes(behind), "");
    Open(list, "/books/Next.txt");
    EXPECT_EQ(ReadBytes(behind), "/books/Next.txt\r\n");
}

// Opening a book leaves the list as removing and then adding it does; a book
// that already is the newest entry leaves the file unwritten.
TEST(RecentFiles, OpeningMovesTheBookToTheEndAndRewritesOnlyWhenThatChangesIt)
{
    struct Case {
        std::string before;
        std::string path;
        bool unwritten;
    };
    const std::string full = Lines(1, 200);
    const Case cases[] = {
        {"", "/n.txt", false},
        {"/a.txt\n/n.txt\n", "/n.txt", true},
        {"/a.txt\r\n/N.TXT\r\n", "/n.txt", false},
        {"/n.txt\r\n/a.txt\r\n", "/n.txt", false},
        {"/n.txt\r\n/a.txt\r\n/n.txt\r\n", "/n.txt", false},
        {"/a.txt\r\n \r\n/n.txt\r\n", "/n.txt", true},
        {full + "/n.txt\r\n", "/n.txt", false},
        {full, "/books/b100.txt", false},
    };
    for (const Case& c : cases) {
        // Each list in its own data folder, one after the other.
        std::string paired;
        std::vector<std::string> pairedItems;
        {
            DataDir pair;
            if (!c.before.empty())
                WriteBytes(pair.file("recent.txt"), c.before);
            clsRecentFiles byPair(pair.path());
            byPair.RemoveFromRecentFileList(c.path);
            byPair.AddToRecentFileList(c.path);
            paired = ReadBytes(pair.file("recent.txt"));
            byPair.LoadRecentFilelist();
            pairedItems = Items(byPair.RecentFiles());
        }
        DataDir moved;
        if (!c.before.empty())
            WriteBytes(moved.file("recent.txt"), c.before);
        clsRecentFiles byMove(moved.path());
        byMove.MoveToNewest(c.path);

        const std::string after = ReadBytes(moved.file("recent.txt"));
        if (c.unwritten)
            EXPECT_EQ(after, c.before) << c.before;
        else
            EXPECT_EQ(after, paired) << c.before;
        byMove.LoadRecentFilelist();
        EXPECT_EQ(Items(byMove.RecentFiles()), pairedItems) << c.before;
    }
}

// Two readers on one data folder add a book each at the same moment: the list
// keeps both, by either code path into it. The other program stops with the
// list read and its book added, just before it writes; this program's change
// comes meanwhile, waits for it and adds to what it wrote.
TEST(RecentFiles, TwoProgramsAddingAtOnceKeepBothBooks)
{
    using Step = clsRecentFiles::ChangeStep;
    struct Way {
        const char* name;
        void (*add)(clsRecentFiles&, const std::string&);
    };
    const Way ways[] = {
        {"opening a book", [](clsRecentFiles& list, const std::string& path) { list.MoveToNewest(path); }},
        {"AddToRecentFileList", [](clsRecentFiles& list, const std::string& path) { list.AddToRecentFileList(path); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        DataDir dir;
        WriteBytes(dir.file("recent.txt"), "/books/Old.txt\r\n");
        OtherProcess other([&](OtherProcess& self) {
            clsRecentFiles::SetChangeStepForTests([&](Step step) {
                if (step == Step::Write) {
                    self.Tell();
                    self.AwaitGo();
                }
            });
            clsRecentFiles list(dir.path());
            way.add(list, "/books/Theirs.txt");
            return true;
        });
        ASSERT_TRUE(other.AwaitTold());
        bool waited = false;
        clsRecentFiles::SetChangeStepForTests([&](Step step) {
            if (step == Step::WaitForLock && !waited) {
                waited = true;
                other.Go(); // the other program writes while this one waits
            }
        });
        clsRecentFiles list(dir.path());
        way.add(list, "/books/Mine.txt");
        clsRecentFiles::SetChangeStepForTests(nullptr);
        EXPECT_TRUE(other.Succeeded());
        EXPECT_TRUE(waited) << "this program found the other changing the list";
        list.LoadRecentFilelist();
        EXPECT_EQ(Items(list.RecentFiles()),
                  (std::vector<std::string>{"/books/Old.txt", "/books/Theirs.txt", "/books/Mine.txt"}));
    }
}

// A book whose entry another program's lock kept out of the file through the
// whole wait is shown as the newest entry meanwhile, told to the user once
// for all such books, and written by the next change of the file or the
// quit's save once the lock is free; Clear History drops it too.
TEST(RecentFiles, ABookKeptOutByAnotherProgramsLockIsWrittenLaterAndToldOnce)
{
    struct Way {
        const char* name;
        std::function<void(clsRecentFiles&)> write;
        std::string after;
    };
    const Way ways[] = {
        {"the next book opened", [](clsRecentFiles& list) { list.MoveToNewest("/books/C.txt"); },
         "/books/Old.txt\r\n/books/A.txt\r\n/books/B.txt\r\n/books/C.txt\r\n"},
        {"the quit's save",
         [](clsRecentFiles& list) { EXPECT_EQ(list.SaveKept(), cSHAREDSettings::SaveOutcome::Saved); },
         "/books/Old.txt\r\n/books/A.txt\r\n/books/B.txt\r\n"},
        {"Clear History", [](clsRecentFiles& list) { list.ClearRecentFileList(); }, ""},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        DataDir dir;
        WriteBytes(dir.file("recent.txt"), "/books/Old.txt\r\n");
        FakeClock clock; // the waits take no time
        ScriptedInteraction user;
        user.AcknowledgeMessages(true);
        clsRecentFiles list(dir.path());
        {
            HeldLock other(dir.path());
            list.MoveToNewest("/books/A.txt");
            list.MoveToNewest("/books/B.txt");
            EXPECT_EQ(list.SaveKept(), cSHAREDSettings::SaveOutcome::Busy);
        }
        EXPECT_EQ(ReadBytes(dir.file("recent.txt")), "/books/Old.txt\r\n");
        list.LoadRecentFilelist();
        EXPECT_EQ(Items(list.RecentFiles()),
                  (std::vector<std::string>{"/books/Old.txt", "/books/A.txt", "/books/B.txt"}));
        EXPECT_EQ(user.MessagesSince(0),
                  std::vector<std::string>{"History could not be saved because another program is saving it. "
                                           "A.txt will be added to it when you open another book or quit."});
        way.write(list);
        EXPECT_EQ(QFile::exists(QString::fromStdString(dir.file("recent.txt"))) ? ReadBytes(dir.file("recent.txt"))
                                                                                  : std::string(),
                  way.after);
        EXPECT_FALSE(list.KeepsBooksBack());
        EXPECT_EQ(user.Asked().size(), 1u);
    }
}
