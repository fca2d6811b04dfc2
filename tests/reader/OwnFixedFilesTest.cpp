// The program's own fixed files in its data folder are removed or written anew
// by their own names only: a user's file of another name beside them stays as
// it was, and a removal asked of a name that is none of them removes nothing.
#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <string>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/Variant.h"
#include "reader/clsRecentFiles.h"
#include "support/TempDir.h"

namespace {

TEST(OwnFixedFiles, EachLeavesAUsersFileOfAnotherNameAlone)
{
    const std::string users[] = {"recent.txt.bak", "Recent.txt", "log.txt.old", "Quirelle.ini~", "notes.txt"};
    const struct {
        const char* what;
        const char* fixed;
        bool fixedStays;
        std::function<void(const TempDir&)> run;
    } cases[] = {
        {"Clear History", "recent.txt", false,
         [](const TempDir& dir) { clsRecentFiles(dir.path()).ClearRecentFileList(); }},
        {"the log started afresh", "log.txt", true,
         [](const TempDir& dir) { cSharedLogging::Instance().LogToFile(dir.file("log.txt"), "Startup", true); }},
        {"a settings save", "Quirelle.ini", true,
         [](const TempDir& dir) {
             cSHAREDSettings store;
             store.StoreSetting("Width", rt::Variant(100L));
             ASSERT_TRUE(store.SaveSettings(dir.file("Quirelle.ini")));
         }},
        {"an own fixed file asked by a user's name", "notes.txt", true,
         [](const TempDir& dir) {
             EXPECT_FALSE(cSharedFileSubs::Instance().EraseFile(dir.file("notes.txt"),
                                                                cSharedFileSubs::EraseReason::OwnFixedFile));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir.file(c.fixed), "ours\r\n");
        for (const std::string& name : users)
            if (name != c.fixed)
                WriteBytes(dir.file(name), "the user's " + name);
        c.run(dir);
        EXPECT_EQ(QFile::exists(QString::fromStdString(dir.file(c.fixed))), c.fixedStays);
        for (const std::string& name : users) {
            if (name != c.fixed) {
                EXPECT_EQ(ReadBytes(dir.file(name)), "the user's " + name);
            }
        }
    }
    cSharedLogging::Instance().ResetForTests();
}

} // namespace
