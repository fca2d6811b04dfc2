#include <gtest/gtest.h>

#include <QDir>

#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "reader/mSharedBookmarks.h"
#include "support/OtherProcess.h"
#include "support/TempDir.h"

namespace bm = mSharedBookmarks;

namespace {

class BookmarkStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        bm::ResetForTests();
        QFile::remove(QString::fromStdString(File()));
    }
    void TearDown() override { bm::ResetForTests(); }
    static std::string File() { return rt::DataFolder() + "/BookMarks.ini"; }
};

} // namespace

TEST_F(BookmarkStore, KeysAreFileNamesWithoutCaseOrCommas)
{
    EXPECT_EQ(bm::retrievebookmark("/books/Emma.txt"), 0) << "a first opening has no bookmark";

    bm::storebookmark("/books/Emma.txt", 1200);
    EXPECT_EQ(bm::retrievebookmark("/old/EMMA.TXT"), 1200);
    bm::storebookmark("C:\\Old\\EMMA.TXT", 1500);
    bm::storebookmark("/books/a,b.txt", 77);
    EXPECT_EQ(bm::retrievebookmark("/other/ab.txt"), 77);

    // Empty paths and paths ending in a separator change nothing.
    bm::storebookmark("", 5);
    bm::storebookmark("/books/", 5);

    EXPECT_FALSE(QFile::exists(QString::fromStdString(File()))) << "nothing reaches the disk before a save";
    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "EMMA.TXT, 1500 \r\nAB.TXT, 77 \r\n");
}

TEST_F(BookmarkStore, ReadsTheFileOnFirstUseAndToleratesBadValues)
{
    WriteBytes(File(), "EMMA.TXT, 1500 \r\nBROKEN.TXT,lots\r\nSPACED.TXT,  42  \r\n");
    EXPECT_EQ(bm::retrievebookmark("/x/Emma.txt"), 1500);
    EXPECT_EQ(bm::retrievebookmark("/x/spaced.txt"), 42);
    EXPECT_EQ(bm::retrievebookmark("/x/broken.txt"), 0);
    cSharedLogging::Instance().WriteActionsToLog();

    // A new name goes to the end; a known one changes in place.
    bm::storebookmark("/x/New.txt", 9);
    bm::storebookmark("/x/emma.txt", 1600);
    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "EMMA.TXT, 1600 \r\nBROKEN.TXT,lots\r\nSPACED.TXT,  42  \r\nNEW.TXT, 9 \r\n");
}

TEST_F(BookmarkStore, EraseAllLeavesAnEmptyFileAtOnce)
{
    WriteBytes(File(), "EMMA.TXT, 1500 \r\n");
    bm::storebookmark("/x/Other.txt", 3);
    bm::eraseallbookmarks();
    EXPECT_EQ(ReadBytes(File()), "");
    EXPECT_EQ(bm::retrievebookmark("/x/Emma.txt"), 0);
}

// Two readers on one data folder, each turning the pages of a book of its
// own: the one that quits last keeps the other's bookmark.
TEST_F(BookmarkStore, TwoReadersOnOneDataFolderKeepEachOthersBookmarks)
{
    WriteBytes(File(), "EMMA.TXT, 1500 \r\n");
    OtherProcess a([](OtherProcess& self) {
        bm::storebookmark("/books/a.txt", 4100); // reads the file first
        self.Tell();
        self.AwaitGo();
        bm::savebookmarks();
        return true;
    });
    ASSERT_TRUE(a.AwaitTold());
    bm::storebookmark("/books/b.txt", 2700);
    a.Go();
    ASSERT_TRUE(a.Succeeded()) << "A quits first";
    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "EMMA.TXT, 1500 \r\nA.TXT, 4100 \r\nB.TXT, 2700 \r\n");
}

// The copy of the member novel.txt of /books/Novel.zip, in a folder of ours
// whose record names them, held as the reader holds it.
struct NovelCopy {
    NovelCopy()
        : folder(rt::MakeOwnedFolder(temp.path(), {rt::DataFolder(), "/books/Novel.zip", "novel.txt"}, hold)),
          copy(folder + "/novel.txt")
    {
    }
    TempDir temp;
    rt::ReadingHold hold;
    std::string folder;
    std::string copy;
};

// The copy of an archive's member, in a folder of ours whose record names
// the archive, keeps its place under the archive's name: the archive and the
// copy find one place. Only a folder of ours with its record makes a copy;
// any other file keeps its own name.
TEST_F(BookmarkStore, AMembersCopyKeepsItsPlaceUnderItsArchivesName)
{
    const NovelCopy novel;
    ASSERT_FALSE(novel.folder.empty());
    const std::string& copy = novel.copy;
    WriteBytes(copy, "The novel.");
    // Our marked name without our record, and a record-less folder of another name.
    const std::string unmarked = novel.temp.file(".quirelle-tmp-n0rec0");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(unmarked)));

    bm::storebookmark(copy, 900);
    EXPECT_EQ(bm::retrievebookmark("/elsewhere/NOVEL.ZIP"), 900);
    EXPECT_EQ(bm::retrievebookmark(copy), 900);
    EXPECT_EQ(bm::retrievebookmark("/books/novel.txt"), 0) << "another book of the member's name";
    bm::storebookmark(unmarked + "/novel.txt", 40);
    EXPECT_EQ(bm::retrievebookmark("/books/novel.txt"), 40);
    bm::storebookmark("/books/Novel.zip", 950);
    EXPECT_EQ(bm::retrievebookmark(copy), 950);
    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "NOVEL.ZIP, 950 \r\nNOVEL.TXT, 40 \r\n");
}

// A place kept under the member's name by an earlier build is read by the
// copy, and by the archive once it is being opened at that member, while the
// archive has none; the archive's own place wins over it and it stays as it was.
TEST_F(BookmarkStore, AnEarlierPlaceUnderTheMembersNameIsReadWhileTheArchiveHasNone)
{
    const NovelCopy novel;
    ASSERT_FALSE(novel.folder.empty());
    const std::string& copy = novel.copy;
    WriteBytes(File(), "NOVEL.TXT, 700 \r\n");

    EXPECT_EQ(bm::retrievebookmark(copy), 700);
    EXPECT_EQ(bm::retrievebookmark("/books/Novel.zip"), 0) << "no member known for the archive yet";
    bm::openingarchivemember("/books/Novel.zip", copy);
    EXPECT_EQ(bm::retrievebookmark("/books/Novel.zip"), 700);
    EXPECT_EQ(bm::retrievebookmark("/books/Other.zip"), 0);

    bm::storebookmark("/books/Novel.zip", 300);
    EXPECT_EQ(bm::retrievebookmark(copy), 300);
    EXPECT_EQ(bm::retrievebookmark("/books/Novel.zip"), 300);
    EXPECT_EQ(bm::retrievebookmark("/books/novel.txt"), 700);
    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "NOVEL.TXT, 700 \r\nNOVEL.ZIP, 300 \r\n");
}
