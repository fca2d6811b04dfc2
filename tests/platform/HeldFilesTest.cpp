// Our temporary files: held while they are written, named only when whole;
// a file a reader holds stays at a tidy, and goes once it is let go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>

#include "platform/FileSystem.h"
#include "platform/Removal.h"
#include "platform/HeldFiles.h"
#include "support/DataDir.h"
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
    DataDir dir;
    // One of the program's own fixed files, which a new version replaces.
    const std::string book = dir.file("Quirelle.ini");
    WriteBytes(book, "old text");
    ASSERT_EQ(::chmod(book.c_str(), 0640), 0);
    std::string temporary;
    bool heldDuring = false;
    int removedDuring = -1;
    std::string targetDuring;
    const int failure = rt::ReplaceThroughHeldFile(book, [&](int fd) {
        for (const QString& name : FilesIn(dir.path()))
            if (rt::IsTemporaryOf(name.toStdString(), "Quirelle.ini"))
                temporary = dir.file(name.toStdString());
        heldDuring = HeldAgainst(temporary, LOCK_EX);
        removedDuring = rt::RemoveDeadTemporariesOf(book);
        targetDuring = ReadBytes(book);
        return rt::WriteWhole(fd, "new text");
    }, true, rt::ReplaceReason::OwnFixedFile);
    EXPECT_EQ(failure, 0);
    EXPECT_FALSE(temporary.empty());
    EXPECT_TRUE(heldDuring);
    EXPECT_EQ(removedDuring, 0);
    EXPECT_EQ(targetDuring, "old text");
    EXPECT_EQ(ReadBytes(book), "new text");
    EXPECT_EQ(Mode(book), 0640) << "the permissions of the file it replaced";
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"Quirelle.ini"});

    // A failed write leaves the old file and nothing else; a link is written
    // through to its file (the link has a fixed file's name of its own).
    EXPECT_EQ(rt::ReplaceThroughHeldFile(book, [](int) { return ENOSPC; }, true, rt::ReplaceReason::OwnFixedFile),
              ENOSPC);
    EXPECT_EQ(ReadBytes(book), "new text");
    ASSERT_TRUE(QFile::link(QString::fromStdString(book), QString::fromStdString(dir.file("BookMarks.ini"))));
    EXPECT_EQ(rt::ReplaceThroughHeldFile(dir.file("BookMarks.ini"), [](int fd) { return rt::WriteWhole(fd, "via link"); },
                                         false, rt::ReplaceReason::OwnFixedFile),
              0);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file("BookMarks.ini"))).isSymLink());
    EXPECT_EQ(ReadBytes(book), "via link");
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"BookMarks.ini", "Quirelle.ini"}));
}

TEST(HeldFiles, AFileAReaderHoldsStaysAtATidyAndGoesOnceLetGo)
{
    TempDir dir;
    const std::string book = dir.file(".Book.txt.quirelle-tmp-a1B2c3");
    WriteBytes(book, "a file of ours being read");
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

// A record of a temporary file of ours made beside a link's file in another
// folder (left by a save that died) takes with it at the tidy of its own folder
// the one file it names, only while that is provably ours: a regular file of
// our marked form beside a final name, the very file recorded (device and
// inode), that nobody holds. The record itself goes in every case.
TEST(HeldFiles, ARecordOfATemporaryElsewhereTakesOnlyTheFileItProvesOurs)
{
    DataDir data;
    TempDir elsewhere;
    // The record as a writer leaves it: the path, then the device and inode
    // and the birth time of the file at idOf, born earlier by bornBefore
    // seconds; without the birth time when bornBefore is negative.
    const auto record = [&](const std::string& path, const std::string& idOf, int bornBefore = 0) {
        struct statx st {};
        ::statx(AT_FDCWD, idOf.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st);
        std::string text = std::string(rt::kElsewhereRecordMark) + path + "\n" +
                           std::to_string(makedev(st.stx_dev_major, st.stx_dev_minor)) + " " +
                           std::to_string(st.stx_ino) + "\n";
        if (bornBefore >= 0)
            text += std::to_string(st.stx_btime.tv_sec - bornBefore) + " " + std::to_string(st.stx_btime.tv_nsec) + "\n";
        return text;
    };
    const std::string temp = elsewhere.file(".my.ini.quirelle-tmp-a1B2c3");
    const std::string users = elsewhere.file("my.ini");
    {
        WriteBytes(temp, "");
        struct statx st {};
        const bool born = ::statx(AT_FDCWD, temp.c_str(), 0, STATX_BTIME, &st) == 0 && (st.stx_mask & STATX_BTIME);
        QFile::remove(QString::fromStdString(temp));
        if (!born)
            GTEST_SKIP() << "the file system gives no birth time: no record proves a file there";
    }
    struct Case {
        const char* what;
        std::function<std::string()> prepare; // the record's text, once the files are there
        bool tempGoes;
    };
    int otherLock = -1;
    const Case cases[] = {
        {"our temporary file, unheld", [&] { WriteBytes(temp, "half"); return record(temp, temp); }, true},
        {"a file of the user's by the recorded name, not the file recorded",
         [&] {
             WriteBytes(users, "x");
             const std::string text = record(temp, users);
             WriteBytes(temp, "the user's");
             return text;
         },
         false},
        // The temporary died and was removed, and a file of the user's took
        // its name and its inode number: born after the record was written.
        {"a file of the user's by the recorded name and inode, born later",
         [&] { WriteBytes(temp, "the user's"); return record(temp, temp, 1); }, false},
        {"a record of our temporary file without its birth time",
         [&] { WriteBytes(temp, "half"); return record(temp, temp, -1); }, false},
        {"a file of the user's with a name of its own",
         [&] { WriteBytes(temp, "half"); return record(users, users); }, false},
        {"our temporary file, held by a living writer",
         [&] {
             WriteBytes(temp, "half");
             otherLock = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
             ::flock(otherLock, LOCK_EX);
             return record(temp, temp);
         },
         false},
        {"a link in our form", [&] {
             WriteBytes(users, "x");
             ::symlink(users.c_str(), temp.c_str());
             return record(temp, temp);
         }, false},
        {"a record cut short", [&] { WriteBytes(temp, "half"); return std::string(rt::kElsewhereRecordMark); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = c.prepare();
        WriteBytes(data.file(".Quirelle.ini.quirelle-tmp-Zz9876"), text);
        QFileInfo tempThere(QString::fromStdString(temp));
        const bool usersBefore = QFileInfo::exists(QString::fromStdString(users));
        rt::RemoveDeadMarkedFiles(data.path());
        tempThere.refresh();
        EXPECT_EQ(tempThere.exists() || tempThere.isSymLink(), !c.tempGoes);
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(users)), usersBefore) << "the user's file stays";
        EXPECT_TRUE(FilesIn(data.path()).isEmpty()) << "the record goes";
        if (otherLock >= 0)
            ::close(otherLock);
        otherLock = -1;
        QFile::remove(QString::fromStdString(temp));
        QFile::remove(QString::fromStdString(users));
    }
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
        {"recent.txt.Ab3xZ9", false, false}, {"recent.txt.backup", false, false}, {"Quirelle.ini.saving", false, false},
        {"mine.txt", false, false}, {"x.quirelle-backup", false, false}, {"Quirelle.ini.quirelle-backup", false, false},
        {"draft.quirelle-copy01", false, false}, {".quirelle-made", false, false}, {".quirelle-probe-1", false, false},
        // The forms of earlier builds stay: a person may have typed them.
        {"recent.txt.quirelle-Ab3xZ9", false, false}, {".quirelle-q1W2e3", false, false},
        {".quirelle-new-q1W2e3", false, false},
        // Ours: hidden, the marker and six letters and digits at the end.
        {".recent.txt.quirelle-tmp-Ab3xZ9", true, false, true}, {".recent.txt.quirelle-tmp-000000", true, false, true},
        {".quirelle-tmp-q1W2e3", true, true}, {".Quirelle.ini.quirelle-tmp-Ab3xZ9", true, false},
        {".old recent.txt.quirelle-tmp-Ab3xZ9", true, false},
        // Near misses.
        {"recent.txt.quirelle-tmp-Ab3xZ9", false, false}, {"quirelle-tmp-q1W2e3", false, false},
        {".recent.txt.quirelle-tmp-Ab3xZ", false, false}, {".recent.txt.quirelle-tmp-Ab3xZ99", false, false},
        {".recent.txt.quirelle-tmp-Ab3x-9", false, false}, {".recent.txtquirelle-tmp-Ab3xZ9", false, false},
        {".quirelle-tmp-q1W2e3.txt", false, false}, {".quirelle-tmp-", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::CarriesTemporaryMarker(c.name), c.marked) << c.name;
        EXPECT_EQ(rt::IsQuirelleTemporary(c.name), c.quirelleOne) << c.name;
        EXPECT_EQ(rt::IsTemporaryOf(c.name, "recent.txt"), c.markedOfRecent) << c.name;
    }
    EXPECT_EQ(rt::TemporaryPatternOf("/books/out.brn"), "/books/.out.brn.quirelle-tmp-XXXXXX");
    EXPECT_EQ(rt::TemporaryPatternIn("/books"), "/books/.quirelle-tmp-XXXXXX");
}

// A folder of ours goes, its files first, only when nobody holds it, the
// caller does not keep it and it holds nothing but our one file and marked
// temporary files; anything a user put there keeps it whole. A new one is
// held from the moment it is made.
TEST(HeldFiles, AFolderOfOursGoesOnlyWhenNobodyHoldsItAndItHoldsOnlyWhatWePutThere)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> fill;
        bool goes;
    };
    const auto file = [](const char* name) {
        return [name](const std::string& folder) { WriteBytes(folder + "/" + name, "bytes"); };
    };
    const Case cases[] = {
        {"empty", [](const std::string&) {}, true},
        {"our one file", file("book.txt"), true},
        {"our file and a dead temporary file",
         [&](const std::string& folder) {
             file("book.txt")(folder);
             file(".quirelle-tmp-Ab3xZ9")(folder);
         },
         true},
        {"our file and a file a user put there",
         [&](const std::string& folder) {
             file("book.txt")(folder);
             file("notes.txt")(folder);
         },
         false},
        {"a subfolder", [](const std::string& folder) { ::mkdir((folder + "/sub").c_str(), 0700); }, false},
        {"a link", [](const std::string& folder) { ::symlink("/etc/hostname", (folder + "/book.txt").c_str()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir parent;
        rt::ReadingHold hold;
        const std::string folder = rt::MakeHeldFolder(parent.path(), hold);
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(rt::IsQuirelleTemporary(folder.substr(folder.rfind('/') + 1))) << folder;
        EXPECT_TRUE(HeldAgainst(folder, LOCK_EX));
        c.fill(folder);
        EXPECT_EQ(rt::RemoveUnheldFolders(parent.path(), {}), 0) << "held by its maker";
        hold.Release();
        EXPECT_EQ(rt::RemoveUnheldFolders(parent.path(), [](const std::string&) { return true; }), 0) << "kept";
        EXPECT_EQ(rt::RemoveUnheldFolders(parent.path(), {}), c.goes ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(folder)), !c.goes);
    }

    // Only a real folder of the marked name: not one of another name, not a
    // link to a folder.
    TempDir parent, elsewhere;
    WriteBytes(elsewhere.file("book.txt"), "bytes");
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), parent.file(".quirelle-tmp-L1nk3d").c_str()), 0);
    ASSERT_EQ(::mkdir(parent.file(".quirelle-Ab3xZ9").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(parent.file("quirelle-tmp-Ab3xZ9").c_str(), 0700), 0);
    EXPECT_EQ(rt::RemoveUnheldFolders(parent.path(), {}), 0);
    EXPECT_EQ(ReadBytes(elsewhere.file("book.txt")), "bytes");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(parent.file(".quirelle-Ab3xZ9"))).isDir());
}

} // namespace
