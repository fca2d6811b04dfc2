/*
 * Checks the shared file helpers' date calls against real files in a temporary folder. A date set
 * with SetFileDateTime reads back exactly through FileDate and is stored on disk in whole seconds.
 * Missing paths and paths that are not folders give a date of 0. A read-only file refuses a new
 * date and keeps its old one.
 */
#include <sys/stat.h>

#include <QDir>

#include <gtest/gtest.h>

#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/DateValue.h"
#include "support/TempDir.h"

namespace {

class DatesTest : public ::testing::Test {
protected:
    // Resetting the logger's shared state first is what lets MissingFilesAndFolderNames expect an
    // empty current action after its failing calls.
    void SetUp() override { cSharedLogging::Instance().ResetForTests(); }
    TempDir dir;
    cSharedFileSubs& files = cSharedFileSubs::Instance();
};

TEST_F(DatesTest, SetAndReadBackToTheSecond)
{
    WriteBytes(dir.file("a.txt"), "x");
    const double when = rt::MakeDate({2021, 7, 14, 13, 45, 31});
    ASSERT_TRUE(files.SetFileDateTime(dir.file("a.txt"), when));
    EXPECT_DOUBLE_EQ(files.FileDate(dir.file("a.txt")), when);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("a.txt").c_str(), &st), 0);
    // Shows the date is written in whole seconds only: the file's nanosecond part must be zero.
    EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    // A winter date too, so both sides of a daylight-saving change are covered.
    const double winter = rt::MakeDate({2020, 1, 2, 3, 4, 5});
    ASSERT_TRUE(files.SetFileDateTime(dir.file("a.txt"), winter));
    EXPECT_DOUBLE_EQ(files.FileDate(dir.file("a.txt")), winter);
}

TEST_F(DatesTest, MissingFilesAndFolderNames)
{
    EXPECT_EQ(files.FileDate(dir.file("missing.txt")), 0);
    EXPECT_FALSE(files.SetFileDateTime(dir.file("missing.txt"), 40000));
    EXPECT_EQ(files.FolderDate(""), 0);
    EXPECT_EQ(files.FolderDate(dir.file("missing")), 0);
    WriteBytes(dir.file("a.txt"), "x");
    EXPECT_EQ(files.FolderDate(dir.file("a.txt")), 0);
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "");

    const double folder = files.FolderDate(dir.path());
    EXPECT_GT(folder, 0);
    // A trailing slash names the same folder, so it must give the same date.
    EXPECT_EQ(files.FolderDate(dir.path() + "/"), folder);
}

TEST_F(DatesTest, ReadOnlyFileKeepsItsDate)
{
    WriteBytes(dir.file("ro.txt"), "x");
    const double before = rt::MakeDate({2019, 5, 6, 7, 8, 9});
    ASSERT_TRUE(files.SetFileDateTime(dir.file("ro.txt"), before));
    ASSERT_EQ(::chmod(dir.file("ro.txt").c_str(), 0444), 0);
    EXPECT_FALSE(files.SetFileDateTime(dir.file("ro.txt"), before + 1));
    EXPECT_DOUBLE_EQ(files.FileDate(dir.file("ro.txt")), before);
}

} // namespace
