// A path the user named in a file dialog may be replaced for that naming: the
// very file named (or the file a link there leads to), by path, and nothing
// beside it; a name within a folder the user named is one name of that
// folder, never one that climbs out of it or reaches below it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include <cerrno>
#include <string>

#include "core/cSHAREDSettings.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/Removal.h"
#include "platform/UniqueFd.h"
#include "platform/UserNamedPath.h"
#include "support/TempDir.h"
#include "support/UserNamed.h"

namespace {

TEST(UserNamedTarget, OnlyTheFileTheDialogNamedIsReplacedAndOnlyByPath)
{
    TempDir dir;
    const rt::ReplaceReason named = rt::ReplaceReason::UserNamedTarget(UserNamed(dir.file("export.txt")));
    struct Case {
        const char* what;
        std::string name;
        bool byFolder; // named in a folder descriptor, not by path
        bool replaced;
    };
    const Case cases[] = {
        {"the file the user named", "export.txt", false, true},
        {"a file beside the one the user named", "notes.txt", false, false},
        {"the file named, in a folder descriptor", "export.txt", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = dir.file(c.name);
        WriteBytes(target, "the file that was there");
        const rt::UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(folder.get(), 0);
        {
            rt::HeldFile temp = c.byFolder ? rt::HeldFile(folder.get(), std::nothrow)
                                           : rt::HeldFile(rt::TemporaryPatternOf(target),
                                                          rt::HeldFile::Naming::Pattern, std::nothrow);
            ASSERT_GE(temp.fd(), 0);
            ASSERT_EQ(rt::WriteWhole(temp.fd(), "the new version"), 0);
            EXPECT_EQ(temp.PutInPlace(c.byFolder ? c.name : target, false, named), c.replaced ? 0 : EPERM);
        }
        EXPECT_EQ(ReadBytes(target), c.replaced ? "the new version" : "the file that was there");
        EXPECT_EQ(FilesIn(dir.path()), QStringList{QString::fromStdString(c.name)}) << "no temporary file left";
        ASSERT_TRUE(QDir(QString::fromStdString(dir.path())).remove(QString::fromStdString(c.name)));
    }
}

// A settings file the user named in a save dialog that cannot be written is
// made writable and saved once more, unasked; only the program's own files
// stay read-only (SettingsFileTest).
TEST(UserNamedTarget, AReadOnlySettingsFileTheUserNamedIsMadeWritableAndSaved)
{
    TempDir dir;
    const std::string file = dir.file("mine.ini");
    WriteBytes(file, "OLD, 1 \r\n");
    ::chmod(file.c_str(), 0444);
    const rt::ReplaceReason named = rt::ReplaceReason::UserNamedTarget(UserNamed(file));
    cSHAREDSettings s;
    s.sSet("New", rt::Variant(2));
    ScriptedInteraction user; // no question: the second attempt works
    EXPECT_TRUE(s.SaveSettings(file, named));
    EXPECT_EQ(ReadBytes(file), "NEW, 2 \r\n");
    EXPECT_TRUE(user.Asked().empty());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u);
}

TEST(UserNamedTarget, WithinAFolderTheUserNamedTakesOneNameOfThatFolder)
{
    TempDir dir;
    const rt::UserNamedPath folder = UserNamed(dir.file("books"));
    EXPECT_EQ(folder.Within("Kipps.txt").value().path(), dir.file("books/Kipps.txt"));
    EXPECT_EQ(UserNamed(dir.file("books/")).Within("Kipps.txt").value().path(), dir.file("books/Kipps.txt"));
    for (const char* name : {"a/b", "..", "../x", "a\\b", "/etc/passwd", ".", ""})
        EXPECT_FALSE(folder.Within(name).has_value()) << name;
}

} // namespace
