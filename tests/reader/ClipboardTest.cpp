/*
 * Tests reader::ClipboardBookFile, which writes the given text to a uniquely named file in a
 * hidden folder of its own under the given folder. Both the file and that folder are removed when
 * the object is destroyed. Further tests cover a folder path that is a plain file and a write
 * refused as over quota, each expected to throw rt::RtError.
 */
#include <sys/stat.h>
#include <sys/syscall.h>

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>

#include "files/cSharedFileSubs.h"
#include "platform/HeldFiles.h"
#include "platform/Removal.h"
#include "platform/RtError.h"
#include "reader/frmMain_entrypoints.h"
#include "support/OtherProcess.h"
#include "support/SystemCallFilter.h"
#include "support/TempDir.h"

namespace {

TEST(ClipboardFile, PrivateUniqueFileHoldingTheTextUnchangedAndErasedAfterwards)
{
    TempDir dir;
    const std::string folder = dir.file("made/on/demand");
    // The text has CRLF, two high bytes and no final line end, so any translation would change the
    // bytes read back.
    const std::string text = "Line one\r\nplain \x93quoted\x94 text, no line end";
    std::string first;
    {
        reader::ClipboardBookFile file(folder, text);
        // A second file in the same folder, here with empty text, must get its own path.
        reader::ClipboardBookFile other(folder, "");
        first = file.path();
        // Expected path: a hidden ".quirelle-tmp-" folder with six letters or digits, holding
        // "temp_", one to five digits and ".html".
        EXPECT_TRUE(QRegularExpression("^.*/made/on/demand/\\.quirelle-tmp-[A-Za-z0-9]{6}/temp_[0-9]{1,5}\\.html$")
                        .match(QString::fromStdString(first))
                        .hasMatch())
            << first;
        EXPECT_NE(other.path(), first);
        EXPECT_EQ(ReadBytes(first), text);
        EXPECT_EQ(ReadBytes(other.path()), "");
        struct stat st {};
        ASSERT_EQ(::stat(first.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // While the object lives, its file is held, so the folder sweep removes nothing and
        // returns 0.
        EXPECT_EQ(rt::RemoveUnheldFolders(folder, {}), 0) << "held while it lives";
    }
    EXPECT_FALSE(cSharedFileSubs::Instance().FileExists(first));
    const QDir made(QString::fromStdString(folder));
    EXPECT_TRUE(made.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "its folder goes with it";
}

TEST(ClipboardFile, AFolderThatCannotHoldItFails)
{
    TempDir dir;
    WriteBytes(dir.file("plain"), "a file, not a folder");
    // A plain file stands where the folder should be made.
    EXPECT_THROW(reader::ClipboardBookFile(dir.file("plain"), "text"), rt::RtError);
}

// A disk over the user's share (the call is refused in another process, as
// such a disk answers it): the file fails as a full disk, and nothing of it
// stays.
TEST(ClipboardFile, ADiskWithoutRoomFailsAsAFullDisk)
{
    if (!WriteRefusalAvailable())
        GTEST_SKIP() << "no refused write here: no filter for this processor, or a sanitizer's runtime";
    TempDir dir;
    const std::string folder = dir.file("clips");
    OtherProcess other([&](OtherProcess&) {
        // In the child process only, each write call fails with EDQUOT; the child reports success
        // only if the constructor throws errDiskFull.
        if (!RefuseSystemCalls({{__NR_write, EDQUOT}}))
            return false;
        try {
            reader::ClipboardBookFile file(folder, "text");
        } catch (const rt::RtError& e) {
            return e.number() == rt::errDiskFull;
        }
        return false;
    });
    EXPECT_TRUE(other.Succeeded()) << "failed as a full disk";
    const QDir clips(QString::fromStdString(folder));
    // After the failed write, neither the file nor its hidden folder remains.
    EXPECT_TRUE(clips.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
