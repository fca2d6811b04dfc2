/*
 * These tests check the listing calls of the shared cSharedFileSubs instance against a tree built
 * in SetUp. The tree holds five dated files, the folders a, a/b and c, and a symbolic link in a/b
 * that points back to a. Recursive listings return paths relative to the start folder, with an
 * inner folder's contents before its parent's files, and they follow the link loop no further.
 * Extension lists filter names case-blind, date filters keep the cutoff itself, and a duplicate
 * key raises error 457. The Count callback and the StopFillFiles flag live on the shared instance,
 * so each test leaves them as it found them.
 */
#include <unistd.h>

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

#include "files/cSHAREDFiletype.h"
#include "files/cSharedFileSubs.h"
#include "platform/Collection.h"
#include "platform/DateValue.h"
#include "platform/RtError.h"
#include "support/ErrorOf.h"
#include "support/Lists.h"
#include "support/TempDir.h"

namespace {

// Because the instance is shared, any Count or StopFillFiles setting outlives a test unless that
// test resets it.
class ListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // a/x.txt, a/b/y.txt, z.txt, c/Readme, and a link inside a/b back to a.
        for (const char* folder : {"a/b", "c"})
            QDir().mkpath(QString::fromStdString(dir.file(folder)));
        // Touch writes each file's relative name as its content, so a file's size equals its
        // name's length: "a/b/y.txt" has 9 bytes and "z.txt" has 5.
        Touch("a/x.txt", rt::MakeDate({2020, 1, 1, 0, 0, 0}));
        Touch("a/b/y.txt", rt::MakeDate({2021, 1, 1, 0, 0, 0}));
        Touch("z.txt", rt::MakeDate({2022, 1, 1, 0, 0, 0}));
        Touch("c/Readme", rt::MakeDate({2022, 1, 1, 0, 0, 0}));
        Touch("Notes.TXT", rt::MakeDate({2021, 1, 1, 0, 0, 0}));
        // The link holds the absolute path of a, making the cycle a, a/b, a/b/loop, a.
        ASSERT_EQ(::symlink(dir.file("a").c_str(), dir.file("a/b/loop").c_str()), 0);
    }
    void Touch(const std::string& name, double date)
    {
        WriteBytes(dir.file(name), name);
        ASSERT_TRUE(files.SetFileDateTime(dir.file(name), date));
    }

    TempDir dir;
    cSharedFileSubs& files = cSharedFileSubs::Instance();
};

// Four .txt files and no repeats show that the walk does not descend through the link loop. Counts
// receives at least one progress value along the way.
TEST_F(ListingTest, RecursedListsInnerFoldersFirstAndEndsALinkLoop)
{
    rt::Collection<std::string> all;
    std::vector<std::int32_t> counts;
    files.Count = [&](std::int32_t n) { counts.push_back(n); };
    files.FillFilesRecursed(dir.path(), "", ".txt", all);
    files.Count = nullptr;
    const std::vector<std::string> expected{"a/b/y.txt", "a/x.txt", "Notes.TXT", "z.txt"};
    EXPECT_EQ(Items(all), expected);
    EXPECT_FALSE(counts.empty());
    // Collection items are numbered from 1, so Item(1) is the first entry, the innermost folder's
    // file.
    EXPECT_EQ(all.Item(1), "a/b/y.txt");

    rt::Collection<std::string> folders;
    // Folder listings carry a trailing separator. The link appears as "a/b/loop/", but nothing
    // beneath it is listed.
    files.FillFoldersRecursed(dir.path(), "", folders);
    const std::vector<std::string> tree{"a/", "a/b/", "a/b/loop/", "c/"};
    EXPECT_EQ(Items(folders), tree);
}

// Each list is matched against names case-blind: "TXT" picks up both z.txt and Notes.TXT. A list
// separated by semicolons with no match gives nothing, and "*" is not a wildcard. The
// non-recursive call lists only the top folder's files.
TEST_F(ListingTest, ExtensionFilterIsACaseBlindSubstringTest)
{
    struct Case {
        std::string list;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {"Notes.TXT", "z.txt"}},
        {".txt", {"Notes.TXT", "z.txt"}},
        {"TXT", {"Notes.TXT", "z.txt"}},
        {".htm;.rtf", {}},
        {"*", {}}, // a name is never a pattern
    };
    for (const Case& c : cases) {
        rt::Collection<std::string> found;
        files.FillFiles(dir.path(), c.list, found);
        EXPECT_EQ(Items(found), c.expected) << c.list;
    }
    rt::Collection<std::string> all;
    files.FillFiles(dir.file("c"), "", all);
    // Readme has no extension, so it is listed only when the list is empty; "txt" misses it.
    EXPECT_EQ(Items(all), std::vector<std::string>{"Readme"}); // no extension: only with an empty list
    rt::Collection<std::string> none;
    files.FillFiles(dir.file("c"), "txt", none);
    EXPECT_EQ(none.Count(), 0);
    // A missing folder adds nothing and raises no error.
    files.FillFiles(dir.file("missing"), "", none);
    EXPECT_EQ(none.Count(), 0);
}

// Files dated exactly at the cutoff (y.txt and Notes.TXT) appear in both the after list and the
// before list, so the comparisons are inclusive.
TEST_F(ListingTest, DateFiltersIncludeTheCutoffItself)
{
    const double cutoff = rt::MakeDate({2021, 1, 1, 0, 0, 0});
    rt::Collection<std::string> after, before;
    files.FillFilesAfterDateRecursed(dir.path(), "", "", after, cutoff);
    files.FillFilesBeforeDateRecursed(dir.path(), "", "", before, cutoff);
    EXPECT_EQ(Items(after), (std::vector<std::string>{"a/b/y.txt", "c/Readme", "Notes.TXT", "z.txt"}));
    EXPECT_EQ(Items(before), (std::vector<std::string>{"a/b/y.txt", "a/x.txt", "Notes.TXT"}));
    rt::Collection<std::string> flat;
    // Raising the cutoff past those files leaves only z.txt, since the flat listing ignores
    // subfolders.
    files.FillFilesAfterDate(dir.path(), "", flat, cutoff + 1);
    EXPECT_EQ(Items(flat), std::vector<std::string>{"z.txt"});
}

// Records split each path into a relative folder with a trailing separator and a bare name. They
// carry a size equal to the content length (9 for y.txt) and the modification date set by Touch.
TEST_F(ListingTest, RecordsCarryFolderSizeAndDate)
{
    rt::Collection<cSHAREDFiletype> records;
    files.FillFileObjectsRecursed(dir.path(), "", ".txt", records);
    ASSERT_EQ(records.Count(), 4);
    const cSHAREDFiletype& y = records.Item(1);
    EXPECT_EQ(y.strFilenameOnly, "y.txt");
    EXPECT_EQ(y.strRelativePath, "a/b/");
    EXPECT_EQ(y.PathPlusFile(), dir.path() + "/a/b/y.txt");
    EXPECT_EQ(y.RelativePathPlusFile(), "a/b/y.txt");
    EXPECT_EQ(y.lFileSize, 9);
    EXPECT_DOUBLE_EQ(y.dFileModDate, rt::MakeDate({2021, 1, 1, 0, 0, 0}));

    const cSHAREDFiletype z = files.FileObject(dir.file("z.txt"));
    EXPECT_EQ(z.strFilenameOnly, "z.txt");
    EXPECT_EQ(z.lFileSize, 5);
    cSHAREDFiletype read;
    // ReadFileWithContent also loads the file's bytes. ReadFile on a missing file throws
    // rt::RtError.
    read.ReadFileWithContent(dir.file("z.txt"));
    EXPECT_EQ(read.strContent, "z.txt");
    EXPECT_THROW(read.ReadFile(dir.file("none.txt")), rt::RtError);
}

TEST_F(ListingTest, ADuplicateKeyFailsAfterTheNamesBeforeIt)
{
    rt::Collection<std::string> found;
    found.Add("z.txt", "Z.TXT");
    // The key "Z.TXT" is already taken, so adding z.txt raises error 457. Notes.TXT was listed
    // before it and stays added, as the expected contents show.
    EXPECT_EQ(ErrorOf([&] { files.FillFiles(dir.path(), ".txt", found); }), 457);
    EXPECT_EQ(Items(found), (std::vector<std::string>{"z.txt", "Notes.TXT"}));
}

TEST_F(ListingTest, AStopFlagLeftSetStopsTheFolderTree)
{
    // With the flag already set, the folder walk stops at once and lists nothing.
    files.StopFillFiles = true;
    rt::Collection<std::string> folders;
    files.FillFoldersRecursed(dir.path(), "", folders);
    EXPECT_EQ(folders.Count(), 0);
    rt::Collection<std::string> all;
    // FillFilesRecursed clears the flag before it starts, so all five files are found, and the
    // flag is false afterwards.
    files.FillFilesRecursed(dir.path(), "", "", all); // clears the flag first
    EXPECT_FALSE(files.StopFillFiles);
    EXPECT_EQ(all.Count(), 5);
}

} // namespace
