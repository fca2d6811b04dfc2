// Our temporary files: held while they are written, named only when whole;
// a file a reader holds stays at a tidy, and goes once it is let go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/Removal.h"
#include "platform/HeldFiles.h"
#include "support/TempDir.h"

namespace {

// True when another open file description of path cannot take the lock
// (LOCK_EX or LOCK_SH): someone holds the file.
bool HeldAgainst(const std::string& path, int how)
{
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool held = other >= 0 && ::flock(other, how | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (other >= 0)
        ::close(other);
    return held;
}

int Mode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(HeldFiles, AReplacedFileIsHeldWhileItIsWrittenAndNamedOnlyWhenWhole)
{
    TempDir dir;
    const std::string book = dir.file("notes.txt");
    WriteBytes(book, "old text");
    ASSERT_EQ(::chmod(book.c_str(), 0640), 0);
    std::string temporary;
    bool heldDuring = false;
    int removedDuring = -1;
    std::string targetDuring;
    const int failure = rt::ReplaceThroughHeldFile(book, [&](int fd) {
        for (const QString& name : FilesIn(dir.path()))
            if (rt::IsTemporaryOf(name.toStdString(), "notes.txt"))
                temporary = dir.file(name.toStdString());
        heldDuring = HeldAgainst(temporary, LOCK_EX);
        removedDuring = rt::RemoveDeadTemporariesOf(book);
        targetDuring = ReadBytes(book);
        return rt::WriteWhole(fd, "new text");
    }, true);
    EXPECT_EQ(failure, 0);
    EXPECT_FALSE(temporary.empty());
    EXPECT_TRUE(heldDuring);
    EXPECT_EQ(removedDuring, 0);
    EXPECT_EQ(targetDuring, "old text");
    EXPECT_EQ(ReadBytes(book), "new text");
    EXPECT_EQ(Mode(book), 0640) << "the permissions of the file it replaced";
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"notes.txt"});

    // A failed write leaves the old file and nothing else; a link is written
    // through to its file.
    EXPECT_EQ(rt::ReplaceThroughHeldFile(book, [](int) { return ENOSPC; }, true), ENOSPC);
    EXPECT_EQ(ReadBytes(book), "new text");
    ASSERT_TRUE(QFile::link(QString::fromStdString(book), QString::fromStdString(dir.file("link.txt"))));
    EXPECT_EQ(rt::ReplaceThroughHeldFile(dir.file("link.txt"), [](int fd) { return rt::WriteWhole(fd, "via link"); },
                                         false),
              0);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file("link.txt"))).isSymLink());
    EXPECT_EQ(ReadBytes(book), "via link");
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"link.txt", "notes.txt"}));
}

TEST(HeldFiles, AFileAReaderHoldsStaysAtATidyAndGoesOnceLetGo)
{
    TempDir dir;
    const std::string book = dir.file("Book.txt");
    WriteBytes(book, "a member being read");
    const auto any = [](const std::string&) { return true; };
    rt::ReadingHold hold;
    ASSERT_TRUE(hold.Take(book));
    EXPECT_TRUE(HeldAgainst(book, LOCK_EX));
    EXPECT_FALSE(HeldAgainst(book, LOCK_SH)) << "another reader may hold it too";
    EXPECT_EQ(rt::RemoveUnheld(dir.path(), any), 0);
    hold.Release();
    EXPECT_EQ(rt::RemoveUnheld(dir.path(), any), 1);
    EXPECT_FALSE(hold.Take(book)) << "nothing there to hold";
}

TEST(HeldFiles, NamesOfTemporaryFiles)
{
    struct Case {
        const char* name;
        bool marked;      // CarriesTemporaryMarker(name): a tidy may take it
        bool quirelleOne; // IsQuirelleTemporary(name)
        bool markedOfRecent = false; // IsTemporaryOf(name, "recent.txt")
    };
    const Case cases[] = {
        // Files of the user's, whatever they look like, are never ours.
        {"recent.txt.Ab3xZ9", false, false}, {"recent.txt.backup", false, false}, {"recent.txt.old123", false, false},
        {"Quirelle.ini.saving", false, false}, {"mine.txt", false, false},        {"quirelle-q1W2e3", false, false},
        {".quirelle-probe-1", false, false}, {".quirelle-made", false, false},    {".quirelle-q1W2e", false, false},
        {".quirelle-q1W2e3", true, true},    {".quirelle-new-q1W2e3", true, false}, {"x.quirelle-new-q1W2e3", false, false},
        {"recent.txt.quirelle-Ab3xZ9", true, false, true}, {"recent.txt.quirelle-000000", true, false, true},
        {"recent.txt.quirelle-Ab3xZ", false, false},       {"recent.txt.quirelle-Ab3xZ99", false, false},
        {"recent.txt.quirelle-Ab3x-9", false, false},      {"recent.txtquirelle-Ab3xZ9", false, false},
        {"recent.txt.quirelle-new-Ab3xZ9", false, false},  {"old recent.txt.quirelle-Ab3xZ9", true, false},
        {"Quirelle.ini.quirelle-Ab3xZ9", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::CarriesTemporaryMarker(c.name), c.marked) << c.name;
        EXPECT_EQ(rt::IsQuirelleTemporary(c.name), c.quirelleOne) << c.name;
        EXPECT_EQ(rt::IsTemporaryOf(c.name, "recent.txt"), c.markedOfRecent) << c.name;
    }
    EXPECT_EQ(rt::TemporaryPatternOf("/books/out.brn"), "/books/out.brn.quirelle-XXXXXX");
}

} // namespace
