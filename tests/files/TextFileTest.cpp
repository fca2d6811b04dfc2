// Whole-file text: bytes unchanged both ways, no line end added, and no
// success reported after a failure.
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/FileTable.h"
#include "support/OtherProcess.h"
#include "support/SystemCallFilter.h"
#include "support/TempDir.h"

namespace {

// TearDown checks that every runtime file number is closed again, including after calls that
// failed.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cSharedLogging::Instance().ResetForTests();
        cSharedLogging::Instance().OverrideLogFilename(dir.file("log.txt"));
    }
    void TearDown() override
    {
        EXPECT_EQ(rt::OpenCount(), 0) << "every number is closed again";
        cSharedLogging::Instance().ResetForTests();
    }
    TempDir dir;
    cSharedFileSubs f;
};

TEST_F(TextFileTest, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    // The content holds every byte value from 0 to 255, plus a NUL, CR LF and a lone CR.
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // The length of 7 is given explicitly so the leading NUL is kept instead of ending the string.
    all += std::string("\0end\r\n\r", 7);
    const std::string name = dir.file("bytes.bin");
    EXPECT_TRUE(f.WriteTextFile(name, all));
    EXPECT_EQ(ReadBytes(name), all) << "nothing added or converted";
    // "stale" shows that the output argument is replaced, not appended to.
    std::string back = "stale";
    EXPECT_TRUE(f.LoadTextFile(name, back));
    EXPECT_EQ(back, all);
    EXPECT_TRUE(f.ReadTextFile(name, back));
    EXPECT_EQ(back, all);
}

TEST_F(TextFileTest, WritingReplacesTheWholeFile)
{
    const std::string name = dir.file("t.txt");
    WriteBytes(name, "a much longer old content\r\n");
    // Writing shorter content truncates the old file. An empty write leaves an empty file, and
    // loading an empty file still succeeds.
    EXPECT_TRUE(f.SaveTextFile(name, "new"));
    EXPECT_EQ(ReadBytes(name), "new");
    EXPECT_TRUE(f.WriteTextFile(name, ""));
    EXPECT_EQ(ReadBytes(name), "");
    std::string back = "stale";
    EXPECT_TRUE(f.LoadTextFile(name, back));
    EXPECT_EQ(back, "");
}

TEST_F(TextFileTest, LoadingAMissingFileGivesEmptyAndFalse)
{
    std::string back = "stale";
    EXPECT_FALSE(f.LoadTextFile(dir.file("missing"), back));
    // A failed load also clears the output argument.
    EXPECT_EQ(back, "");
}

TEST_F(TextFileTest, FailuresAreReportedAndLogged)
{
    // The device that is always full: it opens, but no write succeeds.
    EXPECT_FALSE(f.WriteTextFile("/dev/full", "text"));
    // Writes to /dev/full fail with no space left, and that is logged as "Disk full (61)" together
    // with the file name.
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "Disk full (61) writing /dev/full in WriteTextFile of module cFile");
    // A missing folder makes the write fail as well.
    EXPECT_FALSE(f.WriteTextFile(dir.file("no/such/t.txt"), "text"));

    // A file that opens but cannot be read from its start.
    std::string back = "stale";
    // /proc/self/mem opens, but reading from its start fails. The load returns false, empties the
    // output and logs under LoadTextFile.
    EXPECT_FALSE(f.LoadTextFile("/proc/self/mem", back));
    EXPECT_EQ(back, "");
    EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("in LoadTextFile of module cFile"), std::string::npos);
}

TEST_F(TextFileTest, AppendAddsOneLineEachTime)
{
    const std::string name = dir.file("a.txt");
    // Each call adds the text plus CR LF, and the first call creates the file.
    f.AppendToTextFile(name, "one");
    f.AppendToTextFile(name, "two");
    EXPECT_EQ(ReadBytes(name), "one\r\ntwo\r\n");
}

TEST_F(TextFileTest, LinesInFileCountsAsTheLineReaderSees)
{
    // CR LF, a lone CR and a lone LF each end a line. A last line without an ending still counts,
    // an empty file has 0 lines, and a lone "\r\n" is one line.
    const std::vector<std::pair<std::string, int>> cases = {
        {"a\r\nb\r\nc\r\n", 3}, {"a\r\nb\r\nc", 3}, {"a\rb\rc", 3}, {"a\nb\nc\n", 3}, {"", 0}, {"\r\n", 1},
    };
    const std::string name = dir.file("lines.txt");
    for (const auto& [content, lines] : cases) {
        WriteBytes(name, content);
        EXPECT_EQ(f.LinesInFile(name), lines) << content;
    }
    EXPECT_EQ(f.LinesInFile(dir.file("missing")), 0);
}

// A write over the user's share of the disk (the call is refused in another
// process, as such a disk answers it) is recorded as a full disk.
TEST_F(TextFileTest, AWriteOverTheUsersShareOfTheDiskIsAFullDisk)
{
    // Refusing system calls needs a filter for this processor and no sanitizer runtime, so the
    // test is skipped without them.
    if (!WriteRefusalAvailable())
        GTEST_SKIP() << "no refused write here: no filter for this processor, or a sanitizer's runtime";
    const std::string name = dir.file("t.txt");
    // The refusal runs in another process so that write calls in this test process keep working.
    OtherProcess other([&](OtherProcess&) {
        if (!RefuseSystemCalls({{__NR_write, EDQUOT}}))
            return false;
        // EDQUOT has to be logged in the same way as ENOSPC, as "Disk full (61)". The child
        // succeeds only if the write reports false and the log shows that message.
        return !f.WriteTextFile(name, "text") && cSharedLogging::Instance().CurrentAction() ==
                                                      "Disk full (61) writing " + name + " in WriteTextFile of module cFile";
    });
    EXPECT_TRUE(other.Succeeded()) << "recorded as a full disk";
}

} // namespace
