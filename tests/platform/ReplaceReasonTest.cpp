// A whole file of ours takes the place of another only for a reason that
// holds for that target: one of the program's own fixed files by its name in
// the folder the program keeps it in, our copy in a folder of ours held
// through its descriptor whose record names it, a download of ours in the
// Downloads folder. A reason that does not hold is refused with an error, and
// the file there stays as it was. (The user's naming is made only by the
// dialogs, whose tests reach it as a user does: tests/files.)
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
#include "platform/UserNamedPath.h"
#include "support/EnvSetting.h"
#include "support/TempDir.h"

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

TEST(ReplaceReason, AFileNamedByPathIsReplacedOnlyForAReasonThatHoldsForIt)
{
    TempDir dir;
    TempDir desktop;
    const EnvSetting desktopHome("XDG_DATA_HOME", desktop.path());
    const std::string data = rt::DataFolder();
    const std::string layouts = data + "/Layouts";
    const std::string downloads = rt::DownloadsFolder();
    const std::string entries = desktop.file("applications");
    for (const std::string& folder : {layouts, downloads, entries})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const ReplaceCase cases[] = {
        {"the settings", data, "Quirelle.ini", rt::ReplaceReason::OwnFixedFile, true},
        {"the bookmarks, in another case", data, "bookmarks.ini", rt::ReplaceReason::OwnFixedFile, true},
        {"a catalogue", data, "GutIndex.txt", rt::ReplaceReason::OwnFixedFile, true},
        {"the e-book the builder makes", data, "NewBook", rt::ReplaceReason::OwnFixedFile, true},
        {"the desktop's entry", entries, "quirelle.desktop", rt::ReplaceReason::OwnFixedFile, true},
        {"a kept layout", layouts, "0123456789abcdef0123456789abcdef.layout", rt::ReplaceReason::OwnFixedFile,
         true},
        {"a kept reading page", layouts, "0123456789abcdef0123456789abcdef01234567.page",
         rt::ReplaceReason::OwnFixedFile, true},
        {"a book's print settings in the data folder", data, "Travels.Vol2.ini", rt::ReplaceReason::OwnFixedFile,
         true},
        {"a download of ours", downloads, "index.htm", rt::ReplaceReason::OwnDownload, true},
        {"the settings' name in a folder of the user's", dir.path(), "Quirelle.ini", rt::ReplaceReason::OwnFixedFile,
         false},
        {"the bookmarks' name in a folder of the user's", dir.path(), "BookMarks.ini",
         rt::ReplaceReason::OwnFixedFile, false},
        {"a catalogue's name in the downloads", downloads, "GutIndex.txt", rt::ReplaceReason::OwnFixedFile, false},
        {"the e-book's name in a folder of the user's", dir.path(), "NewBook", rt::ReplaceReason::OwnFixedFile,
         false},
        {"the desktop entry's name in the data folder", data, "quirelle.desktop", rt::ReplaceReason::OwnFixedFile,
         false},
        {"a layout's name in a folder of the user's", dir.path(), "0123456789abcdef0123456789abcdef.layout",
         rt::ReplaceReason::OwnFixedFile, false},
        {"a user's text as a fixed file", data, "notes.txt", rt::ReplaceReason::OwnFixedFile, false},
        {"a user's file with a record's ending", layouts, "chapter.layout", rt::ReplaceReason::OwnFixedFile,
         false},
        {"a user's settings outside the data folder", dir.path(), "Travels.Vol2.ini",
         rt::ReplaceReason::OwnFixedFile, false},
        {"a fixed name inside a longer one", data, "my-recent.txt", rt::ReplaceReason::OwnFixedFile, false},
        {"a download's reason outside the downloads", dir.path(), "index.htm", rt::ReplaceReason::OwnDownload,
         false},
        {"a download's reason for the settings", data, "Quirelle.ini", rt::ReplaceReason::OwnDownload, false},
        {"our copy named by a path", data, "book.txt", rt::ReplaceReason::OwnCopy, false},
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
    const ReplaceCase cases[] = {
        {"our earlier copy of the member", ours, "book.txt", rt::ReplaceReason::OwnCopy, true},
        {"another file in a folder of ours", ours, "notes.txt", rt::ReplaceReason::OwnCopy, false},
        {"a folder without our record", plain, "book.txt", rt::ReplaceReason::OwnCopy, false},
        {"a folder whose record is not ours", foreign, "book.txt", rt::ReplaceReason::OwnCopy, false},
        {"a fixed file's reason for our copy", ours, "book.txt", rt::ReplaceReason::OwnFixedFile, false},
        {"a download's reason for our copy", ours, "book.txt", rt::ReplaceReason::OwnDownload, false},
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
// which must still lead to the file: a link of a fixed file's name in the
// data folder is written through to the file behind it, wherever that is, and
// stays a link; a user's link to our file is not written through, nor a link
// of a fixed file's name in a folder of the user's.
TEST(ReplaceReason, ThroughALinkTheNameAskedIsTheOneProved)
{
    TempDir mine;
    TempDir dir;
    const std::string data = rt::DataFolder();
    WriteBytes(mine.file("settings.txt"), "the old settings");
    ASSERT_EQ(::symlink(mine.file("settings.txt").c_str(), (data + "/Quirelle.ini").c_str()), 0);
    WriteBytes(data + "/BookMarks.ini", "our bookmarks");
    ASSERT_EQ(::symlink((data + "/BookMarks.ini").c_str(), dir.file("mine.txt").c_str()), 0);
    WriteBytes(mine.file("other.txt"), "the user's file");
    ASSERT_EQ(::symlink(mine.file("other.txt").c_str(), dir.file("PageSet.ini").c_str()), 0);
    const auto write = [](int fd) { return rt::WriteWhole(fd, "the new version"); };

    EXPECT_EQ(rt::ReplaceThroughHeldFile(data + "/Quirelle.ini", write, false, rt::ReplaceReason::OwnFixedFile), 0);
    EXPECT_EQ(ReadBytes(mine.file("settings.txt")), "the new version");
    EXPECT_EQ(QFile::symLinkTarget(QString::fromStdString(data + "/Quirelle.ini")),
              QString::fromStdString(mine.file("settings.txt")));
    EXPECT_EQ(rt::ReplaceThroughHeldFile(dir.file("mine.txt"), write, false, rt::ReplaceReason::OwnFixedFile), EPERM);
    EXPECT_EQ(ReadBytes(data + "/BookMarks.ini"), "our bookmarks");
    EXPECT_EQ(rt::ReplaceThroughHeldFile(dir.file("PageSet.ini"), write, false, rt::ReplaceReason::OwnFixedFile),
              EPERM);
    EXPECT_EQ(ReadBytes(mine.file("other.txt")), "the user's file");
    EXPECT_EQ(AllIn(mine.path()), (QStringList{"other.txt", "settings.txt"}));
    EXPECT_EQ(AllIn(dir.path()), (QStringList{"mine.txt", "PageSet.ini"}));
    QFile::remove(QString::fromStdString(data + "/Quirelle.ini"));
    QFile::remove(QString::fromStdString(data + "/BookMarks.ini"));
}

} // namespace
