/*
 * Checks that the data folder is taken from the QUIRELLE_HOME setting and created, missing parent
 * folders included, when first asked for.
 */
#include "platform/AppPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/EnvSetting.h"
#include "support/TempDir.h"

TEST(AppPaths, DataFolderIsMadeWhenItDoesNotExistYet)
{
    TempDir dir;
    const std::string home = dir.file("not/there/yet");
    EnvSetting setting("QUIRELLE_HOME", home);
    EXPECT_EQ(rt::DataFolder(), home);
    EXPECT_TRUE(std::filesystem::is_directory(home));
}
