// The book writer: what it writes, where, and how it fails.
#include <gtest/gtest.h>

#include <QDir>

#include <sys/syscall.h>

#include <cerrno>

#include <string>
#include <utility>
#include <vector>

#include "core/cSharedLang.h"
#include "formats/clsBIN.h"
#include "formats/clsMakeBook.h"
#include "formats/modBookMakingSubs.h"
#include "platform/AppPaths.h"
#include "platform/RtError.h"
#include "support/OtherProcess.h"
#include "support/SystemCallFilter.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"

namespace {

std::string Encoded(std::string text)
{
    modBookMakingSubs::SetupWords();
    modBookMakingSubs::FilterTextString(text);
    return text;
}

clsBookDetails Job(const std::string& text, const std::string& writeToFile, const std::string& out = "")
{
    clsBookDetails d;
    d.RawText = text;
    d.WriteToFile = writeToFile;
    d.BookOutputFile = out;
    d.UseBRNMode = true;
    return d;
}

TEST(MakeBook, CompiledTextWhenNotWritingAFile)
{
    TempDir dir;
    clsBookDetails d = Job("A book\xA9 of <B>mine</B>", "False", dir.file("never.brn"));
    clsMakeBook().MakeBookFile(d);
    EXPECT_EQ(d.CompiledText, Encoded("A book(c) of <B>mine</B>"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("never.brn"))));
}

// A book over a file the user named is written by the compiler's window,
// which names it: tests/compiler (CompileRunTest).

TEST(MakeBook, ModeDoesNotChangeTheBytesAndEmptyGivesEmpty)
{
    TempDir dir;
    clsBookDetails brn = Job("Same text, same bytes.", "True", dir.file("a.brn"));
    clsBookDetails bfl = brn;
    bfl.UseBRNMode = false;
    bfl.UseBFLMode = true;
    bfl.BookOutputFile = dir.file("a.bfl");
    clsMakeBook().MakeBookFile(brn);
    clsMakeBook().MakeBookFile(bfl);
    EXPECT_EQ(ReadBytes(dir.file("a.brn")), ReadBytes(dir.file("a.bfl")));

    clsBookDetails empty = Job("", "True", dir.file("e.brn"));
    clsMakeBook().MakeBookFile(empty);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("e.brn"))));
    EXPECT_EQ(ReadBytes(dir.file("e.brn")), "");
    clsBookDetails none = Job("", "False");
    clsMakeBook().MakeBookFile(none);
    EXPECT_EQ(none.CompiledText, "");
}

TEST(MakeBook, ProgressArrivesInFourSteps)
{
    std::vector<std::pair<short, std::string>> events;
    clsMakeBook writer;
    writer.Progress = [&](short current, short max, const std::string& msg) {
        EXPECT_EQ(max, 100);
        events.emplace_back(current, msg);
    };
    clsBookDetails d = Job("x", "false");
    writer.MakeBookFile(d);
    EXPECT_EQ(events, (std::vector<std::pair<short, std::string>>{
                          {0, "Setting up..."}, {40, "Encrypting Book"}, {80, "Saving Book"}, {100, "Done!"}}));
}

TEST(MakeBook, OnlyTheWritersFirstMessageIsTranslatedTheReadersAllAre)
{
    TempDir program;
    QDir().mkpath(QString::fromStdString(program.file("Languages")));
    WriteBytes(program.file("Languages/Test.txt"), "Test\r\nSetting up...||Preparing\r\nEncrypting Book||Coding\r\n"
                                                   "Saving Book||Storing\r\nDone!||Ready\r\nUnpacking||Opening\r\n"
                                                   "Reformatting Text||Shaping\r\nFinishing||Closing\r\n");
    rt::SetProgramFolder(program.path());
    cSharedLang& lang = cSharedLang::Instance();
    lang.ResetForTests();
    lang.LoadAllLanguages();
    lang.LoadLanguage(1);

    std::vector<std::string> written, read;
    clsMakeBook writer;
    writer.Progress = [&](short, short, const std::string& msg) { written.push_back(msg); };
    clsBookDetails d = Job("x", "False");
    writer.MakeBookFile(d);
    clsBIN reader;
    reader.Progress = [&](short, short, const std::string& msg) { read.push_back(msg); };
    reader.BinString = d.CompiledText;
    reader.ConvertLoadedBRN();

    lang.ResetForTests();
    RestoreTestProgramFolder();
    EXPECT_EQ(written, (std::vector<std::string>{"Preparing", "Encrypting Book", "Saving Book", "Done!"}));
    EXPECT_EQ(read, (std::vector<std::string>{"Opening", "Shaping", "Closing"}));
}

TEST(MakeBook, FailuresAreRaisedWithTheirSource)
{
    TempDir dir;
    const std::string out = dir.file("old.brn");
    WriteBytes(out, "old book");
    struct Case {
        std::string writeToFile, output;
        int number;
    } cases[] = {
        {"", out, 13},
        {"perhaps", out, 13},
        {"True", dir.file("no/such/folder/b.brn"), 0},
        {"True", dir.path(), 0}, // a folder cannot become a book
        {"True", out, 58},       // a file there that the user did not name stays
    };
    for (const Case& c : cases) {
        clsBookDetails d = Job("text", c.writeToFile, c.output);
        try {
            clsMakeBook().MakeBookFile(d);
            ADD_FAILURE() << "no failure for " << c.writeToFile << " " << c.output;
        } catch (const MakeBookError& e) {
            EXPECT_EQ(e.source(), "MakeBookFile");
            if (c.number) {
                EXPECT_EQ(e.number(), c.number);
            }
        }
    }
    EXPECT_EQ(ReadBytes(out), "old book");
}

// A disk that finds out only as the book is flushed that it has no room (the
// call is refused in another process, as such a disk answers it): a book
// under a new name fails as a full disk, and the folder holds nothing new.
// (Over a file the user named, the book goes through the whole-file
// replacement, whose full disk the text file tests hold.)
TEST(MakeBook, ADiskWithoutRoomIsAFullDisk)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    TempDir dir;
    const std::string out = dir.file("b.brn");
    OtherProcess other([&](OtherProcess&) {
        if (!RefuseSystemCalls({{__NR_fdatasync, ENOSPC}}))
            return false;
        try {
            clsBookDetails d = Job("text", "True", out);
            clsMakeBook().MakeBookFile(d);
        } catch (const MakeBookError& e) {
            return e.number() == rt::errDiskFull;
        }
        return false;
    });
    EXPECT_TRUE(other.Succeeded()) << "raised as a full disk";
    EXPECT_EQ(FilesIn(dir.path()), QStringList {});
}

} // namespace
