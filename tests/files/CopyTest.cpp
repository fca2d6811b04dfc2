/*
 * Tests how the shared file singleton copies, moves and copies folders. Copies are checked for the
 * progress reports they make, the source date they carry over, replacing a read-only target, and
 * leaving an old target whole when interrupted. Moves are checked for refusing to replace,
 * refusing when the file system cannot rename without replacing, crossing file systems, and
 * clearing staging files that ended moves left behind. The fixture clears the log before each test
 * and drops the Progress callback after it, because `files` is one instance shared by every test.
 * `Leftovers` then confirms that no hidden staging file stayed in the test folder.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "core/PictureBox.h"
#include "core/cSharedLogging.h"
#include "core/cSharedProgress.h"
#include "files/cSharedFileSubs.h"
#include "files/cSharedFileSubs_bar.h"
#include "platform/AppPaths.h"
#include "platform/DateValue.h"
#include "platform/RtError.h"
#include "support/FakeClock.h"
#include "support/HeldLock.h"
#include "support/OtherProcess.h"
#include "support/SystemCallFilter.h"
#include "support/TempDir.h"
#include "support/UserNamed.h"

namespace {

// Fills n bytes with a pattern. The i/251 term shifts the values every 251 bytes, so the data does
// not repeat every 256 bytes as i*7 alone would, and a chunk copied to the wrong offset shows up
// in the comparison. For example, i=1 gives 7, and i=251 gives 1758, kept as 222.
std::string Bytes(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

// A folder on another file system than folder (/dev/shm is one on most
// machines); nothing when there is none.
std::unique_ptr<QTemporaryDir> OtherFileSystem(const std::string& folder)
{
    // The folder counts as a second file system only if it was created, both folders can be
    // stat'ed, and their st_dev values differ. In every other case the function returns nullptr,
    // and the discarded QTemporaryDir removes its folder.
    auto other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quirelle-XXXXXX"));
    struct stat a {}, b {};
    if (!other->isValid() || ::stat(folder.c_str(), &a) != 0 || ::stat(other->path().toStdString().c_str(), &b) != 0 ||
        a.st_dev == b.st_dev)
        return nullptr;
    return other;
}

class CopyTest : public ::testing::Test {
protected:
    // Clearing the log here means `Log()` sees only the lines this test wrote.
    void SetUp() override { cSharedLogging::Instance().ResetForTests(); }
    // The singleton outlives each test, so a callback left set here would still capture the test's
    // destroyed locals.
    void TearDown() override { files.Progress = nullptr; }
    // Staging files are named with a leading dot, so an empty list means none of them was left in
    // the test folder.
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> hidden;
        for (const QString& n : QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden))
            if (n.startsWith(QLatin1Char('.')))
                hidden.push_back(n.toStdString());
        return hidden;
    }
    std::string Log() { return ReadBytes(rt::DataFolder() + "/log.txt"); }

    TempDir dir;
    cSharedFileSubs& files = cSharedFileSubs::Instance();
};

TEST_F(CopyTest, ChunkSizesProgressEventsAndTheSourceDate)
{
    struct Case {
        size_t size;
        std::vector<std::int32_t> reports;
    };
    // The sizes sit on and just past 256000 and 1536000. A report is expected at each multiple of
    // 1536000 that is strictly below the size: 1536000 gives none, 1536001 gives one at 1536000,
    // and 3100000 gives two, at 1536000 and 3072000. No report is made at 0 or at the end.
    const Case cases[] = {
        {0, {}}, {256000, {}}, {256001, {}}, {1536000, {}}, {1536001, {1536000}}, {3100000, {1536000, 3072000}},
    };
    const double date = rt::MakeDate({2018, 3, 4, 5, 6, 7});
    for (const Case& c : cases) {
        const std::string data = Bytes(c.size);
        WriteBytes(dir.file("src.bin"), data);
        // Giving the source a known date lets the test check that the copy carries it over.
        ASSERT_TRUE(files.SetFileDateTime(dir.file("src.bin"), date));
        std::vector<std::int32_t> reports;
        // Every report must name the destination and give the full size as its total.
        files.Progress = [&](const std::string& name, std::int32_t done, std::int32_t total) {
            EXPECT_EQ(name, dir.file("dst.bin"));
            EXPECT_EQ(total, static_cast<std::int32_t>(c.size));
            reports.push_back(done);
        };
        EXPECT_EQ(files.CopyFileWithRetCode(dir.file("src.bin"), UserNamed(dir.file("dst.bin"))), 0) << c.size;
        EXPECT_EQ(ReadBytes(dir.file("dst.bin")), data) << c.size;
        EXPECT_EQ(reports, c.reports) << c.size;
        EXPECT_DOUBLE_EQ(files.FileDate(dir.file("dst.bin")), date);
        // After the copy, both the recorded size and the recorded progress equal the full byte
        // count, including 0 for the empty file.
        EXPECT_EQ(files.ReadCopyFileSize(), static_cast<double>(c.size));
        EXPECT_EQ(files.ReadCopyFileProgress(), static_cast<double>(c.size));
    }
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(CopyTest, AFolderDestinationTakesTheSourceName)
{
    QDir().mkpath(QString::fromStdString(dir.file("out")));
    WriteBytes(dir.file("book.txt"), "text");
    // The trailing slash makes the destination a folder, so the copy lands at out/book.txt.
    EXPECT_TRUE(files.CopyFile(dir.file("book.txt"), UserNamed(dir.file("out/"))));
    EXPECT_EQ(ReadBytes(dir.file("out/book.txt")), "text");
}

TEST_F(CopyTest, MissingSourceAndReadOnlyDestination)
{
    // A missing source yields 53, creates no destination and writes the logged message.
    EXPECT_EQ(files.CopyFileWithRetCode(dir.file("none.txt"), UserNamed(dir.file("dst.txt"))), 53);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("dst.txt"))));
    EXPECT_NE(Log().find(dir.file("none.txt") + " doesn't exist, can't copy it"), std::string::npos);

    WriteBytes(dir.file("src.txt"), "new");
    WriteBytes(dir.file("ro.txt"), "old");
    // The target is made read-only, yet the copy still replaces its contents.
    ASSERT_EQ(::chmod(dir.file("ro.txt").c_str(), 0444), 0);
    EXPECT_EQ(files.CopyFileWithRetCode(dir.file("src.txt"), UserNamed(dir.file("ro.txt"))), 0);
    EXPECT_EQ(ReadBytes(dir.file("ro.txt")), "new");
}

TEST_F(CopyTest, AnInterruptedCopyLeavesTheOldTargetIntact)
{
    WriteBytes(dir.file("big.bin"), Bytes(2000000));
    WriteBytes(dir.file("dst.bin"), "the old file");
    // At 2000000 bytes the callback fires at 1536000 and raises, which aborts the copy part-way
    // with code 61.
    files.Progress = [](const std::string&, std::int32_t, std::int32_t) { rt::Raise(rt::errDiskFull); };
    EXPECT_EQ(files.CopyFileWithRetCode(dir.file("big.bin"), UserNamed(dir.file("dst.bin"))), 61);
    EXPECT_EQ(ReadBytes(dir.file("dst.bin")), "the old file");
    EXPECT_TRUE(Leftovers().empty());
    // Progress still raises here, so the bool form reports failure as well.
    EXPECT_FALSE(files.CopyFile(dir.file("big.bin"), UserNamed(dir.file("dst.bin"))));
}

TEST_F(CopyTest, ACopyGivenABoxDrawsItsProgressBarThere)
{
    FakeClock clock;
    PictureBox box;
    box.resize(200, 20);
    // Past the redraw time anything earlier left.
    clock.timer = 50000;
    cSharedProgress::Instance().ShowProgressStringForced(&box, 0, 1, "");
    clock.timer = 60000;
    const auto barAt = [&](double fraction) {
        // Reads the pixel on row 1 at the given fraction of the width and checks it for the bar
        // colour.
        return box.picture().pixel(static_cast<int>(fraction * (box.width() - 1)), 1) == qRgb(128, 255, 128);
    };

    // One report at 1536000 of 3100000 bytes draws; the next waits for the redraw time.
    WriteBytes(dir.file("src.bin"), Bytes(3100000));
    // The first report, 1536000 of 3100000 (about 0.495), fills the bar past 0.45 but not to 0.55.
    // The report at 3072000 is not drawn because the clock has not moved.
    EXPECT_TRUE(filesubs::CopyFile(files, dir.file("src.bin"), UserNamed(dir.file("dst.bin")), &box));
    EXPECT_TRUE(barAt(0.45));
    EXPECT_FALSE(barAt(0.55));

    // The forced draw empties the bar and the clock moves by only 1. A copy given nullptr must
    // then draw nothing into the box.
    cSharedProgress::Instance().ShowProgressStringForced(&box, 0, 1, "");
    clock.timer += 1;
    EXPECT_EQ(filesubs::CopyFileWithRetCode(files, dir.file("src.bin"), UserNamed(dir.file("dst.bin")), nullptr), 0);
    EXPECT_FALSE(barAt(0.1));
}

TEST_F(CopyTest, CopyIfNewerNeedsALaterSource)
{
    WriteBytes(dir.file("src.txt"), "new");
    WriteBytes(dir.file("dst.txt"), "old");
    const double date = rt::MakeDate({2020, 1, 1, 12, 0, 0});
    files.SetFileDateTime(dir.file("src.txt"), date);
    files.SetFileDateTime(dir.file("dst.txt"), date);
    // With equal dates the source is not newer, so nothing is copied.
    EXPECT_FALSE(files.CopyFileIfNewer(dir.file("src.txt"), UserNamed(dir.file("dst.txt"))));
    EXPECT_EQ(ReadBytes(dir.file("dst.txt")), "old");
    // One second is 1/86400 of a day, which makes the source later.
    files.SetFileDateTime(dir.file("src.txt"), date + 1.0 / 86400);
    EXPECT_TRUE(files.CopyFileIfNewer(dir.file("src.txt"), UserNamed(dir.file("dst.txt"))));
    EXPECT_EQ(ReadBytes(dir.file("dst.txt")), "new");
    // A missing target is copied to regardless of dates.
    EXPECT_TRUE(files.CopyFileIfNewer(dir.file("src.txt"), UserNamed(dir.file("fresh.txt"))));
}

// A move never replaces a file, nor changes one: a user's read-only file at
// the target keeps its mode.
TEST_F(CopyTest, MoveNeverReplaces)
{
    WriteBytes(dir.file("a.txt"), "a");
    WriteBytes(dir.file("b.txt"), "b");
    ::chmod(dir.file("b.txt").c_str(), 0444);
    EXPECT_FALSE(files.MoveFile(dir.file("a.txt"), dir.file("b.txt")));
    // The refusal leaves errno at EEXIST, and neither file nor the target's mode changes.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadBytes(dir.file("a.txt")), "a");
    EXPECT_EQ(ReadBytes(dir.file("b.txt")), "b");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("b.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(files.MoveFile(dir.file("a.txt"), dir.file("c.txt")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("a.txt"))));
    EXPECT_EQ(ReadBytes(dir.file("c.txt")), "a");
    EXPECT_FALSE(files.MoveFile(dir.file("none.txt"), dir.file("d.txt")));
}

// On a file system with neither a rename that refuses to replace nor hard
// links (vfat, exFAT) a move is refused, and the log says why, rather than
// made by a rename that could replace a file that appeared meanwhile.
TEST_F(CopyTest, WithoutANoReplaceRenameAMoveIsRefusedAndTheLogSaysWhy)
{
    // The test is skipped when no system call filter exists for this processor.
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    const std::string from = dir.file("a.txt");
    const std::string to = dir.file("c.txt");
    WriteBytes(from, "a");
    // In a separate process, renameat2 fails with EINVAL and linkat (and link, where it exists)
    // with EPERM, imitating a file system that has neither call. The process succeeds only if the
    // filter is installed and the move returns false.
    OtherProcess other([&](OtherProcess&) {
        std::vector<RefusedCall> refused = {{__NR_renameat2, EINVAL}, {__NR_linkat, EPERM}};
#ifdef __NR_link
        refused.push_back({__NR_link, EPERM});
#endif
        return RefuseSystemCalls(refused) && !files.MoveFile(from, to);
    });
    EXPECT_TRUE(other.Succeeded()) << "the move is refused";
    EXPECT_EQ(ReadBytes(from), "a");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(to)));
    EXPECT_NE(Log().find("Cannot move " + from + " to " + to + ": this file system cannot rename without replacing"),
              std::string::npos)
        << Log();
}

TEST_F(CopyTest, MoveAcrossFileSystems)
{
    // The test is skipped when no second file system is available.
    const std::unique_ptr<QTemporaryDir> other = OtherFileSystem(dir.path());
    if (!other)
        GTEST_SKIP() << "no second file system";
    WriteBytes(dir.file("a.txt"), "across");
    const std::string target = other->path().toStdString() + "/a.txt";
    EXPECT_TRUE(files.MoveFile(dir.file("a.txt"), target));
    EXPECT_EQ(ReadBytes(target), "across");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("a.txt"))));
    WriteBytes(dir.file("b.txt"), "b");
    // A move across file systems also refuses to replace an existing target.
    EXPECT_FALSE(files.MoveFile(dir.file("b.txt"), target));
    EXPECT_EQ(ReadBytes(target), "across");
}

// A move cut short by the end of its process leaves its staging file beside
// the target. The next move into that folder, and the next out of it, clear
// such files away; the staging file of a move that is running (its lock held),
// files that only look alike, and the book itself stay.
TEST_F(CopyTest, AMoveClearsWhatEndedMovesLeftInItsFolders)
{
    // Runs once moving into the staging folder and once moving out of it.
    for (const bool into : {true, false}) {
        SCOPED_TRACE(into ? "into" : "out of");
        TempDir shelf;
        // This staging file has no lock on it, so it counts as left by a move that ended.
        const std::string dead = shelf.file(".Emma.txt.quirelle-tmp-Ab3xZ9");
        const std::string held = shelf.file(".Persuasion.txt.quirelle-tmp-H0ld3r");
        WriteBytes(dead, "half a book");
        WriteBytes(held, "being copied right now");
        // These names differ from the staging pattern only in the dot, the marker or the suffix,
        // and must be left alone.
        const std::string alike[] = {shelf.file("Emma.txt.moving"), shelf.file(".Emma.txt.Ab3xZ9"),
                                     shelf.file(".Emma.txt.moving.Ab3xZ9"), shelf.file("Emma.txt.quirelle-backup")};
        for (const std::string& path : alike)
            WriteBytes(path, "the user's");
        // The lock lasts for this iteration, marking the second staging file as belonging to a
        // running move.
        const HeldLock lock(held);

        const std::string inside = shelf.file("Emma.txt");
        const std::string outside = dir.file("Emma.txt");
        WriteBytes(into ? outside : inside, "the book");
        EXPECT_TRUE(into ? files.MoveFile(outside, inside) : files.MoveFile(inside, outside));
        EXPECT_EQ(ReadBytes(into ? inside : outside), "the book");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(dead)));
        EXPECT_EQ(ReadBytes(held), "being copied right now");
        for (const std::string& path : alike)
            EXPECT_EQ(ReadBytes(path), "the user's") << path;
        // Removes the moved book so the next iteration starts from an empty test folder.
        QFile::remove(QString::fromStdString(outside));
    }
}

// Across file systems a book goes through a staging file of its own: what a
// cut-short move of the same book left (a dead staging file, the older
// visible "<name>.moving") does not stop it, and nothing of it stays behind.
TEST_F(CopyTest, AMoveAcrossFileSystemsIsNotStoppedByWhatAnEndedMoveLeft)
{
    const std::unique_ptr<QTemporaryDir> other = OtherFileSystem(dir.path());
    if (!other)
        GTEST_SKIP() << "no second file system";
    const std::string shelf = other->path().toStdString();
    // The dead staging file and the older .moving file share the book's name but must not block
    // the move.
    WriteBytes(shelf + "/.Emma.txt.quirelle-tmp-Ab3xZ9", "half a book");
    WriteBytes(shelf + "/Emma.txt.moving", "the whole book, by an older move");
    WriteBytes(shelf + "/.Emma.txt.quirelle-tmp-H0ld3r", "the same book, being moved by another reader");
    const HeldLock lock(shelf + "/.Emma.txt.quirelle-tmp-H0ld3r");
    const std::string book = Bytes(700000);
    WriteBytes(dir.file("Emma.txt"), book);
    const double date = rt::MakeDate({2019, 5, 6, 7, 8, 9});
    ASSERT_TRUE(files.SetFileDateTime(dir.file("Emma.txt"), date));

    EXPECT_TRUE(files.MoveFile(dir.file("Emma.txt"), shelf + "/Emma.txt"));
    EXPECT_EQ(ReadBytes(shelf + "/Emma.txt"), book);
    EXPECT_DOUBLE_EQ(files.FileDate(shelf + "/Emma.txt"), date);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("Emma.txt"))));
    // Only the locked staging file, the moved book and the .moving file remain, so the dead
    // staging file was cleared and the move's own staging file is gone.
    EXPECT_EQ(FilesIn(shelf), QStringList({".Emma.txt.quirelle-tmp-H0ld3r", "Emma.txt", "Emma.txt.moving"}));
    EXPECT_TRUE(Leftovers().empty());

    // And back again, out of that folder.
    EXPECT_TRUE(files.MoveFile(shelf + "/Emma.txt", dir.file("Emma.txt")));
    EXPECT_EQ(ReadBytes(dir.file("Emma.txt")), book);
    // Moving back removes the book from the shelf and leaves the other two files as they were.
    EXPECT_EQ(FilesIn(shelf), QStringList({".Emma.txt.quirelle-tmp-H0ld3r", "Emma.txt.moving"}));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(CopyTest, CopyFolderCopiesTheWholeTree)
{
    QDir().mkpath(QString::fromStdString(dir.file("src/a/b")));
    WriteBytes(dir.file("src/a/b/y.txt"), "y");
    WriteBytes(dir.file("src/a/x.txt"), "x");
    WriteBytes(dir.file("src/z.htm"), "z");
    // With these arguments the .htm file is copied too, alongside the .txt files at every depth.
    files.CopyFolder(dir.file("src"), UserNamed(dir.file("dst")), ".txt", 0);
    EXPECT_EQ(ReadBytes(dir.file("dst/a/b/y.txt")), "y");
    EXPECT_EQ(ReadBytes(dir.file("dst/a/x.txt")), "x");
    EXPECT_EQ(ReadBytes(dir.file("dst/z.htm")), "z");
}

} // namespace
