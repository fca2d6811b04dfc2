// Files of ours under names that are not ours alone: a tidy takes only the
// file recorded when it was made, while it is still that file, nobody holds
// it and its maker does not keep it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/HeldFiles.h"
#include "platform/MadeFiles.h"
#include "support/TempDir.h"

namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

TEST(MadeFiles, ATidyTakesOnlyTheFilesRecordedAsOursWhileTheyAreStillThem)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> after; // what happens to the file once recorded
        bool goes;
    };
    const Case cases[] = {
        {"recorded, left as it was", [](const std::string&) {}, true},
        {"never recorded", [](const std::string&) {}, false},
        {"replaced by another file of that name",
         [](const std::string& path) {
             ::unlink(path.c_str());
             WriteBytes(path, "the user's own file");
         },
         false},
        {"written to since", [](const std::string& path) { WriteBytes(path, "the user changed it, same length!!"); },
         false},
        {"touched since", [](const std::string& path) { ::utimes(path.c_str(), nullptr); }, false},
        {"replaced by a link",
         [](const std::string& path) {
             ::unlink(path.c_str());
             (void)::symlink("/dev/null", path.c_str());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("Book.txt");
        WriteBytes(path, "a member we extracted");
        // A file of earlier times: a change now is seen even on a coarse clock.
        const struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimes(path.c_str(), old);
        if (std::string(c.what) != "never recorded")
            rt::RecordMadeFile(path, "/data");
        c.after(path);
        EXPECT_EQ(rt::IsRecordedMadeFile(path), c.goes);
        EXPECT_EQ(rt::RemoveUnheldMadeFiles(dir.path(), [](const std::string&, const std::string&) { return false; }),
                  c.goes ? 1 : 0);
        EXPECT_EQ(Exists(path), !c.goes);
        EXPECT_FALSE(rt::IsRecordedMadeFile(path)) << "what a tidy saw gone or changed is forgotten";
    }
}

TEST(MadeFiles, AHeldOrKeptFileStaysAndGoesOnceLetGo)
{
    TempDir dir;
    const std::string first = dir.file("First.txt"), second = dir.file("Second (2).txt");
    WriteBytes(first, "first");
    WriteBytes(second, "second");
    rt::RecordMadeFile(first, "/data one");
    rt::RecordMadeFile(second, "/data two");

    std::vector<std::string> asked;
    bool keepSecond = true;
    const auto keep = [&](const std::string& path, const std::string& maker) {
        asked.push_back(maker);
        return keepSecond && path == second;
    };
    rt::ReadingHold hold;
    ASSERT_TRUE(hold.Take(first));
    EXPECT_EQ(rt::RemoveUnheldMadeFiles(dir.path(), keep), 0);
    EXPECT_TRUE(Exists(first) && Exists(second));
    EXPECT_EQ(asked, (std::vector<std::string>{"/data one", "/data two"}));

    hold.Release();
    EXPECT_EQ(rt::RemoveUnheldMadeFiles(dir.path(), keep), 1);
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(Exists(second));
    keepSecond = false;
    EXPECT_EQ(rt::RemoveUnheldMadeFiles(dir.path(), keep), 1);
    EXPECT_FALSE(Exists(second));
}

// A name the list cannot hold on one line is not recorded: the file stays.
TEST(MadeFiles, ANameThatCannotBeRecordedStays)
{
    TempDir dir;
    const std::string path = dir.file("two\nlines.txt");
    WriteBytes(path, "x");
    rt::RecordMadeFile(path, "/data");
    EXPECT_EQ(rt::RemoveUnheldMadeFiles(dir.path(), [](const std::string&, const std::string&) { return false; }), 0);
    EXPECT_TRUE(Exists(path));
}

} // namespace
