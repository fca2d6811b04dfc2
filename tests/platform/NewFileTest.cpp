// New files beside others: the next free name, a rename that never replaces,
// and a whole file written under the next free name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/FileSystem.h"
#include "support/TempDir.h"

namespace {

TEST(NewFile, RenamesNeverReplaceAFile)
{
    TempDir dir;
    WriteBytes(dir.file("Book - 11.txt"), "the user's own");
    WriteBytes(dir.file("Book - 11 (2).txt"), "another one");
    WriteBytes(dir.file("11.txt"), "new download");
    const std::string target = rt::FreePathInFolder(dir.path(), "Book - 11.txt");
    EXPECT_EQ(target, dir.file("Book - 11 (3).txt"));
    EXPECT_FALSE(rt::RenameWithoutReplacing(dir.file("11.txt"), dir.file("Book - 11.txt")));
    EXPECT_EQ(ReadBytes(dir.file("Book - 11.txt")), "the user's own");
    EXPECT_TRUE(rt::RenameWithoutReplacing(dir.file("11.txt"), target));
    EXPECT_EQ(ReadBytes(target), "new download");
    EXPECT_EQ(rt::FreePathInFolder(dir.path(), "README"), dir.file("README"));
}

TEST(NewFile, WritesUnderTheNextFreeNameAndLeavesNothingElse)
{
    TempDir dir;
    WriteBytes(dir.file("x.txt"), "the user's own");
    // A dangling link takes its name as a file does.
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir.file("gone")), QString::fromStdString(dir.file("x (2).txt"))));
    const std::string bytes("text with a NUL \0 inside", 24);
    EXPECT_EQ(rt::WriteNewFile(dir.path(), "x.txt", bytes), dir.file("x (3).txt"));
    EXPECT_EQ(ReadBytes(dir.file("x (3).txt")), bytes);
    EXPECT_EQ(ReadBytes(dir.file("x.txt")), "the user's own");
    EXPECT_EQ(rt::WriteNewFile(dir.path() + "/", "y.txt", ""), dir.file("y.txt"));
    // No temporary file is left behind (System lists the dangling link too).
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"x (2).txt", "x (3).txt", "x.txt", "y.txt"}));
    // A folder that is not there takes nothing.
    EXPECT_EQ(rt::WriteNewFile(dir.file("missing"), "z.txt", "z"), "");
}

} // namespace
