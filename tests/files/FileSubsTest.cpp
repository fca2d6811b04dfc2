// Existence tests, folders, attributes, erasing and runtime file numbers.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/FileTable.h"
#include "platform/LibraryForm.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder and its own cSharedFileSubs, and the log file is placed
// inside that folder; CurrentAction holds the text of the last failure the calls logged, and the
// tests compare it with an expected message or with "".
class FileSubsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset comes before the file override so that every test starts with an empty
        // CurrentAction, which several tests require to stay "".
        log().ResetForTests();
        log().OverrideLogFilename(dir.file("log.txt"));
    }
    void TearDown() override
    {
        // Some tests leave runtime file numbers open (b and c in the numbering test), so closing
        // them all here lets the next test start numbering from the lowest free number again.
        rt::CloseAll();
        // Tests that switch to LibraryForm::Older change how failures are worded in the log, so
        // the form is put back for the tests after them.
        rt::SetLibraryForm(LibraryForm::Current);
        log().ResetForTests();
    }
    static cSharedLogging& log() { return cSharedLogging::Instance(); }
    // Mode 0444 keeps read permission for owner, group and others and clears every write bit.
    static void MakeReadOnly(const std::string& path) { chmod(path.c_str(), 0444); }

    TempDir dir;
    cSharedFileSubs f;
};

// FileExists is true only for a file that is there, and FolderExists only for a folder. An empty
// name, a wildcard, a missing name and the wrong kind of entry are all false. None of these
// answers counts as a failure in the log.
TEST_F(FileSubsTest, FilesAndFoldersAreToldApart)
{
    WriteBytes(dir.file("a.txt"), "x");
    fs::create_directory(dir.file("sub"));
    EXPECT_TRUE(f.FileExists(dir.file("a.txt")));
    EXPECT_FALSE(f.FileExists(dir.file("sub")));
    EXPECT_FALSE(f.FileExists(dir.file("missing")));
    EXPECT_FALSE(f.FileExists(""));
    EXPECT_FALSE(f.FileExists(dir.file("*.txt"))) << "a name is never a pattern";

    EXPECT_TRUE(f.FolderExists(dir.file("sub")));
    EXPECT_TRUE(f.FolderExists(dir.file("sub/")));
    EXPECT_FALSE(f.FolderExists(dir.file("a.txt")));
    EXPECT_FALSE(f.FolderExists(dir.file("missing")));
    EXPECT_TRUE(f.FolderExists("/"));
    // Both drive-letter forms count as folders here, although a POSIX file system has no Q: drive.
    EXPECT_TRUE(f.FolderExists("Q:"));
    EXPECT_TRUE(f.FolderExists("Q:\\"));
    EXPECT_EQ(log().CurrentAction(), "");
}

// MkMissingDir creates every missing level, from one to three here, and returns true only when it
// actually had to create something.
TEST_F(FileSubsTest, MkMissingDirCreatesEveryLevelAndSaysWhetherItHadTo)
{
    const std::string deep = dir.file("one/two/three");
    EXPECT_TRUE(f.MkMissingDir(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_FALSE(f.MkMissingDir(deep)) << "nothing had to be created";
    // A name made only of blanks creates nothing and returns false.
    EXPECT_FALSE(f.MkMissingDir("   "));

    WriteBytes(dir.file("plain"), "");
    // A regular file named "plain" blocks the path, so the call fails, and the failure is logged
    // under MkMissingDir.
    EXPECT_FALSE(f.MkMissingDir(dir.file("plain/sub"))) << "a file stands in the way";
    EXPECT_NE(log().CurrentAction().find("in MkMissingDir of module cFile"), std::string::npos);

    // The single-level variant gives true and false in the same sense.
    EXPECT_TRUE(f.MkMissingDirNoRecurse(dir.file("single")));
    EXPECT_TRUE(fs::is_directory(dir.file("single")));
    EXPECT_FALSE(f.MkMissingDirNoRecurse(dir.file("single")));
}

TEST_F(FileSubsTest, ReadOnlyIsTheAbsenceOfWriteBits)
{
    const std::string name = dir.file("r.txt");
    WriteBytes(name, "x");
    EXPECT_FALSE(f.isReadonly(name));
    MakeReadOnly(name);
    EXPECT_TRUE(f.isReadonly(name));
    // MakeReadWrite gives back a write bit and returns true. A missing file counts as not
    // read-only, and making it writable fails.
    EXPECT_TRUE(f.MakeReadWrite(name));
    EXPECT_FALSE(f.isReadonly(name));
    EXPECT_FALSE(f.isReadonly(dir.file("missing")));
    EXPECT_FALSE(f.MakeReadWrite(dir.file("missing")));
}

TEST_F(FileSubsTest, EraseFileAndEraseFolder)
{
    // Erasing a file that is not there counts as success, and a read-only file is still erased.
    EXPECT_TRUE(f.EraseFile(dir.file("missing"), cSharedFileSubs::EraseReason::UserDiscards));
    const std::string name = dir.file("r.txt");
    WriteBytes(name, "x");
    MakeReadOnly(name);
    EXPECT_TRUE(f.EraseFile(name, cSharedFileSubs::EraseReason::UserDiscards));
    EXPECT_FALSE(fs::exists(name));

    fs::create_directory(dir.file("full"));
    WriteBytes(dir.file("full/x"), "");
    // EraseFolder removes only an empty folder. It returns false for a full or missing folder
    // without logging, as the check at the end shows.
    EXPECT_FALSE(f.EraseFolder(dir.file("full")));
    EXPECT_TRUE(fs::exists(dir.file("full")));
    EXPECT_FALSE(f.EraseFolder(dir.file("missing")));
    fs::create_directory(dir.file("empty"));
    EXPECT_TRUE(f.EraseFolder(dir.file("empty")));
    EXPECT_FALSE(fs::exists(dir.file("empty")));
    EXPECT_EQ(log().CurrentAction(), "") << "nothing here is a failure";
}

TEST_F(FileSubsTest, EraseFailureIsLoggedWithTheNameInTheCurrentFormOnly)
{
    // A file the system never lets anyone delete.
    const std::string name = "/proc/self/status";
    // Under the current form, the logged message names the file after "erasing" and the module
    // cFile.
    EXPECT_FALSE(f.EraseFile(name, cSharedFileSubs::EraseReason::UserDiscards));
    EXPECT_NE(log().CurrentAction().find(") erasing /proc/self/status in EraseFile of module cFile"), std::string::npos)
        << log().CurrentAction();
    // Under the older form, the same failure omits the name and the word "erasing" and names the
    // module FileSubs. TearDown restores the current form.
    rt::SetLibraryForm(LibraryForm::Older);
    EXPECT_FALSE(f.EraseFile(name, cSharedFileSubs::EraseReason::UserDiscards));
    const std::string older = log().CurrentAction();
    EXPECT_EQ(older.find("erasing"), std::string::npos) << older;
    EXPECT_NE(older.find(") in EraseFile of module FileSubs"), std::string::npos) << older;
}

// Each open call returns a positive runtime file number, and -1 when the file cannot be opened.
TEST_F(FileSubsTest, FileNumbersTakeTheLowestFreeNumber)
{
    const int a = f.CreateOutputFile(dir.file("a"));
    const int b = f.OpenAppendFile(dir.file("b"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    // Once a is closed it is the lowest free number, so the next open takes it back while b is
    // still open.
    rt::Close(a);
    const int c = f.OpenFile(dir.file("b"));
    EXPECT_EQ(c, a) << "the freed number is taken again";
    EXPECT_EQ(f.OpenFile(dir.file("missing")), -1);
    // Appending cannot create a file in a folder that does not exist.
    EXPECT_EQ(f.OpenAppendFile(dir.file("no/such/folder/x")), -1);
}

// CreateOutputFile empties an existing read-only file and leaves it writable afterwards.
TEST_F(FileSubsTest, CreateOutputFileEmptiesAReadOnlyFile)
{
    const std::string name = dir.file("r.txt");
    WriteBytes(name, "old content");
    MakeReadOnly(name);
    const int n = f.CreateOutputFile(name);
    ASSERT_GT(n, 0);
    rt::Close(n);
    EXPECT_EQ(ReadBytes(name), "");
    EXPECT_FALSE(f.isReadonly(name));
}

TEST_F(FileSubsTest, AppendKeepsContentAndCreatesMissingFiles)
{
    const std::string name = dir.file("a.txt");
    WriteBytes(name, "one\r\n");
    MakeReadOnly(name);
    int n = f.OpenAppendFile(name);
    ASSERT_GT(n, 0);
    // PrintLine ends each line with CR LF, which is why the expected bytes are "one\r\ntwo\r\n".
    // The read-only file is still appended to.
    rt::PrintLine(n, "two");
    rt::Close(n);
    EXPECT_EQ(ReadBytes(name), "one\r\ntwo\r\n");
    n = f.OpenAppendFile(dir.file("new.txt"));
    ASSERT_GT(n, 0);
    rt::Close(n);
    EXPECT_TRUE(fs::exists(dir.file("new.txt")));
}

// The two forms log the same failure differently. The current form writes "Path not found (76)"
// with a space and "CreateOutputFile" under module cFile; the older form writes no space, a
// lowercase name even for OpenOutputFile, and module FileSubs.
TEST_F(FileSubsTest, CreateOutputFailureIsLoggedUnderEachFormsNames)
{
    const std::string name = dir.file("no/such/x.txt");
    EXPECT_EQ(f.CreateOutputFile(name), -1);
    EXPECT_EQ(log().CurrentAction(), "Path not found (76) in CreateOutputFile of module cFile");
    rt::SetLibraryForm(LibraryForm::Older);
    EXPECT_EQ(f.OpenOutputFile(name), -1);
    EXPECT_EQ(log().CurrentAction(), "Path not found(76) in createoutputfile of module FileSubs");
}

TEST_F(FileSubsTest, FileSizeOfExistingFilesOnly)
{
    WriteBytes(dir.file("a"), std::string(1234, 'x'));
    EXPECT_EQ(f.FileSize(dir.file("a")), 1234);
    EXPECT_EQ(f.FileSize(dir.file("missing")), 0);
    // FileSize gives 0 for a missing name and for a folder, so 0 does not mean an empty file.
    EXPECT_EQ(f.FileSize(dir.path()), 0);
}

} // namespace
