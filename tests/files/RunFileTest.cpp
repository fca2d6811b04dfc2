// Opening files and folders with their associated program: the answer in the
// shell's coding, names with blanks handed over whole, programs refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "files/cSharedFileSubs.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

// RunFile answers in shell-style codes: above 32 means opened, 2 means missing, 5 means a program
// was refused, and 31 means nothing is associated. Names with blanks and folder names ending in a
// separator reach the desktop whole, as user.Opened() records. After the desktop stops opening
// files, Opened holds three entries.
TEST(RunFile, OpensFilesAndFoldersAndAnswersInTheShellsCoding)
{
    ScriptedInteraction user;
    TempDir dir;
    std::filesystem::create_directories(dir.file("My Books"));
    WriteBytes(dir.file("My Books/Full Report.txt"), "report");
    WriteBytes(dir.file("setup.sh"), "#!/bin/sh\n");
    chmod(dir.file("setup.sh").c_str(), 0755);
    auto& files = cSharedFileSubs::Instance();

    EXPECT_GT(files.RunFile(dir.file("My Books/Full Report.txt"), ""), 32);
    EXPECT_GT(files.RunFile(dir.file("My Books") + "/", dir.path()), 32);
    EXPECT_EQ(user.Opened(),
              (std::vector<std::string>{dir.file("My Books/Full Report.txt"), dir.file("My Books") + "/"}));

    EXPECT_EQ(files.RunFile(dir.file("missing.txt"), ""), 2);
    // The executable script is refused with code 5, with or without a parameter.
    EXPECT_EQ(files.RunFile(dir.file("setup.sh"), ""), 5);
    EXPECT_EQ(files.RunFileWithParam(dir.file("setup.sh"), "--all", "", false), 5);
    files.RunFileHidden(dir.file("setup.sh"), "");
    user.SetDesktopOpens(false);
    EXPECT_EQ(files.RunFile(dir.file("My Books/Full Report.txt"), ""), 31); // nothing associated
    EXPECT_EQ(user.Opened().size(), 3u);
}

} // namespace
