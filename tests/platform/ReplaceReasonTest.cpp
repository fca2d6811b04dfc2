// A whole file of ours takes the place of another only for a reason that
// holds for that target: one of the program's own fixed files by its name,
// our copy in a folder of ours held through its descriptor whose record names
// it, the very file the user named. A reason that does not hold is refused
// with an error, and the file there stays as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <string>
#include <type_traits>

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/Removal.h"
#include "platform/UniqueFd.h"
#include "support/TempDir.h"
#include "support/UserNamed.h"

namespace {

QStringList AllIn(const std::string& folder)
{
    return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                          QDir::NoDotAndDotDot);
}

// The user's naming of a path and the user's yes to overwriting one are made
// only by the windows that ask for them: a name the program makes up cannot be
// passed off as either.
static_assert(!std::is_constructible_v<rt::UserNamedPath, std::string>);
static_assert(!std::is_constructible_v<rt::ConfirmedOverwrite, std::string>);

// A file in folder named name, replaced for the reason why or not.
struct ReplaceCase {
    const char* what;
    std::string folder;
    std::string name;
    rt::ReplaceReason why;
    bool replaced;
};

// A move over a file the user agreed to overwrite replaces that file and no
// other: the confirmation names the one path it may take.
TEST(ReplaceReason, AConfirmedOverwriteReplacesOnlyThePathConfirmed)
{
    TempDir dir;
    rt::WriteWholeFile(dir.file("book.txt"), "the moved book");
    rt::WriteWholeFile(dir.file("old.txt"), "the old book");
    const rt::UniqueFd moved(::open(dir.file("book.txt").c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    ASSERT_GE(moved.get(), 0);
    EXPECT_EQ(rt::MoveOverConfirmedTarget(moved.get(), dir.file("book.txt"), UserConfirmed(dir.file("old.txt"))), 0);
    EXPECT_EQ(AllIn(dir.path()), QStringList{"old.txt"});
    EXPECT_EQ(rt::ReadWholeFile(dir.file("old.txt")), "the moved book");
    // A name that no longer leads to the file held moves nothing.
    rt::WriteWholeFile(dir.file("other.txt"), "another book");
    EXPECT_EQ(rt::MoveOverConfirmedTarget(moved.get(), dir.file("other.txt"), UserConfirmed(dir.file("old.txt"))),
              ESTALE);
    EXPECT_EQ(rt::ReadWholeFile(dir.file("old.txt")), "the moved book");
    EXPECT_EQ(rt::ReadWholeFile(dir.file("other.txt")), "another book");
}

TEST(ReplaceReason, AFileNamedByPathIsReplacedOnlyForAReasonThatHoldsForIt)
{
    TempDir dir;
    const std::string data = rt::DataFolder();
    const rt::ReplaceReason userNamedExport = rt::ReplaceReason::UserNamedTarget(UserNamed(dir.file("export.txt")));
    const ReplaceCase cases[] = {
        {"the settings", dir.path(), "Quirelle.ini", rt::ReplaceReason::OwnFixedFile, true},
        {"the bookmarks, in another case", dir.path(), "bookmarks.ini", rt::ReplaceReason::OwnFixedFile, true},
        {"a catalogue", dir.path(), "GutIndex.txt", rt::ReplaceReason::OwnFixedFile, true},
        {"the e-book the builder makes", dir.path(), "NewBook", rt::ReplaceReason::OwnFixedFile, true},
        {"a kept layout", dir.path(), "0123456789abcdef0123456789abcdef.layout", rt::ReplaceReason::OwnFixedFile,
         true},
        {"a kept reading page", dir.path(), "0123456789abcdef0123456789abcdef01234567.page",
         rt::ReplaceReason::OwnFixedFile, true},
        {"a book's print settings in the data folder", data, "Travels.Vol2.ini", rt::ReplaceReason::OwnFixedFile,
         true},
        {"a user's text as a fixed file", dir.path(), "notes.txt", rt::ReplaceReason::OwnFixedFile, false},
        {"a user's file with a record's ending", dir.path(), "chapter.layout", rt::ReplaceReason::OwnFixedFile,
         false},
        {"a user's settings outside the data folder", dir.path(), "Travels.Vol2.ini",
         rt::ReplaceReason::OwnFixedFile, false},
        {"a fixed name inside a longer one", dir.path(), "my-Quirelle.ini", rt::ReplaceReason::OwnFixedFile, false},
        {"our copy named by a path", dir.path(), "book.txt", rt::ReplaceReason::OwnCopy, false},
        {"the file the user named", dir.path(), "export.txt", userNamedExport, true},
        {"a file beside the one the user named", dir.path(), "notes.txt", userNamedExport, false},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = c.folder + "/" + c.name;
        WriteBytes(target, "the file that was there");
        const QStringList before = AllIn(c.folder);
        {
            rt::HeldFile temp(rt::TemporaryPatternOf(target), rt::HeldFile::Naming::Pattern, std::nothrow);
            ASSERT_GE(temp.fd(), 0);
            ASSERT_EQ(rt::WriteWhole(temp.fd(), "the new version"), 0);
            EXPECT_EQ(temp.PutInPlace(target, false, c.why), c.replaced ? 0 : EPERM);
        }
        EXPECT_EQ(ReadBytes(target), c.replaced ? "the new version" : "the file that was there");
        EXPECT_EQ(AllIn(c.folder), before) << "nothing but the target, and no temporary file left";
        QFile::remove(QString::fromStdString(target));
    }
}

// Our copy replaces what is named in the folder the descriptor holds only
// where that folder carries our record naming the member.
TEST(ReplaceReason, OurCopyReplacesOnlyInAFolderOfOursWhoseRecordNamesIt)
{
    TempDir temp;
    const std::string plain = temp.file("plain");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(plain)));
    const std::string foreign = temp.file("foreign");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(foreign)));
    WriteBytes(foreign + "/" + rt::kFolderRecordName, "data=/home/a\narchive=a.zip\nmember=book.txt\n");
    rt::ReadingHold hold;
    const std::string ours =
        rt::MakeOwnedFolder(temp.path(), {"/home/a/Quirelle", "/books/novel.zip", "novel/book.txt"}, hold);
    ASSERT_FALSE(ours.empty());
    const rt::ReplaceReason userNamed = rt::ReplaceReason::UserNamedTarget(UserNamed(ours + "/book.txt"));
    const ReplaceCase cases[] = {
        {"our earlier copy of the member", ours, "book.txt", rt::ReplaceReason::OwnCopy, true},
        {"another file in a folder of ours", ours, "notes.txt", rt::ReplaceReason::OwnCopy, false},
        {"a folder without our record", plain, "book.txt", rt::ReplaceReason::OwnCopy, false},
        {"a folder whose record is not ours", foreign, "book.txt", rt::ReplaceReason::OwnCopy, false},
        {"a fixed file's reason for our copy", ours, "book.txt", rt::ReplaceReason::OwnFixedFile, false},
        {"the user's naming in a folder descriptor", ours, "book.txt", userNamed, false},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = c.folder + "/" + c.name;
        WriteBytes(target, "the file that was there");
        const QStringList before = AllIn(c.folder);
        {
            const rt::UniqueFd folder(::open(c.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            ASSERT_GE(folder.get(), 0);
            rt::HeldFile copy(folder.get(), std::nothrow);
            ASSERT_GE(copy.fd(), 0);
            ASSERT_EQ(rt::WriteWhole(copy.fd(), "the new version"), 0);
            EXPECT_EQ(copy.PutInPlace(c.name, false, c.why), c.replaced ? 0 : EPERM);
        }
        EXPECT_EQ(ReadBytes(target), c.replaced ? "the new version" : "the file that was there");
        EXPECT_EQ(AllIn(c.folder), before) << "nothing but the target, and no temporary file left";
    }
}

// A writer that writes through a link proves its reason on the name asked,
// which must still lead to the file: a link of a fixed file's name is
// written through, a user's link to our file is not.
TEST(ReplaceReason, ThroughALinkTheNameAskedIsTheOneProved)
{
    TempDir dir;
    WriteBytes(dir.file("settings.txt"), "the old settings");
    ASSERT_EQ(::symlink(dir.file("settings.txt").c_str(), dir.file("Quirelle.ini").c_str()), 0);
    WriteBytes(dir.file("BookMarks.ini"), "our bookmarks");
    ASSERT_EQ(::symlink(dir.file("BookMarks.ini").c_str(), dir.file("mine.txt").c_str()), 0);
    const auto write = [](int fd) { return rt::WriteWhole(fd, "the new version"); };

    EXPECT_EQ(rt::ReplaceThroughHeldFile(dir.file("Quirelle.ini"), write, false, rt::ReplaceReason::OwnFixedFile), 0);
    EXPECT_EQ(ReadBytes(dir.file("settings.txt")), "the new version");
    EXPECT_EQ(rt::ReplaceThroughHeldFile(dir.file("mine.txt"), write, false, rt::ReplaceReason::OwnFixedFile), EPERM);
    EXPECT_EQ(ReadBytes(dir.file("BookMarks.ini")), "our bookmarks");
    EXPECT_EQ(AllIn(dir.path()), (QStringList{"BookMarks.ini", "mine.txt", "Quirelle.ini", "settings.txt"}));
}

} // namespace
