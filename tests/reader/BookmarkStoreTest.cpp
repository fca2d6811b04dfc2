#include <gtest/gtest.h>

#include <QDir>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "reader/ArchiveBooks.h"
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

namespace {

// A book of an archive as the load that opens it tells the store: the
// archive, the member's whole name and, for the places earlier builds kept,
// the archive's books as that load listed them (none: it could not be read).
reader::ArchiveBook Book(const std::string& archive, const std::string& member,
                         std::optional<std::vector<std::string>> books = std::nullopt, int told = 0)
{
    return {archive, member, std::move(books), told};
}

// The path stands for the book (the archive as a load was given it, or the
// member's copy History opened); the one before is answered.
std::optional<bm::BookOpened> Opening(const std::string& path, const reader::ArchiveBook& book)
{
    return bm::openingarchivebook(bm::BookOpened{path, book});
}

} // namespace

// A book of an archive keeps its place under the archive's name and the
// member's, whichever path stands for it: the archive opened at that member
// and the member's copy find one place. A path that stands for no book of an
// archive (the copy's name in another folder, the archive's name elsewhere)
// is a book of its own, whatever folder holds it: the store reads no record
// and no archive to tell.
TEST_F(BookmarkStore, AMembersCopyKeepsItsPlaceUnderItsArchivesName)
{
    const reader::ArchiveBook novel = Book("/books/Novel.zip", "novel.txt");
    const std::string copy = "/tmp/q/.quirelle-tmp-abc123/novel.txt";
    Opening(copy, novel);
    bm::storebookmark(copy, 900);
    EXPECT_EQ(bm::retrievebookmark("/elsewhere/NOVEL.ZIP"), 0);
    EXPECT_EQ(bm::retrievebookmark(copy), 900);
    EXPECT_EQ(bm::retrievebookmark("/books/novel.txt"), 0) << "another book of the member's name";
    bm::storebookmark("/tmp/q/.quirelle-tmp-n0rec0/novel.txt", 40);
    EXPECT_EQ(bm::retrievebookmark("/books/novel.txt"), 40);
    Opening("/books/Novel.zip", novel);
    bm::storebookmark("/books/Novel.zip", 950);
    Opening(copy, novel);
    EXPECT_EQ(bm::retrievebookmark(copy), 950);
    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "NOVEL.ZIP/NOVEL.TXT, 950 \r\nNOVEL.TXT, 40 \r\n");
}

// A place kept under the member's name by an earlier build is read by the
// book while it has none of its own; the book's own place wins over it and it
// stays as it was.
TEST_F(BookmarkStore, AnEarlierPlaceUnderTheMembersNameIsReadWhileTheArchiveHasNone)
{
    WriteBytes(File(), "NOVEL.TXT, 700 \r\n");
    EXPECT_EQ(bm::retrievebookmark("/books/Novel.zip"), 0) << "no member known for the archive yet";
    Opening("/books/Novel.zip", Book("/books/Novel.zip", "novel.txt", std::vector<std::string>{"novel.txt"}));
    EXPECT_EQ(bm::retrievebookmark("/books/Novel.zip"), 700);
    EXPECT_EQ(bm::retrievebookmark("/books/Other.zip"), 0);

    bm::storebookmark("/books/Novel.zip", 300);
    EXPECT_EQ(bm::retrievebookmark("/books/Novel.zip"), 300);
    EXPECT_EQ(bm::retrievebookmark("/books/novel.txt"), 700);
    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "NOVEL.TXT, 700 \r\nNOVEL.ZIP/NOVEL.TXT, 300 \r\n");
}

// Each book of an archive keeps its place under the archive's name and its
// own, so neither another book of that archive nor a book of that name in
// another archive shares it; the archive opened at a book stands for that
// book, until a load that stops hands the one before back. The count of books
// an earlier build's record told changes no key. Names that differ only in
// letter case or commas share a key.
TEST_F(BookmarkStore, EachBookOfAnArchiveOfSeveralHasAPlaceOfItsOwn)
{
    const std::vector<std::string> two = {"first.txt", "second.txt"};
    const reader::ArchiveBook first = Book("/books/Novels.zip", "first.txt", two, 2);
    const reader::ArchiveBook second = Book("/books/Novels.zip", "second.txt", two, 2);
    const std::vector<std::pair<reader::ArchiveBook, int32_t>> books = {
        {first, 100},
        {second, 200},
        {Book("/old/Other.zip", "first.txt", std::nullopt, 3), 300},
        {Book("/books/Novel.zip", "novel.txt", std::nullopt, 1), 400},
        {Book("/books/Listed.zip", "second.txt", two), 500},
    };
    WriteBytes(File(), "NOVELS.ZIP, 5000 \r\n");
    Opening("/books/Novels.zip", first);
    EXPECT_EQ(bm::retrievebookmark("/books/Novels.zip"), 0) << "the archive's line may be another book's";
    for (const auto& [book, place] : books) {
        Opening("/copies/" + book.Member, book);
        bm::storebookmark("/copies/" + book.Member, place);
    }
    for (const auto& [book, place] : books) {
        Opening("/copies/" + book.Member, book);
        EXPECT_EQ(bm::retrievebookmark("/copies/" + book.Member), place) << book.Archive << " " << book.Member;
    }

    Opening("/books/Novels.zip", first);
    EXPECT_EQ(bm::retrievebookmark("/books/Novels.zip"), 100);
    const std::optional<bm::BookOpened> before = Opening("/books/Novels.zip", second);
    EXPECT_EQ(bm::retrievebookmark("/books/Novels.zip"), 200);
    bm::storebookmark("/books/Novels.zip", 250);
    bm::openingarchivebook(before);
    EXPECT_EQ(bm::retrievebookmark("/books/Novels.zip"), 100) << "handed back";

    EXPECT_TRUE(bm::SharePlace("a/Book.txt", "A/BOOK.TXT"));
    EXPECT_TRUE(bm::SharePlace("a,b.txt", "AB.txt"));
    EXPECT_FALSE(bm::SharePlace("a/book.txt", "b/book.txt"));
    EXPECT_FALSE(bm::SharePlace("{U+043A}.txt", "{U+041A}.txt")) << "spelt letters of either case";

    bm::savebookmarks();
    EXPECT_EQ(ReadBytes(File()), "NOVELS.ZIP, 5000 \r\nNOVELS.ZIP/FIRST.TXT, 100 \r\nNOVELS.ZIP/SECOND.TXT, 250 \r\n"
                                 "OTHER.ZIP/FIRST.TXT, 300 \r\nNOVEL.ZIP/NOVEL.TXT, 400 \r\nLISTED.ZIP/SECOND.TXT, 500 \r\n");
}

// Lines earlier builds stored are read while a book's own key has none, and
// each only where it can be no other book's place: the archive's file name
// and the member's file name (a book of an archive of several before) and
// the member's file name alone where no other book of the archive has it; the
// archive's own name where the archive holds this one book now (as the load
// listed it), or the record of the build before told that it did then. A
// book's own key holds its whole name, whatever the archive's count of books.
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
        reader::ArchiveBook book;
        int32_t place;
        std::string key;
    } cases[] = {
        {Book(listed, "a/book.txt"), 0, "LISTED.ZIP/A/BOOK.TXT"},
        {Book(listed, "b/book.txt"), 0, "LISTED.ZIP/B/BOOK.TXT"},
        {Book(listed, "c/only.txt"), 4, "LISTED.ZIP/C/ONLY.TXT"},
        {Book(listed, "only.txt", std::nullopt, 4), 4, "LISTED.ZIP/ONLY.TXT"},
        {Book(listed, "top.txt"), 6, "LISTED.ZIP/TOP.TXT"},
        {Book(single, "s.txt"), 7, "SINGLE.ZIP/S.TXT"},
        {Book(grown, "g.txt"), 0, "GROWN.ZIP/G.TXT"},
        {Book(grown, "g.txt", std::nullopt, 1), 8, "GROWN.ZIP/G.TXT"},
        {Book(grown, "g.txt", std::nullopt, 2), 0, "GROWN.ZIP/G.TXT"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.book.Member + " of " + c.book.Archive + ", " + std::to_string(c.book.RecordBooks) + " books told");
        c.book.Books = reader::BooksInArchive(c.book.Archive);
        bm::ResetForTests();
        WriteBytes(File(), earlier);
        Opening(c.book.Archive, c.book);
        EXPECT_EQ(bm::retrievebookmark(c.book.Archive), c.place);
        bm::storebookmark(c.book.Archive, 99);
        bm::savebookmarks();
        std::string stored = earlier;
        if (const size_t at = stored.find("\n" + c.key + ", "); at != std::string::npos)
            stored.replace(at + 1, stored.find("\r\n", at) - at - 1, c.key + ", 99 ");
        else
            stored += c.key + ", 99 \r\n";
        EXPECT_EQ(ReadBytes(File()), stored);
    }
}
