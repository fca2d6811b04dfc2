#include "platform/AppPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

TEST(AppPaths, DataFolderIsMadeWhenItDoesNotExistYet)
{
    TempDir dir;
    const std::string saved = std::getenv("QUIRELLE_HOME");
    const std::string home = dir.file("not/there/yet");
    setenv("QUIRELLE_HOME", home.c_str(), 1);
    EXPECT_EQ(rt::DataFolder(), home);
    EXPECT_TRUE(std::filesystem::is_directory(home));
    setenv("QUIRELLE_HOME", saved.c_str(), 1);
}
