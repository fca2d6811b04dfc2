// A folder of ours says whose it is, and a member's copy has one home: the
// same owner finds the same folder again, another owner never meets it.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <QDir>
#include <QFile>

#include <optional>
#include <string>

#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/Removal.h"
#include "support/OtherProcessHolding.h"
#include "support/TempDir.h"

namespace {

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

QStringList FoldersIn(const std::string& parent)
{
    return QDir(QString::fromStdString(parent)).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(OwnedFolders, TheSameOwnerFindsItsFolderAgainAndNoOtherOwnerMeetsIt)
{
    TempDir temp;
    const rt::FolderOwner novel{"/home/a/Quirelle", "/books/novel.zip", "novel.txt"};
    std::string first;
    {
        rt::ReadingHold hold;
        first = rt::HeldFolderFor(temp.path(), novel, hold);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(rt::IsQuirelleTemporary(NameOf(first))) << first;
        EXPECT_FALSE(OtherProcessHolding(first, LOCK_EX).held()) << "held from the moment it has its name";
        WriteBytes(first + "/novel.txt", "our copy");
    }
    EXPECT_EQ(rt::ReadFolderOwner(first), novel);

    struct Case {
        const char* what;
        rt::FolderOwner owner;
        bool same;
    };
    const Case cases[] = {
        {"the same member of the same archive", novel, true},
        {"a member of that name from another archive", {"/home/a/Quirelle", "/books/other.zip", "novel.txt"}, false},
        {"another member of that archive", {"/home/a/Quirelle", "/books/novel.zip", "notes.txt"}, false},
        {"that member for another data folder", {"/home/b/Quirelle", "/books/novel.zip", "novel.txt"}, false},
        {"names that need escaping in the record", {"/home/a\n%0A", "/books/x\r.zip", "a%25b"}, false},
        {"that member while its archive holds two books", {"/home/a/Quirelle", "/books/novel.zip", "novel.txt", 2}, false},
        {"that member while its archive holds twelve", {"/home/a/Quirelle", "/books/novel.zip", "novel.txt", 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::ReadingHold hold;
        const std::string found = rt::HeldFolderFor(temp.path(), c.owner, hold);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found == first, c.same);
        EXPECT_EQ(rt::ReadFolderOwner(found), c.owner);
        // Found again by the same owner.
        rt::ReadingHold again;
        EXPECT_EQ(rt::HeldFolderFor(temp.path(), c.owner, again), found);
    }
    EXPECT_EQ(ReadBytes(first + "/novel.txt"), "our copy") << "the caller replaces the copy, not the finder";
    EXPECT_EQ(FoldersIn(temp.path()).size(), 7);
}

// A record tells the archive's count of books when it is known; one without
// it (an earlier build's, or a folder that holds no member) reads as before,
// with no count, and a count that is not a whole number of at least 1 makes
// the record none of ours.
TEST(OwnedFolders, TheRecordTellsTheBooksOfTheArchiveWhenKnown)
{
    TempDir temp;
    rt::ReadingHold hold;
    const std::string folder = rt::MakeOwnedFolder(temp.path(), {"/home/a/Quirelle", "/books/two.zip", "one.txt", 2}, hold);
    ASSERT_FALSE(folder.empty());
    const std::string record = folder + "/" + rt::kFolderRecordName;
    const std::string head = "Quirelle folder record\ndata=/home/a/Quirelle\narchive=/books/two.zip\nmember=one.txt\n";
    EXPECT_EQ(ReadBytes(record), head + "books=2\n");
    EXPECT_EQ(rt::ReadFolderOwner(folder), (rt::FolderOwner{"/home/a/Quirelle", "/books/two.zip", "one.txt", 2}));

    struct Case {
        std::string text;
        std::optional<rt::FolderOwner> owner;
    };
    const Case cases[] = {
        {head, rt::FolderOwner{"/home/a/Quirelle", "/books/two.zip", "one.txt", 0}},
        {head + "books=12\n", rt::FolderOwner{"/home/a/Quirelle", "/books/two.zip", "one.txt", 12}},
        {head + "books=0\n", std::nullopt},
        {head + "books=\n", std::nullopt},
        {head + "books=-2\n", std::nullopt},
        {head + "books=2\nbooks=2\n", std::nullopt},
        {head + "member=two.txt\n", std::nullopt},
        {"Quirelle folder record\ndata=/home/a/Quirelle\narchive=/books/two.zip\nbooks=2\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteBytes(record, c.text);
        EXPECT_EQ(rt::ReadFolderOwner(folder), c.owner);
    }
    // A folder of ours that holds no member (the clipboard's) writes no count.
    rt::ReadingHold other;
    const std::string plain = rt::MakeOwnedFolder(temp.path(), {"/home/a/Quirelle", {}, {}}, other);
    EXPECT_EQ(ReadBytes(plain + "/" + rt::kFolderRecordName), "Quirelle folder record\ndata=/home/a/Quirelle\narchive=\nmember=\n");
}

// A folder an earlier build made for the member (its record told the
// archive's count of books, or named the member by its file name) is found
// by its record where the caller accepts it, before a folder is made: the
// same folder, its copy as it was. Without it, or with another data folder's
// or archive's record, a folder of the owner's own is made.
TEST(OwnedFolders, AnEarlierBuildsFolderIsFoundByItsRecord)
{
    const rt::FolderOwner owner{"/home/a/Quirelle", "/books/two.zip", "part/second.txt"};
    const auto earlier = [&](const rt::FolderOwner& record) {
        return record.dataFolder == owner.dataFolder && record.archive == owner.archive &&
               (record.member == owner.member || record.member == "second.txt");
    };
    struct Case {
        const char* what;
        rt::FolderOwner made;
        bool accepted;
    } cases[] = {
        {"a record that told the count", {"/home/a/Quirelle", "/books/two.zip", "part/second.txt", 2}, true},
        {"a record that named the file name alone", {"/home/a/Quirelle", "/books/two.zip", "second.txt"}, true},
        {"another data folder's", {"/home/b/Quirelle", "/books/two.zip", "second.txt", 2}, false},
        {"another archive's", {"/home/a/Quirelle", "/books/three.zip", "second.txt", 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        std::string before;
        {
            rt::ReadingHold hold;
            before = rt::HeldFolderFor(temp.path(), c.made, hold);
            ASSERT_FALSE(before.empty());
            WriteBytes(before + "/second.txt", "the earlier copy");
        }
        rt::ReadingHold hold;
        const std::string found = rt::HeldFolderFor(temp.path(), owner, hold, earlier);
        EXPECT_EQ(found == before, c.accepted);
        EXPECT_EQ(rt::ReadFolderOwner(found), c.accepted ? c.made : owner);
        if (c.accepted) {
            EXPECT_EQ(ReadBytes(found + "/second.txt"), "the earlier copy");
        }
        EXPECT_FALSE(OtherProcessHolding(found, LOCK_EX).held()) << "held";
        rt::ReadingHold again;
        EXPECT_EQ(rt::HeldFolderFor(temp.path(), owner, again, earlier), found) << "found again";
        rt::ReadingHold plain;
        EXPECT_NE(rt::HeldFolderFor(temp.path(), owner, plain), before) << "only where the caller accepts it";
    }
}

// A folder of that name that is not this owner's (a user's, another owner's
// whose hash met it, one without a record) is passed over, whole.
TEST(OwnedFolders, AFolderOfTheNameThatIsNotTheOwnersIsPassedOver)
{
    TempDir temp;
    const rt::FolderOwner owner{"/home/a/Quirelle", "/books/novel.zip", "novel.txt"};
    std::string named;
    {
        rt::ReadingHold hold;
        named = rt::HeldFolderFor(temp.path(), owner, hold);
    }
    ASSERT_FALSE(named.empty());
    // The folder at the owner's name becomes someone else's.
    ASSERT_TRUE(QDir().rename(QString::fromStdString(named), QString::fromStdString(temp.file("moved"))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(named)));
    WriteBytes(named + "/" + rt::kFolderRecordName, "not a record of ours");
    WriteBytes(named + "/novel.txt", "the user's");
    rt::ReadingHold hold;
    const std::string found = rt::HeldFolderFor(temp.path(), owner, hold);
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found, named);
    EXPECT_EQ(rt::ReadFolderOwner(found), owner);
    EXPECT_EQ(ReadBytes(named + "/novel.txt"), "the user's");
    EXPECT_EQ(rt::ReadFolderOwner(named), std::nullopt);
}

// The folder tidy takes our record for ours: a folder of ours with its
// record and its one file goes once nobody holds it, and stays whole with a
// user's file beside them.
TEST(OwnedFolders, TheTidyTakesAFolderWithItsRecordAndNothingElse)
{
    TempDir temp;
    std::string mine, withUsers;
    {
        rt::ReadingHold a, b;
        mine = rt::MakeOwnedFolder(temp.path(), {"/home/a/Quirelle", {}, {}}, a);
        withUsers = rt::MakeOwnedFolder(temp.path(), {"/home/a/Quirelle", {}, {}}, b);
        ASSERT_FALSE(mine.empty());
        ASSERT_FALSE(withUsers.empty());
        WriteBytes(mine + "/temp_1.html", "the clipboard's text");
        WriteBytes(withUsers + "/temp_2.html", "the clipboard's text");
        WriteBytes(withUsers + "/notes.txt", "the user's");
        EXPECT_EQ(rt::RemoveUnheldFolders(temp.path(), {}), 0) << "held";
    }
    EXPECT_EQ(rt::RemoveUnheldFolders(temp.path(), {}), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(mine)));
    EXPECT_EQ(ReadBytes(withUsers + "/notes.txt"), "the user's");
}

} // namespace

// A member's copy takes the member's own file name where the file system
// takes it in its folder, else a short name of ours that keeps the member's
// extension: a name of 38 letters the code page lacks is spelt in more bytes
// than a file name may hold.
TEST(OwnedFolders, AMembersCopyTakesANameTheFileSystemTakes)
{
    std::string spelt38;
    for (int i = 0; i < 38; ++i) spelt38 += "{U+043A}";
    const std::string deep = "/tmp/" + std::string(4085, 'd');
    struct Case {
        std::string member, folder, copy;
    } cases[] = {
        {"a/book.txt", "/tmp/q/.quirelle-tmp-abc123", "book.txt"},
        {"{U+043A}{U+043D}.txt", "/tmp/q/.quirelle-tmp-abc123", "{U+043A}{U+043D}.txt"},
        {"dir/" + spelt38 + ".txt", "/tmp/q/.quirelle-tmp-abc123", "book.txt"},
        {spelt38, "/tmp/q/.quirelle-tmp-abc123", "book"},
        {std::string(255, 'x') + ".htm", "/tmp/q", "book.htm"},
        {std::string(251, 'x') + ".htm", "/tmp/q", std::string(251, 'x') + ".htm"},
        {"chapter.txt", deep, "book.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.substr(0, 40));
        EXPECT_EQ(rt::MemberCopyName(c.member, c.folder), c.copy);
    }
}
