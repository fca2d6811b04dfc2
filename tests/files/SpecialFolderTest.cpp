// Special folders come from the XDG settings of the environment, each with
// exactly one separator appended; the temporary folder follows TMPDIR.
#include <gtest/gtest.h>

#include <optional>

#include "core/cSharedLogging.h"
#include "files/cSharedGetSpecialFolder.h"
#include "support/EnvSetting.h"
#include "support/TempDir.h"

namespace {

// Lookup exists only to make the protected GetSpecialFolder callable from a test.
class Lookup : public cSharedGetSpecialFolder {
public:
    using cSharedGetSpecialFolder::GetSpecialFolder;
};

TEST(SpecialFolder, UserFoldersFollowTheXdgSettings)
{
    TempDir home;
    // The user-dirs file is read from XDG_CONFIG_HOME, and $HOME inside it is replaced by the HOME
    // setting, blanks in folder names included.
    WriteBytes(home.file("user-dirs.dirs"),
               "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\nXDG_DESKTOP_DIR=\"$HOME/Work Desk\"\n");
    EnvSetting h("HOME", home.path());
    EnvSetting config("XDG_CONFIG_HOME", home.path());
    EnvSetting data("XDG_DATA_HOME", home.file("data"));

    auto& folders = cSharedGetSpecialFolder::Instance();
    // The local application folder comes from XDG_DATA_HOME. Each result gets exactly one trailing
    // "/".
    EXPECT_EQ(folders.LocalAppsFolder(), home.file("data") + "/");
    EXPECT_EQ(folders.MyDocsFolder(), home.file("Papers") + "/");
    EXPECT_EQ(folders.DesktopFolder(), home.file("Work Desk") + "/");
}

TEST(SpecialFolder, TemporaryFolderEndsInOneSeparator)
{
    TempDir tmp;
    auto& folders = cSharedGetSpecialFolder::Instance();
    {
        EnvSetting t("TMPDIR", tmp.path());
        EXPECT_EQ(folders.SystemTempFolder(), tmp.path() + "/");
    }
    {
        // A TMPDIR that already ends in a separator gets no second one.
        EnvSetting t("TMPDIR", tmp.path() + "/");
        EXPECT_EQ(folders.SystemTempFolder(), tmp.path() + "/");
    }
}

TEST(SpecialFolder, UnknownFolderNumberGivesNothingAndLogsNothing)
{
    cSharedLogging::Instance().ResetForTests();
    Lookup lookup;
    // An unknown folder number and a negative one both return an empty string and log nothing,
    // while a known one (kLocalAppData) returns a path.
    EXPECT_EQ(lookup.GetSpecialFolder(nullptr, 0x26), "");
    EXPECT_EQ(lookup.GetSpecialFolder(nullptr, -1), "");
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "");
    EXPECT_FALSE(lookup.GetSpecialFolder(nullptr, cSharedGetSpecialFolder::kLocalAppData).empty());
}

} // namespace
