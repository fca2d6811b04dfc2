#include <gtest/gtest.h>

#include <QDir>

#include <memory>

#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "reader/mSharedBookmarks.h"
#include "support/OtherProcess.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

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
// the archive, keeps its place under the archive's name and the member's:
// the archive opened at that member and the copy find one place, and a file
// of the archive's name that is not opened at a member is a book of its own.
// Only a folder of ours with its record makes a copy; any other file keeps
// its own name.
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
    EXPECT_EQ(bm::retrievebookmark("/elsewhere/NOVEL.ZIP"), 0);
    EXPECT_EQ(bm::retrievebookmark(copy), 900);
    EXPECT_EQ(bm::retrievebookmark("/books/novel.txt"), 0) << "another book of the member's name";
    bm::storebookmark(unmarked + "/novel.txt", 40);
    EXPECT_EQ(bm::retrievebookmark("/books/novel.txt"), 40);
    bm::openingarchivemember({"/books/Novel.zip", copy});
    bm::storebookmark("/books/Novel.zip", 950);
    EXPECT_EQ(bm::retrievebookmark(copy), 950);
    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "NOVEL.ZIP/NOVEL.TXT, 950 \r\nNOVEL.TXT, 40 \r\n");
}

// A place kept under the member's name by an earlier build is read by the
// copy, and by the archive once it is being opened at that member, while the
// book has none of its own; the book's own place wins over it and it stays as
// it was.
TEST_F(BookmarkStore, AnEarlierPlaceUnderTheMembersNameIsReadWhileTheArchiveHasNone)
{
    const NovelCopy novel;
    ASSERT_FALSE(novel.folder.empty());
    const std::string& copy = novel.copy;
    WriteBytes(File(), "NOVEL.TXT, 700 \r\n");

    EXPECT_EQ(bm::retrievebookmark(copy), 700);
    EXPECT_EQ(bm::retrievebookmark("/books/Novel.zip"), 0) << "no member known for the archive yet";
    bm::openingarchivemember({"/books/Novel.zip", copy});
    EXPECT_EQ(bm::retrievebookmark("/books/Novel.zip"), 700);
    EXPECT_EQ(bm::retrievebookmark("/books/Other.zip"), 0);

    bm::storebookmark("/books/Novel.zip", 300);
    EXPECT_EQ(bm::retrievebookmark(copy), 300);
    EXPECT_EQ(bm::retrievebookmark("/books/Novel.zip"), 300);
    EXPECT_EQ(bm::retrievebookmark("/books/novel.txt"), 700);
    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "NOVEL.TXT, 700 \r\nNOVEL.ZIP/NOVEL.TXT, 300 \r\n");
}

// Each book of an archive keeps its place under the archive's name and its
// own, so neither another book of that archive nor a book of that name in
// another archive shares it; the archive opened at a book stands for that
// book, until a load that stops hands the one before back. The count of books
// an earlier build's record told changes no key.
TEST_F(BookmarkStore, EachBookOfAnArchiveOfSeveralHasAPlaceOfItsOwn)
{
    TempDir temp;
    struct Copy {
        rt::ReadingHold hold;
        std::string path;
    };
    const auto copy = [&](const rt::FolderOwner& owner) {
        auto made = std::make_unique<Copy>();
        made->path = rt::MakeOwnedFolder(temp.path(), owner, made->hold) + "/" + owner.member;
        WriteBytes(made->path, "text");
        return made;
    };
    const std::string listed = temp.file("Listed.zip");
    MakeZip(listed, {{"first.txt", "one"}, {"second.txt", "two"}, {"cover.jpg", "jpg"}});
    const auto first = copy({rt::DataFolder(), "/books/Novels.zip", "first.txt", 2});
    const auto second = copy({rt::DataFolder(), "/books/Novels.zip", "second.txt", 2});
    const auto elsewhere = copy({rt::DataFolder(), "/old/Other.zip", "first.txt", 3});
    const auto alone = copy({rt::DataFolder(), "/books/Novel.zip", "novel.txt", 1});
    const auto earlier = copy({rt::DataFolder(), listed, "second.txt"});
    WriteBytes(File(), "NOVELS.ZIP, 5000 \r\n");
    EXPECT_EQ(bm::retrievebookmark(first->path), 0) << "the archive's line may be another book's";

    bm::storebookmark(first->path, 100);
    bm::storebookmark(second->path, 200);
    bm::storebookmark(elsewhere->path, 300);
    bm::storebookmark(alone->path, 400);
    bm::storebookmark(earlier->path, 500);
    EXPECT_EQ(bm::retrievebookmark(first->path), 100);
    EXPECT_EQ(bm::retrievebookmark(second->path), 200);
    EXPECT_EQ(bm::retrievebookmark(elsewhere->path), 300);
    EXPECT_EQ(bm::retrievebookmark(alone->path), 400);

    EXPECT_EQ(bm::openingarchivemember({"/books/Novels.zip", first->path}).ArchivePath, "");
    EXPECT_EQ(bm::retrievebookmark("/books/Novels.zip"), 100);
    const bm::MemberOpened before = bm::openingarchivemember({"/books/Novels.zip", second->path});
    EXPECT_EQ(bm::retrievebookmark("/books/Novels.zip"), 200);
    bm::storebookmark("/books/Novels.zip", 250);
    EXPECT_EQ(bm::retrievebookmark(second->path), 250);
    bm::openingarchivemember(before);
    EXPECT_EQ(bm::retrievebookmark("/books/Novels.zip"), 100) << "handed back";

    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "NOVELS.ZIP, 5000 \r\nNOVELS.ZIP/FIRST.TXT, 100 \r\nNOVELS.ZIP/SECOND.TXT, 250 \r\n"
                                 "OTHER.ZIP/FIRST.TXT, 300 \r\nNOVEL.ZIP/NOVEL.TXT, 400 \r\nLISTED.ZIP/SECOND.TXT, 500 \r\n");
}

// Lines earlier builds stored are read while a book's own key has none, and
// each only where it can be no other book's place: the archive's file name
// and the member's file name (a book of an archive of several before) and
// the member's file name alone where no other book of the archive has it; the
// archive's own name where the archive holds this one book now, or the
// record of the build before told that it did then. A book's own key holds
// its whole name, whatever the archive's count of books.
TEST_F(BookmarkStore, EarlierLinesAreReadOnlyWhereTheyCanBeNoOtherBooksPlace)
{
    TempDir temp;
    const std::string listed = temp.file("Listed.zip");
    MakeZip(listed, {{"a/book.txt", "a"}, {"b/book.txt", "b"}, {"c/only.txt", "c"}, {"top.txt", "t"}, {"x.jpg", "x"}});
    const std::string single = temp.file("Single.zip");
    MakeZip(single, {{"s.txt", "s"}, {"cover.jpg", "x"}});
    const std::string grown = temp.file("Grown.zip");
    MakeZip(grown, {{"g.txt", "g"}, {"h.txt", "h"}});
    const std::string earlier = "LISTED.ZIP, 1 \r\nLISTED.ZIP/BOOK.TXT, 2 \r\nBOOK.TXT, 3 \r\nLISTED.ZIP/ONLY.TXT, 4 \r\n"
                                "ONLY.TXT, 5 \r\nTOP.TXT, 6 \r\nSINGLE.ZIP, 7 \r\nGROWN.ZIP, 8 \r\n";
    struct Case {
        rt::FolderOwner record;
        int32_t place;
        std::string key;
    } cases[] = {
        {{rt::DataFolder(), listed, "a/book.txt"}, 0, "LISTED.ZIP/A/BOOK.TXT"},
        {{rt::DataFolder(), listed, "b/book.txt"}, 0, "LISTED.ZIP/B/BOOK.TXT"},
        {{rt::DataFolder(), listed, "c/only.txt"}, 4, "LISTED.ZIP/C/ONLY.TXT"},
        {{rt::DataFolder(), listed, "only.txt", 4}, 4, "LISTED.ZIP/ONLY.TXT"},
        {{rt::DataFolder(), listed, "top.txt"}, 6, "LISTED.ZIP/TOP.TXT"},
        {{rt::DataFolder(), single, "s.txt"}, 7, "SINGLE.ZIP/S.TXT"},
        {{rt::DataFolder(), grown, "g.txt"}, 0, "GROWN.ZIP/G.TXT"},
        {{rt::DataFolder(), grown, "g.txt", 1}, 8, "GROWN.ZIP/G.TXT"},
        {{rt::DataFolder(), grown, "g.txt", 2}, 0, "GROWN.ZIP/G.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.member + " of " + c.record.archive + ", " + std::to_string(c.record.books) + " books told");
        bm::ResetForTests();
        WriteBytes(File(), earlier);
        rt::ReadingHold hold;
        const std::string folder = rt::MakeOwnedFolder(temp.path(), c.record, hold);
        const std::string copy = folder + "/" + c.record.member.substr(c.record.member.rfind('/') + 1);
        WriteBytes(copy, "text");
        EXPECT_EQ(bm::retrievebookmark(copy), c.place);
        bm::openingarchivemember({c.record.archive, copy});
        EXPECT_EQ(bm::retrievebookmark(c.record.archive), c.place);
        bm::storebookmark(copy, 99);
        bm::savebookmarks();
        std::string stored = earlier;
        if (const size_t at = stored.find("\n" + c.key + ", "); at != std::string::npos)
            stored.replace(at + 1, stored.find("\r\n", at) - at - 1, c.key + ", 99 ");
        else
            stored += c.key + ", 99 \r\n";
        EXPECT_EQ(ReadBytes(File()), stored);
    }
}
