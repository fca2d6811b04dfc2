// The staging files of moves to another file system: which names are theirs,
// the lock a running move holds, and the clearing away of dead ones.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "files/MoveStaging.h"
#include "support/HeldLock.h"
#include "support/TempDir.h"

namespace {

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

TEST(MoveStaging, OnlyTheStagingFormIsTaken)
{
    struct Case {
        const char* name;
        bool staging;
    };
    const Case cases[] = {
        {".book.txt.quirelle-tmp-Ab3xZ9", true},
        {".Austen, Jane - Emma.zip.quirelle-tmp-000000", true},
        {".a.quirelle-tmp-zzzzzz", true},
        {".book.txt.quirelle-tmp-Ab3xZ", false},   // five letters
        {".book.txt.quirelle-tmp-Ab3xZ99", false}, // seven
        {".book.txt.quirelle-tmp-Ab3x_9", false},  // not a letter or digit
        {".book.txt.quirelle-tmp-Ab3xZ9.bak", false},
        {"book.txt.quirelle-tmp-Ab3xZ9", false}, // not hidden
        {".book.txt.quirelle-tmp", false},
        {".quirelle-tmp-Ab3xZ9", false}, // no target name
        {".book.txt.Ab3xZ9", false},        // an earlier build's copy's temporary file, not a move's
        {".book.txt.moving.Ab3xZ9", false}, // an earlier build's move's: no longer tidied
        {".book.txt.Quirelle-tmp-Ab3xZ9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(movestaging::IsStagingName(c.name), c.staging) << c.name;
}

// A staging file of a move that is running holds its lock: another look at
// the folder leaves it, and once the move is over its name is gone.
TEST(MoveStaging, ARunningMoveKeepsItsStagingFile)
{
    TempDir dir;
    std::string path;
    {
        const movestaging::Staging staging(dir.file("book.txt"));
        path = staging.path();
        EXPECT_EQ(path.rfind(dir.file(".book.txt.quirelle-tmp-"), 0), 0u) << path;
        EXPECT_TRUE(movestaging::IsStagingName(path.substr(dir.path().size() + 1))) << path;
        const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(errno, EWOULDBLOCK);
        ::close(other);
        EXPECT_EQ(movestaging::RemoveDead(dir.path()), 0);
        EXPECT_TRUE(Exists(path));
    }
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
}

// Dead staging files go; the held one, look-alikes, folders and links of the
// form stay, and a link's target is not touched.
TEST(MoveStaging, OnlyDeadStagingFilesGo)
{
    TempDir dir;
    const std::string dead[] = {dir.file(".book.txt.quirelle-tmp-Ab3xZ9"), dir.file(".other.epub.quirelle-tmp-q1W2e3")};
    for (const std::string& path : dead)
        WriteBytes(path, "half a book");
    const std::string kept[] = {dir.file("book.txt.moving"), dir.file(".book.txt.Ab3xZ9"),
                                dir.file(".book.txt.quirelle-tmp-Ab3xZ9.bak"), dir.file("notes.txt"),
                                dir.file(".book.txt.moving.Ab3xZ9"), dir.file("book.txt.quirelle-backup")};
    for (const std::string& path : kept)
        WriteBytes(path, "the user's");
    const std::string held = dir.file(".held.txt.quirelle-tmp-H0ld3r");
    WriteBytes(held, "being copied right now");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file(".folder.quirelle-tmp-F0ld3r"))));
    ASSERT_EQ(::symlink(dir.file("notes.txt").c_str(), dir.file(".link.txt.quirelle-tmp-L1nk3d").c_str()), 0);

    {
        const HeldLock lock(held);
        EXPECT_EQ(movestaging::RemoveDead(dir.path() + "/"), 2);
        for (const std::string& path : dead)
            EXPECT_FALSE(Exists(path)) << path;
        EXPECT_TRUE(Exists(held));
    }
    for (const std::string& path : kept)
        EXPECT_EQ(ReadBytes(path), "the user's") << path;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file(".link.txt.quirelle-tmp-L1nk3d"))).isSymLink());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file(".folder.quirelle-tmp-F0ld3r"))).isDir());

    // Its process ended: nobody holds it now.
    EXPECT_EQ(movestaging::RemoveDead(dir.path()), 1);
    EXPECT_FALSE(Exists(held));
    EXPECT_EQ(movestaging::RemoveDead(dir.file("missing")), 0);
}

} // namespace
