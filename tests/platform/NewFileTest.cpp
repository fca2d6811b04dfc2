// New files beside others: the next free name, a rename that never replaces,
// and a whole file written under the next free name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Removal.h"
#include "platform/HeldFiles.h"
#include "support/OtherProcess.h"
#include "support/SystemCallFilter.h"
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

// Makes this process's file system calls behave as on a file system without
// the no-replace rename (the call answers EINVAL, as the kernel does there)
// and, when links is false, without hard links either (EPERM, as on FAT).
// False when the system would not take the filter.
bool WithoutNoReplaceRename(bool links)
{
    std::vector<RefusedCall> refused = {{__NR_renameat2, EINVAL}};
    if (!links) {
        refused.push_back({__NR_linkat, EPERM});
#ifdef __NR_link
        refused.push_back({__NR_link, EPERM});
#endif
    }
    return RefuseSystemCalls(refused) && ::renameat2(AT_FDCWD, "", AT_FDCWD, "", RENAME_NOREPLACE) == -1 &&
           errno == EINVAL;
}

// Where the file system has no no-replace rename, with hard links or
// without, a rename onto a name that exists is still refused, and neither
// file changes; with links, a free name is still taken, without them it is
// refused as a rename this file system cannot make without replacing, and
// so is a new file written there (which leaves nothing behind).
TEST(NewFile, WithoutTheNoReplaceRenameANameThatExistsIsStillRefused)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "with hard links" : "without hard links");
        TempDir dir;
        WriteBytes(dir.file("taken.txt"), "the user's own");
        WriteBytes(dir.file("new.txt"), "new download");
        // A dangling link takes its name as a file does.
        ASSERT_TRUE(QFile::link(QString::fromStdString(dir.file("gone")), QString::fromStdString(dir.file("link.txt"))));
        // The other process answers through its status: a refusal of both
        // names that exist (with EEXIST), then a rename to a free name as it came out.
        OtherProcess other([&](OtherProcess&) {
            if (!WithoutNoReplaceRename(links))
                return false;
            for (const char* name : {"taken.txt", "link.txt"}) {
                errno = 0;
                if (rt::RenameNativeWithoutReplacing(dir.file("new.txt"), dir.file(name)) || errno != EEXIST)
                    return false;
            }
            errno = 0;
            const bool renamed = rt::RenameNativeWithoutReplacing(dir.file("new.txt"), dir.file("free.txt"));
            if (links)
                return renamed;
            const bool refused = !renamed && errno == EOPNOTSUPP;
            return refused && rt::WriteNewFile(dir.path(), "written.txt", "x").empty() && errno == EOPNOTSUPP;
        });
        EXPECT_TRUE(other.Succeeded())
            << "the other process: both names that exist refused with EEXIST, a free one taken only with links";
        EXPECT_EQ(ReadBytes(dir.file("taken.txt")), "the user's own");
        EXPECT_EQ(QFile::symLinkTarget(QString::fromStdString(dir.file("link.txt"))).toStdString(), dir.file("gone"));
        const QString moved = links ? "free.txt" : "new.txt";
        EXPECT_EQ(ReadBytes(dir.file(moved.toStdString())), "new download");
        QStringList expected{"link.txt", moved, "taken.txt"};
        expected.sort();
        EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  expected);
    }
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

// While a new file is written its temporary file is held: a cleaner leaves
// it, and a dead one of the same form (its process gone) goes.
TEST(NewFile, ATemporaryFileIsHeldWhileItIsWrittenAndGoesOnceItsWriterIsGone)
{
    TempDir dir;
    WriteBytes(dir.file(".quirelle-tmp-Ab3xZ9"), "left by a process that died");
    WriteBytes(dir.file(".quirelle-new-Ab3xZ9"), "left by an earlier build, or a file of the user's");
    std::string during;
    int removedDuring = -1;
    bool lockedDuring = false;
    const std::string written = rt::WriteNewFile(dir.path(), "x.txt", [&](int fd) {
        for (const QString& name : FilesIn(dir.path()))
            if (name != ".quirelle-tmp-Ab3xZ9" && rt::IsNewFileTemporary(name.toStdString()))
                during = dir.file(name.toStdString());
        const int other = ::open(during.c_str(), O_RDONLY | O_CLOEXEC);
        lockedDuring = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (other >= 0)
            ::close(other);
        removedDuring = rt::RemoveDeadNewFiles(dir.path());
        return rt::WriteWhole(fd, "text") == 0;
    });
    EXPECT_EQ(written, dir.file("x.txt"));
    EXPECT_FALSE(during.empty());
    EXPECT_TRUE(lockedDuring);
    EXPECT_EQ(removedDuring, 1); // the dead one only
    EXPECT_EQ(ReadBytes(dir.file("x.txt")), "text");
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{".quirelle-new-Ab3xZ9", "x.txt"}));
    EXPECT_EQ(rt::RemoveDeadNewFiles(dir.path()), 0);

    struct Case {
        const char* name;
        bool ours;
    };
    const Case cases[] = {
        {".quirelle-tmp-Ab3xZ9", true}, {".quirelle-tmp-000000", true}, {".quirelle-tmp-Ab3xZ", false},
        {".quirelle-tmp-Ab3xZ99", false}, {".quirelle-tmp-Ab3x_9", false}, {"quirelle-tmp-Ab3xZ9", false},
        {".quirelle-new-Ab3xZ9", false}, {".quirelle-tmp-Ab3xZ9.txt", false}, {".x.txt.quirelle-tmp-Ab3xZ9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::IsNewFileTemporary(c.name), c.ours) << c.name;
}

// Every marked form of our temporary files, and nothing a user may name: the
// forms of earlier builds and look-alikes stay the user's.
TEST(NewFile, TheMarkedFormsOfOurTemporaryFiles)
{
    struct Case {
        const char* name;
        bool ours;
    };
    const Case cases[] = {
        {".quirelle-tmp-Ab3xZ9", true},           {".x.txt.quirelle-tmp-ab12CD", true},
        {".out.brn.quirelle-tmp-000000", true},   {"x.txt.backup", false},
        {"x.txt.Ab3xZ9", false},                  {".x.txt.quirelle-tmp-ab12C", false},
        {".x.txt.quirelle-tmp-ab12CDE", false},   {".x.txt.quirelle-tmp-ab1-CD", false},
        {".x.txt.quirelle-tmp-ab12CD.txt", false}, {".x.txtquirelle-tmp-ab12CD", false},
        {"x.txt.quirelle-tmp-ab12CD", false},     {"quirelle-tmp-ab12CD", false},
        {".quirelle-new-Ab3xZ9", false},          {".quirelle-ab12CD", false},
        {"x.txt.quirelle-ab12CD", false},         {"y.quirelle-backup", false},
        {".quirelle-tmp-", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::CarriesTemporaryMarker(c.name), c.ours) << c.name;
}

// What WriteNewFile would write may be there already, under the name or one
// of its numbered forms before the first free one.
TEST(NewFile, AFileHoldingTheBytesIsFoundAmongTheNamesFormsBeforeTheFirstFreeOne)
{
    TempDir dir;
    WriteBytes(dir.file("x.txt"), "the user's own");
    WriteBytes(dir.file("x (2).txt"), "text");
    WriteBytes(dir.file("x (4).txt"), "later");
    QDir().mkpath(QString::fromStdString(dir.file("y.txt")));
    WriteBytes(dir.file("y (2).txt"), "");
    struct Case {
        const char* name;
        std::string bytes;
        std::string found;
    };
    const Case cases[] = {
        {"x.txt", "text", dir.file("x (2).txt")},
        {"x.txt", "the user's own", dir.file("x.txt")},
        {"x.txt", "tex", ""},
        {"x.txt", "later", ""}, // past the first free form, x (3).txt
        {"y.txt", "", dir.file("y (2).txt")}, // a folder holds no bytes
        {"z.txt", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::FileHoldingInSeries(dir.path(), c.name, c.bytes), c.found) << c.name << " " << c.bytes;
}

// The levels of a new folder that the call made are the ones it answers,
// deepest first; a level that was there (the user's, or one another process
// made first) is not among them, and taking back what it answers leaves that
// level and what is in it.
TEST(NewFile, FolderLevelsAnswerOnlyWhatThisCallMade)
{
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file("Austen"))));
    const std::vector<rt::MadeFolder> made = rt::MakeFolderLevels(dir.file("Austen/Novels/Early/"));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].path, dir.file("Austen/Novels/Early"));
    EXPECT_EQ(made[1].path, dir.file("Austen/Novels"));
    EXPECT_TRUE(QDir(QString::fromStdString(dir.file("Austen/Novels/Early"))).exists());
    EXPECT_TRUE(rt::MakeFolderLevels(dir.file("Austen/Novels/Early")).empty()) << "every level is there now";
    for (const rt::MadeFolder& folder : made)
        EXPECT_TRUE(rt::RemoveMadeFolderWhileEmpty(folder));
    EXPECT_TRUE(QDir(QString::fromStdString(dir.file("Austen"))).exists());

    // A file where a level should be: nothing below it is made.
    WriteBytes(dir.file("Austen/Notes"), "the user's notes");
    EXPECT_TRUE(rt::MakeFolderLevels(dir.file("Austen/Notes/More")).empty());
    EXPECT_EQ(ReadBytes(dir.file("Austen/Notes")), "the user's notes");
}

} // namespace
