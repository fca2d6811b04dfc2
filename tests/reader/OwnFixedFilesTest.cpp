// The program's own fixed files in its data folder are removed or written anew
// by their own names, in the folder the program keeps them in, only: a user's
// file of another name beside them stays as it was, a removal asked of a name
// that is none of them removes nothing, and a fixed name in a folder of the
// user's is no fixed file. A fixed file the user made a link is written
// through the link, beside the file it leads to, and stays a link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>

#include "collection/GutListing.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Variant.h"
#include "reader/clsRecentFiles.h"
#include "reader/mSharedBookmarks.h"
#include "support/TempDir.h"

namespace {

// The data folder emptied of the files a case left there.
void EmptyDataFolder()
{
    QDir data(QString::fromStdString(rt::DataFolder()));
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden | QDir::System))
        data.remove(name);
}

// A settings store with one setting, saved to the file name in folder.
bool SaveSettingsTo(const std::string& folder, const std::string& name)
{
    cSHAREDSettings store;
    store.StoreSetting("Width", rt::Variant(100L));
    return store.SaveSettings(folder + "/" + name);
}

TEST(OwnFixedFiles, EachLeavesAUsersFileOfAnotherNameAlone)
{
    const std::string users[] = {"recent.txt.bak", "Recent.txt", "log.txt.old", "Quirelle.ini~", "notes.txt"};
    const std::string data = rt::DataFolder();
    const struct {
        const char* what;
        const char* fixed;
        bool fixedStays;
        std::function<void()> run;
    } cases[] = {
        {"Clear History", "recent.txt", false, [&] { clsRecentFiles(data).ClearRecentFileList(); }},
        {"the log started afresh", "log.txt", true,
         [&] { cSharedLogging::Instance().LogToFile(data + "/log.txt", "Startup", true); }},
        {"a settings save", "Quirelle.ini", true, [&] { ASSERT_TRUE(SaveSettingsTo(data, "Quirelle.ini")); }},
        {"an own fixed file asked by a user's name", "notes.txt", true,
         [&] {
             EXPECT_FALSE(cSharedFileSubs::Instance().EraseFile(data + "/notes.txt",
                                                                cSharedFileSubs::EraseReason::OwnFixedFile));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyDataFolder();
        WriteBytes(data + "/" + c.fixed, "ours\r\n");
        for (const std::string& name : users)
            if (name != c.fixed)
                WriteBytes(data + "/" + name, "the user's " + name);
        c.run();
        EXPECT_EQ(QFile::exists(QString::fromStdString(data + "/" + c.fixed)), c.fixedStays);
        for (const std::string& name : users) {
            if (name != c.fixed) {
                EXPECT_EQ(ReadBytes(data + "/" + name), "the user's " + name);
            }
        }
    }
    cSharedLogging::Instance().ResetForTests();
    EmptyDataFolder();
}

// A fixed file's name in a folder of the user's is the user's file: Clear
// History asked of that folder leaves it.
TEST(OwnFixedFiles, AFixedNameInAFolderOfTheUsersIsNoFixedFile)
{
    TempDir mine;
    WriteBytes(mine.file("recent.txt"), "the user's list");
    clsRecentFiles(mine.path()).ClearRecentFileList();
    EXPECT_EQ(ReadBytes(mine.file("recent.txt")), "the user's list");
    EXPECT_EQ(FilesIn(mine.path()), QStringList{"recent.txt"});
}

// Each fixed file the user made a link to a file of the user's elsewhere is
// written by its own writer through the link: the file behind the link holds
// the new version, written in its own folder, and the link stays a link to
// it; nothing else is left in either folder.
TEST(OwnFixedFiles, AFixedFileMadeALinkIsWrittenThroughToTheFileBehindIt)
{
    const std::string data = rt::DataFolder();
    const struct {
        const char* name;
        const char* written; // a text the new version holds
        std::function<void()> write;
    } cases[] = {
        {"Quirelle.ini", "WIDTH, 100", [&] { ASSERT_TRUE(SaveSettingsTo(data, "Quirelle.ini")); }},
        {"PageSet.ini", "WIDTH, 100", [&] { ASSERT_TRUE(SaveSettingsTo(data, "PageSet.ini")); }},
        {"BookMarks.ini", "42",
         [&] {
             mSharedBookmarks::ResetForTests();
             mSharedBookmarks::storebookmark(data + "/book.txt", 42);
             mSharedBookmarks::savebookmarks();
         }},
        {"recent.txt", "/books/Kipps.txt", [&] { clsRecentFiles(data).AddToRecentFileList("/books/Kipps.txt"); }},
        {"GutFiles.txt", "a.txt",
         [&] {
             WriteBytes(data + "/ls-R", "./etext05:\r\na.txt\r\n");
             gutcat::ParseLSLR(data);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyDataFolder();
        TempDir mine;
        const std::string own = mine.file(std::string("my-") + c.name);
        WriteBytes(own, "the user's file\r\n");
        const std::string link = data + "/" + c.name;
        ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
        c.write();
        const QFileInfo asked(QString::fromStdString(link));
        EXPECT_TRUE(asked.isSymLink()) << "the link stays";
        EXPECT_EQ(asked.symLinkTarget(), QString::fromStdString(own));
        EXPECT_NE(ReadBytes(own).find(c.written), std::string::npos) << ReadBytes(own);
        EXPECT_EQ(FilesIn(mine.path()), QStringList{QString::fromStdString(std::string("my-") + c.name)})
            << "the new version takes the file's place in its own folder";
        for (const QString& name : FilesIn(data))
            EXPECT_FALSE(name.contains("quirelle-tmp")) << name.toStdString();
        mSharedBookmarks::ResetForTests();
    }
    EmptyDataFolder();
}

} // namespace
