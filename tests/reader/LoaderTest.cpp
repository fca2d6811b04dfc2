#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <QDir>
#include <QFuture>
#include <QTreeWidget>

#include "FakeReaderWindow.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "engine/ReaderOptions.h"
#include "view/frmZipContents.h"
#include "platform/AppPaths.h"
#include "platform/HeldFiles.h"
#include "platform/Cp1252.h"
#include "platform/FileReadAhead.h"
#include "platform/FileSystem.h"
#include "platform/FileTable.h"
#include "platform/Processors.h"
#include "reader/BookLoader.h"
#include "reader/CommandLine.h"
#include "reader/ReaderSettings.h"
#include "reader/clsRecentFiles.h"
#include "reader/mSharedBookmarks.h"
#include "support/BookLimits.h"
#include "support/Fixtures.h"
#include "support/HeldRead.h"
#include "support/FakeClock.h"
#include "support/Lists.h"
#include "support/LogText.h"
#include "support/PdbTestWriter.h"
#include "support/RarWriter.h"
#include "support/RefusedCallsRun.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

using reader::BookFormat;

namespace {

// Messages acknowledged as the user does, each noting what watch answered as it showed.
class WatchedMessages : public ScriptedInteraction {
public:
    explicit WatchedMessages(std::function<bool()> watch) : watch_(std::move(watch)) { AcknowledgeMessages(true); }
    int MsgBox(const std::string& prompt, int style, const std::string& title) override
    {
        cancelledAtEach.push_back(watch_());
        return ScriptedInteraction::MsgBox(prompt, style, title);
    }
    std::vector<bool> cancelledAtEach;

private:
    std::function<bool()> watch_;
};

// A Palm database's type as the reader's message shows it.
std::string PrintableType(std::string id)
{
    for (char& c : id) {
        if (c < ' ' || c > '~')
            c = '?';
    }
    return id;
}

class Loader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text library is found beside the built programs.
        rt::SetProgramFolder(QUIRELLE_BIN_DIR);
        user.AcknowledgeMessages(true);
        ResetReaderOptions();
        Options().TempFolder = temp.path();
        reader::SetProgramCommandLine("");
        cSharedLogging::Instance().LogEvent("test start", true);
        QFile::remove(QString::fromStdString(rt::DataFolder() + "/recent.txt"));
    }
    void TearDown() override { ResetReaderOptions(); }

    std::string Book(const std::string& name, const std::string& text)
    {
        WriteBytes(dir.file(name), text);
        return dir.file(name);
    }
    void Load(const std::string& path, reader::BookRead readAhead = {})
    {
        window.currentFile = path;
        reader::LoadFile(state, window, path, std::move(readAhead));
    }

    ScriptedInteraction user;
    TempDir dir;
    TempDir temp;
    reader::ReaderState state;
    FakeReaderWindow window;
};

} // namespace

// The book formats are chosen by the loader table (tests/formats/BookLoadersTest.cpp);
// the archives are the reader's own step before it.
TEST(LoaderDispatch, ArchiveExtensions)
{
    EXPECT_EQ(reader::ArchiveKind("/b/book.QRZIP"), "zip");
    EXPECT_EQ(reader::ArchiveKind("/b/book.zip"), "zip");
    EXPECT_EQ(reader::ArchiveKind("/b/book.rar"), "rar");
    EXPECT_EQ(reader::ArchiveKind("/b/book.QrRar"), "rar");
    EXPECT_EQ(reader::ArchiveKind("/b/book.txt"), "");
    EXPECT_EQ(reader::ArchiveKind("/b/zip"), "");
}

TEST_F(Loader, PlainTextBookIsConvertedCountedRecordedAndPaginated)
{
    const std::string path = Book("Emma.txt", "Emma Woodhouse, handsome, clever, and rich.\r\n");
    Load(path);
    EXPECT_EQ(state.Format, BookFormat::Text);
    EXPECT_NE(window.bookText.find("Emma Woodhouse"), std::string::npos);
    EXPECT_EQ(window.caption, "Emma.txt (6 words)");
    EXPECT_EQ(window.aboutTip, "Words in file: 6");
    EXPECT_TRUE(window.bookLoaded);
    EXPECT_TRUE(window.bookCommands);
    EXPECT_FALSE(window.languageListShown);
    EXPECT_FALSE(window.busyAtReindex) << "the busy flag is down before pagination starts";
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(window.lamp, "red") << "the fake pagination leaves the lamp where the loader put it";
    EXPECT_TRUE(window.coverPresent) << "two-page mode keeps an empty cover page";
    const std::vector<std::string> tail(window.calls.end() - 2, window.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ReadBookmark", "ReindexFile(True)"}));
    clsRecentFiles recent;
    recent.LoadRecentFilelist();
    ASSERT_EQ(recent.RecentFiles().Count(), 1);
    EXPECT_EQ(recent.RecentFiles().Item(1L), path);
}

// Each book opened becomes the list's newest entry: the second and the third
// join the first, and one opened again moves to the end.
TEST_F(Loader, EachBookOpenedJoinsTheRecentList)
{
    std::vector<std::string> listed;
    auto open = [&](const std::string& path) {
        Load(path);
        std::erase(listed, path);
        listed.push_back(path);
        clsRecentFiles recent;
        recent.LoadRecentFilelist();
        EXPECT_EQ(Items(recent.RecentFiles()), listed) << path;
    };
    for (const char* name : {"Emma.txt", "Persuasion.txt", "Sanditon.txt"})
        open(Book(name, "A few words of the book.\r\n"));
    open(dir.file("Emma.txt"));
}

// The recent list is rewritten (and waited for on the disk) once the book is
// laid out, and also when the load fails after the book was found.
TEST_F(Loader, TheBookJoinsTheRecentListAfterItsPagesEvenWhenTheLoadFails)
{
    const std::string path = Book("Emma.txt", "Emma Woodhouse, handsome, clever, and rich.\r\n");
    auto listed = [&] {
        clsRecentFiles recent;
        recent.LoadRecentFilelist();
        return recent.RecentFiles().Count() == 1 && recent.RecentFiles().Item(1L) == path;
    };
    bool listedAtLayout = true;
    window.onReindex = [&] { listedAtLayout = listed(); };
    Load(path);
    EXPECT_FALSE(listedAtLayout);
    EXPECT_TRUE(listed());

    QFile::remove(QString::fromStdString(rt::DataFolder() + "/recent.txt"));
    window.onReindex = [] { rt::Raise(rt::errOutOfMemory); };
    EXPECT_ANY_THROW(Load(path));
    EXPECT_TRUE(listed());
}

// The bytes of a large book the command line names are read while the
// program starts, whatever its format; archives, small books, books their
// loader refuses from their head and command lines the reader refuses are
// left to their loads. The start's load takes
// them and shows the same book a load without them gives.
TEST_F(Loader, TheCommandLineBookIsReadAheadWhenItIsLarge)
{
    if (rt::UsableProcessors() < 2)
        GTEST_SKIP() << "nothing is read ahead on one processor";
    std::string text;
    while (text.size() < reader::kLeastBookReadAhead)
        text += "Emma Woodhouse, handsome, clever, and rich.\r\n";
    const struct {
        std::string path;
        bool readAhead;
    } cases[] = {
        {Book("Emma.txt", text), true},
        {Book("Emma.TEXT", text), true},
        {Book("Emma.htm", "<p>" + text), true},
        {Book("Emma.zip", text), false},
        // A Palm database of a type not known: refused from its head.
        {Book("Emma.pdb", text), false},
        {Book("Emma.exe", text), false},
        {Book("Small.txt", text.substr(0, reader::kLeastBookReadAhead - 1)), false},
    };
    for (const auto& c : cases) {
        rt::FileReadAhead read = std::move(reader::ReadStartBookAhead("\"" + c.path + "\"").Bytes);
        EXPECT_EQ(read.Take(c.path, 0).has_value(), c.readAhead) << c.path;
    }

    const std::string path = cases[0].path;
    Load(path);
    const std::string loaded = window.bookText;
    // Every way out of the load but its loader's take cancels the read.
    rt::FileReadAhead read = std::move(reader::ReadStartBookAhead(path).Bytes);
    QFuture<void> reading = read.Future();
    reading.waitForFinished();
    Load(path, std::move(read));
    EXPECT_EQ(window.bookText, loaded);
    EXPECT_FALSE(reading.isCanceled()) << "the load took the bytes read ahead";
}

// A file's bytes are checked against its format once a load, a piece at a
// time: neither the start's read ahead nor the load's own reads the file
// again to check it. Blanks named .rtf are refused; an RTF document behind
// its blanks opens.
TEST_F(Loader, TheFormatCheckReadsTheFileOncePerLoad)
{
    constexpr size_t blanks = 2 * reader::kLeastBookReadAhead; // read ahead when it fits
    constexpr int pieces = blanks / bookloaders::kContentPiece + 1;
    int read = 0;
    bookloaders::WatchContentPieces([&](const std::string&) { ++read; });
    const struct {
        const char* what;
        std::string path;
        bool fromStart;
        bool opens;
    } cases[] = {
        {"refused", Book("Blank.rtf", std::string(blanks, ' ') + "Words."), false, false},
        {"refused, named at the start", dir.file("Blank.rtf"), true, false},
        {"opened", Book("Spaced.rtf", std::string(blanks, ' ') + "{\\rtf1 Words.\\par}"), false, true},
        {"opened, named at the start", dir.file("Spaced.rtf"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInteraction answers;
        answers.AcknowledgeMessages(true);
        window.bookLoaded = false;
        window.bookText.clear();
        read = 0;
        Load(c.path, c.fromStart ? reader::ReadStartBookAhead("\"" + c.path + "\"") : reader::BookRead());
        EXPECT_EQ(read, pieces);
        EXPECT_EQ(answers.Asked(QuestionKind::MsgBox).size(), c.opens ? 0u : 1u);
        EXPECT_EQ(window.bookLoaded, c.opens);
        EXPECT_EQ(window.bookText.find("Words.") != std::string::npos, c.opens);
    }
    bookloaders::WatchContentPieces({});
}

// A read ahead handed to a load is the load's: each way out of the load
// before its loader takes the bytes (a file refused at its signature or by
// its loader from its head, a file that is not there, an archive that stops
// the load, a failure) cancels it, and a message the load shows is shown
// after the cancel. The read ends at its next piece instead of reading the
// book to its end; the load never waits for it.
TEST_F(Loader, EachWayOutOfTheLoadCancelsItsReadAhead)
{
    if (rt::UsableProcessors() < 2)
        GTEST_SKIP() << "nothing is read ahead on one processor";
    const std::string big(8 * 1024 * 1024 + 1, 'x');
    struct Case {
        const char* what;
        std::string path;
        std::string message;   // "" for none
        bool fails = false;
        std::function<void()> beforeLoad = [] {};
    } cases[] = {
        {"refused at its signature", Book("Noise.rtf", big), "Noise.rtf could not be read as an RTF document."},
        {"refused from its head", Book("Noise.pdb", big), "Sorry, I don't recognise PDB format xxxxxxxx"},
        {"not there", Book("Gone.txt", big), "This file cannot be found:\r\n" + dir.file("Gone.txt"), false,
         [&] { QFile::remove(QString::fromStdString(dir.file("Gone.txt"))); }},
        {"an archive that stops the load", Book("Noise.zip", big), "Noise.zip could not be read as a zip archive."},
        {"a failure", Book("Covered.txt", big), "", true,
         [&] { WriteBytes(dir.file("Covered.jpg"), "not a picture"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldRead held(c.path);
        c.beforeLoad();
        WatchedMessages messages([&] { return held.future.isCanceled(); });
        if (c.fails)
            EXPECT_THROW(Load(c.path, std::move(held.read)), rt::RtError);
        else
            Load(c.path, std::move(held.read));
        EXPECT_TRUE(held.future.isCanceled());
        EXPECT_EQ(held.Finish(), 2) << "the read stopped at its next piece";
        EXPECT_EQ(messages.MessagesSince(0), c.message.empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.message});
        EXPECT_EQ(messages.cancelledAtEach, std::vector<bool>(c.message.empty() ? 0 : 1, true));
    }
}

TEST_F(Loader, TextThatHoldsHtmlTakesTheHtmlCodePath)
{
    Load(Book("notes.txt", "<html><body><p>Fish &#38; chips</p></body></html>"));
    EXPECT_EQ(state.Format, BookFormat::HTML);
    EXPECT_NE(window.bookText.find("Fish & chips"), std::string::npos);
    EXPECT_EQ(window.bookText.find("<p>"), std::string::npos);
}

// Ten lines of blanks before a bold heading start a new chapter page; a
// Project Gutenberg text (any letter case) keeps its layout as it is.
TEST_F(Loader, ChapterBreaksExceptInProjectGutenbergTexts)
{
    std::string novel = "It was the end.\r\n";
    for (int i = 0; i < 10; ++i)
        novel += " \r\n";
    novel += "\x80" "CHAPTER II\x81\r\nText.\r\n";
    struct Case {
        std::string text;
        bool breaks;
    } cases[] = {
        {novel, true},
        {novel + "The PROJECT GUTENBERG eBook.\r\n", false},
        {"Produced by Project Gutenberg volunteers.\r\n" + novel, false},
    };
    for (const Case& c : cases) {
        Load(Book("novel.txt", c.text));
        EXPECT_EQ(window.bookText.find('\x86') != std::string::npos, c.breaks) << c.text;
    }
}

// A plain-text book saved as UTF-8 reads as the same letters.
TEST_F(Loader, Utf8PlainTextBecomesCodePageText)
{
    Load(Book("cafe.txt", "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x94 na\xC3\xAFve.\r\n"));
    EXPECT_NE(window.bookText.find("Caf\xE9 cr\xE8me"), std::string::npos) << window.bookText;
    EXPECT_EQ(window.bookText.find('\xC3'), std::string::npos) << window.bookText;
}

TEST_F(Loader, EmptyFileGivesAnEmptyBook)
{
    Load(Book("empty.txt", ""));
    EXPECT_EQ(window.caption, "empty.txt (0 words)");
    EXPECT_TRUE(window.bookLoaded);
}

// A book that is not there (here the open book, reloaded after it was moved
// away; an archive alike) is said by its path, closes the book that was open
// and is forgotten as the current file.
TEST_F(Loader, MissingFileIsSaidAndForgotten)
{
    for (const std::string name : {"gone.txt", "gone.zip"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        window.bookText = "previous book";
        window.bookLoaded = true;
        window.pages = 12;
        window.caption = "previous.txt (2 words)";
        window.calls.clear();
        const size_t asked = user.Asked(QuestionKind::MsgBox).size();
        Load(path);
        EXPECT_EQ(window.bookText, "");
        EXPECT_FALSE(window.bookLoaded);
        EXPECT_EQ(window.pages, 0);
        EXPECT_EQ(window.caption, "Quirelle");
        EXPECT_EQ(window.currentFile, "") << "not reopened by a reload or the next start";
        EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "ShowWelcomePage"), window.calls.end());
        EXPECT_FALSE(window.busy);
        EXPECT_EQ(window.lamp, "grey");
        const auto messages = user.Asked(QuestionKind::MsgBox);
        ASSERT_EQ(messages.size(), asked + 1);
        EXPECT_EQ(messages.back().text, "This file cannot be found:\r\n" + path);
        const std::string log = LogText();
        EXPECT_NE(log.find("Cannot find " + path), std::string::npos);
    }
    const std::string log = LogText();
    const size_t testing = log.find("Testing for " + dir.file("gone.txt"));
    ASSERT_NE(testing, std::string::npos);
    EXPECT_NE(log.find("Cannot find " + dir.file("gone.txt"), testing), std::string::npos);
}

// The cover is named after the book's file name; a dot in a folder's name is
// no extension, so a picture beside the folder is not the book's.
TEST_F(Loader, CoverPictureIsNamedAfterTheFileName)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file("my.books"))));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("my.jpg"))));
    struct Case {
        const char* book;
        const char* picture; // "" = none beside the book
    };
    const Case cases[] = {
        {"my.books/story", ""},
        {"my.books/story", "my.books/story.jpg"},
        {"my.books/Novel.txt", "my.books/Novel.jpg"},
        {"my.books/Novel.txt", ""},
        {"my.books/archive.notes.txt", "my.books/archive.notes.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.book) + " beside " + (*c.picture ? c.picture : "no picture"));
        Book(c.book, "Some words of the book.");
        if (*c.picture) {
            ASSERT_TRUE(picture.save(QString::fromStdString(dir.file(c.picture)), "JPG"));
        }
        window.cover = QImage();
        Load(dir.file(c.book));
        EXPECT_TRUE(window.bookLoaded);
        EXPECT_EQ(window.cover.isNull(), *c.picture == 0) << "the picture beside the folder is not the cover";
        if (*c.picture) QFile::remove(QString::fromStdString(dir.file(c.picture)));
    }
}

TEST_F(Loader, CoverPictureBesideTheBook)
{
    const std::string path = Book("Novel.txt", "text");
    QImage cover(40, 60, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(QString::fromStdString(dir.file("Novel.jpg"))));
    Load(path);
    EXPECT_TRUE(window.coverPresent);
    EXPECT_EQ(window.cover.size(), QSize(40, 60));

    window.book.SetSinglePage(true);
    QFile::remove(QString::fromStdString(dir.file("Novel.jpg")));
    Load(path);
    EXPECT_FALSE(window.coverPresent) << "single-page mode has no empty cover page";

    WriteBytes(dir.file("Novel.jpg"), "not a picture");
    EXPECT_THROW(Load(path), rt::RtError);
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(window.lamp, "grey");
}

// The kept reading page is asked for before anything is read, only for the
// open book itself and not for an archive; a load that then stops puts the
// welcome page in its place.
TEST_F(Loader, KeptReadingPageComesFirstAndGoesWhenTheLoadStops)
{
    auto count = [&](const std::string& call) { return std::count(window.calls.begin(), window.calls.end(), call); };
    const std::string path = Book("Novel.txt", "text");
    window.keptPage = true;
    Load(path);
    EXPECT_EQ(count("ShowKeptPage(cover)"), 1) << "two-page mode keeps an empty cover page";
    EXPECT_EQ(count("ShowWelcomePage"), 0);
    EXPECT_LT(std::find(window.calls.begin(), window.calls.end(), "ShowKeptPage(cover)") - window.calls.begin(),
              std::find(window.calls.begin(), window.calls.end(), "ReindexFile(True)") - window.calls.begin());

    window.calls.clear();
    window.book.SetSinglePage(true);
    WriteBytes(dir.file("Novel.jpg"), "not a picture");
    EXPECT_THROW(Load(path), rt::RtError);
    EXPECT_EQ(count("ShowKeptPage(cover)"), 1) << "a picture beside the book is its cover";
    EXPECT_EQ(count("BookShownAgain"), 1) << "the book that stays open is shown again";
    EXPECT_EQ(count("ShowWelcomePage"), 0);
    window.bookLoaded = false;
    window.calls.clear();
    EXPECT_THROW(Load(path), rt::RtError);
    EXPECT_EQ(count("ShowWelcomePage"), 1) << "with no book open, the welcome page";

    window.calls.clear();
    QFile::remove(QString::fromStdString(dir.file("Novel.jpg")));
    window.currentFile = dir.file("Other.txt");
    reader::LoadFile(state, window, path);
    WriteBytes(dir.file("Book.zip"), "");
    Load(dir.file("Book.zip"));
    EXPECT_EQ(count("ShowKeptPage") + count("ShowKeptPage(cover)"), 0);
}

TEST_F(Loader, EveryEntryPointIsRefusedWhileBusyOrPaginating)
{
    const std::string path = Book("Emma.txt", "text");
    window.busy = true;
    Load(path);
    EXPECT_FALSE(window.bookLoaded);
    window.busy = false;
    window.reindexing = true;
    Load(path);
    EXPECT_FALSE(window.bookLoaded);
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(Loader, ArchiveCodePaths)
{
    // The newest path the recent list took: a member under its own name in a
    // folder of ours directly in the temporary folder.
    const auto extractedMember = [&] {
        clsRecentFiles recent;
        recent.LoadRecentFilelist();
        const std::string path = recent.RecentFiles().Item(recent.RecentFiles().Count());
        const std::string folder = path.substr(0, path.rfind('/'));
        EXPECT_EQ(folder.substr(0, folder.rfind('/')), temp.path()) << path;
        EXPECT_TRUE(rt::IsQuirelleTemporary(folder.substr(folder.rfind('/') + 1))) << path;
        return path.substr(path.rfind('/') + 1);
    };

    // Empty archive: a message, nothing loaded.
    const std::string empty = dir.file("empty.zip");
    MakeZip(empty, {});
    user.AnswerMsgBox(rt::vbOK);
    Load(empty);
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text, "Selected archive is empty");
    EXPECT_FALSE(window.bookLoaded);
    EXPECT_EQ(window.lamp, "grey");

    // One book member: opened at once, recorded by its extracted path; CurrentFile stays the archive.
    const std::string one = dir.file("one.QRZIP");
    MakeZip(one, {{"Book.txt", "A single book."}});
    Load(one);
    EXPECT_TRUE(user.Asked(QuestionKind::Modal).empty());
    EXPECT_NE(window.bookText.find("A single book."), std::string::npos);
    EXPECT_EQ(window.currentFile, one);
    EXPECT_EQ(extractedMember(), "Book.txt");

    // One member that is no book: the picker only informs.
    window.bookLoaded = false;
    const std::string picture = dir.file("cover.zip");
    MakeZip(picture, {{"cover.jpg", "jpeg"}});
    user.AnswerModal([](QDialog& d) { static_cast<frmZipContents&>(d).cmdOK_Click(); });
    Load(picture);
    EXPECT_FALSE(window.bookLoaded);

    // Several members: a grey pick and a Cancel stop the load; a book inside a folder opens by its name.
    const std::string several = dir.file("three.zip");
    MakeZip(several, {{"notes/readme.doc", "doc"}, {"text/Chapter1.txt", "Chapter one."}, {"cover.jpg", "jpg"}});
    auto pick = [](int row) {
        return [row](QDialog& d) {
            auto& picker = static_cast<frmZipContents&>(d);
            picker.ListView1_ItemClick(picker.ListView1->topLevelItem(row));
            picker.cmdOK_Click();
        };
    };
    user.AnswerModal(pick(0));
    Load(several);
    EXPECT_FALSE(window.bookLoaded);
    user.AnswerModal([](QDialog& d) { static_cast<frmZipContents&>(d).cmdCancel_Click(); });
    Load(several);
    EXPECT_FALSE(window.bookLoaded);
    user.AnswerModal(pick(1));
    Load(several);
    EXPECT_TRUE(window.bookLoaded);
    EXPECT_NE(window.bookText.find("Chapter one."), std::string::npos);
    EXPECT_EQ(extractedMember(), "Chapter1.txt");
    // OK without a click takes the first member, the one the list shows chosen.
    const std::string two = dir.file("two.zip");
    MakeZip(two, {{"First.txt", "The first book."}, {"Second.txt", "The second book."}});
    user.AnswerModal([](QDialog& d) { static_cast<frmZipContents&>(d).cmdOK_Click(); });
    Load(two);
    EXPECT_NE(window.bookText.find("The first book."), std::string::npos);
    EXPECT_EQ(user.PendingAnswers(), 0u);
}

namespace {

// The newest row of History.
std::string NewestInHistory()
{
    clsRecentFiles recent;
    recent.LoadRecentFilelist();
    return recent.RecentFiles().Count() > 0 ? recent.RecentFiles().Item(recent.RecentFiles().Count()) : "";
}

// An archive of one member, written in one of the ways archivers store its
// name: zip with the name's code-page bytes and no UTF-8 flag (as Windows
// tools write it), UTF-8 with the flag, UTF-8 without it; rar with a UTF-8
// name, RAR's own Unicode form, or code-page bytes.
struct NameForm {
    const char* what;
    const char* extension;
    std::optional<ZipNames> zip;
    RarNames rar = RarNames::Unicode;
};
constexpr NameForm kNameForms[] = {
    {"zip, code-page bytes", "zip", ZipNames::Bytes},
    {"zip, UTF-8 flagged", "zip", ZipNames::Utf8Flagged},
    {"zip, UTF-8 unflagged", "zip", ZipNames::Utf8Unflagged},
    {"rar, UTF-8", "rar", std::nullopt, RarNames::Unicode},
    {"rar, RAR's Unicode form", "rar", std::nullopt, RarNames::Encoded},
    {"rar, code-page bytes", "rar", std::nullopt, RarNames::Bytes},
};

// name: code-page text.
void WriteOneMember(const NameForm& form, const std::string& archive, const std::string& name, const std::string& text)
{
    const bool bytes = form.zip ? *form.zip == ZipNames::Bytes : form.rar == RarNames::Bytes;
    const std::string stored = bytes ? name : cp1252::ToUtf8(name);
    if (form.zip)
        MakeZip(archive, {{stored, text}}, {.stored = true, .names = *form.zip});
    else
        MakeRar(archive, {{stored, text}}, form.rar);
}

// The folder of ours in folder that a member is being written into, if any.
std::optional<QFileInfo> FolderBeingWritten(const std::string& folder)
{
    const QDir folders(QString::fromStdString(folder));
    for (const QFileInfo& info : folders.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (info.isSymLink() || !rt::IsQuirelleTemporary(info.fileName().toStdString())) continue;
        const QStringList inside = QDir(info.filePath()).entryList(QDir::Files | QDir::Hidden);
        if (std::any_of(inside.begin(), inside.end(),
                        [](const QString& name) { return rt::IsQuirelleTemporary(name.toStdString()); }))
            return info;
    }
    return std::nullopt;
}

} // namespace

// The reader's zip and rar steps write an archive's member into the folder of
// ours that it holds and open it through that folder. Opened again, the member
// replaces our copy there (which only that held folder allows); a folder
// swapped for a link while the member is written leaves the link's folder as
// it was, and the book opened is the one written.
TEST_F(Loader, AMemberIsWrittenAndOpenedThroughTheFolderTheReaderHolds)
{
    // The rar step reads what the archive library reads: a zip under a rar name is one.
    for (const std::string kind : {"zip", "rar"}) {
        SCOPED_TRACE(kind);
        const std::string archive = dir.file("novel." + kind);
        MakeZip(archive, {{"Book.txt", "The first edition."}});
        Load(archive);
        ASSERT_TRUE(window.bookLoaded);
        EXPECT_NE(window.bookText.find("The first edition."), std::string::npos);
        MakeZip(archive, {{"Book.txt", "The second edition."}});
        Load(archive);
        EXPECT_NE(window.bookText.find("The second edition."), std::string::npos);
        EXPECT_EQ(window.bookText.find("The first edition."), std::string::npos);

        // Large enough that the window's messages run while it is written.
        std::string third;
        while (third.size() < 3 * rt::archive::kBytesBetweenAsks)
            third += "The third edition, line " + std::to_string(third.size()) + ".\r\n";
        MakeZip(archive, {{"Book.txt", third}}, {.password = "", .stored = true});
        TempDir decoy;
        WriteBytes(decoy.file("Book.txt"), "Not the book.");
        const std::string moved = temp.file("moved-" + kind);
        bool swappedWhileWritten = false;
        window.onPump = [&] {
            if (swappedWhileWritten) return;
            const std::optional<QFileInfo> writing = FolderBeingWritten(temp.path());
            if (!writing) return;
            const std::string folder = writing->filePath().toStdString();
            ASSERT_TRUE(QDir().rename(writing->filePath(), QString::fromStdString(moved)));
            ASSERT_EQ(::symlink(decoy.path().c_str(), folder.c_str()), 0);
            swappedWhileWritten = true;
        };
        Load(archive);
        window.onPump = nullptr;
        ASSERT_TRUE(swappedWhileWritten);
        EXPECT_EQ(ReadBytes(decoy.file("Book.txt")), "Not the book.");
        EXPECT_EQ(QDir(QString::fromStdString(decoy.path())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"Book.txt"})
            << "nothing is written through the link";
        EXPECT_EQ(ReadBytes(moved + "/Book.txt"), third);
        EXPECT_TRUE(window.bookLoaded);
        EXPECT_NE(window.bookText.find("The third edition, line 0."), std::string::npos);
        EXPECT_EQ(window.bookText.find("Not the book."), std::string::npos);
    }
}


// A member whose name holds letters beyond ASCII, however its archive stores
// the name, is written under that name and read through the folder the
// reader holds; History names it, and its row opens it again through that
// folder, held first. When the folder was swapped for a link while the
// member was written, the member opened is the one written, and the History
// row opens nothing: never the file behind the link.
TEST_F(Loader, AMemberNamedBeyondAsciiOpensThroughTheHeldFolderInEveryNameForm)
{
    // Letters of the code page's upper half, the euro and a dash among them.
    for (const std::string name : {std::string("caf\xE9.txt"), std::string("\x80 \x96 \x8C\x9Fuvre \xAB\xE9t\xE9\xBB.txt")}) {
        for (const NameForm& form : kNameForms) {
            SCOPED_TRACE(std::string(form.what) + ": " + cp1252::ToUtf8(name));
            const std::string archive = dir.file(std::string("novel.") + form.extension);
            WriteOneMember(form, archive, name, "The member's own text.");
            const size_t told = user.Asked().size();
            Load(archive);
            ASSERT_TRUE(window.bookLoaded);
            EXPECT_NE(window.bookText.find("The member's own text."), std::string::npos);
            const std::string row = NewestInHistory();
            EXPECT_EQ(row.substr(row.rfind('/') + 1), name);
            EXPECT_EQ(ReadBytes(cp1252::ToUtf8(row)), "The member's own text.") << "written under its own name";

            window.bookText.clear();
            window.bookLoaded = false;
            Load(row);
            EXPECT_TRUE(window.bookLoaded) << "History opens it again";
            EXPECT_NE(window.bookText.find("The member's own text."), std::string::npos);
            EXPECT_EQ(user.MessagesSince(told), std::vector<std::string>{});

            // Large enough that the window's messages run while it is written.
            std::string large;
            while (large.size() < 3 * rt::archive::kBytesBetweenAsks)
                large += "The written edition, line " + std::to_string(large.size()) + ".\r\n";
            WriteOneMember(form, archive, name, large);
            TempDir decoy;
            WriteBytes(decoy.file(cp1252::ToUtf8(name)), "Not the book.");
            const std::string moved = temp.file("moved");
            QDir(QString::fromStdString(moved)).removeRecursively();
            bool swapped = false;
            window.onPump = [&] {
                if (swapped) return;
                const std::optional<QFileInfo> writing = FolderBeingWritten(temp.path());
                if (!writing) return;
                ASSERT_TRUE(QDir().rename(writing->filePath(), QString::fromStdString(moved)));
                ASSERT_EQ(::symlink(decoy.path().c_str(), writing->filePath().toStdString().c_str()), 0);
                swapped = true;
            };
            Load(archive);
            window.onPump = nullptr;
            ASSERT_TRUE(swapped);
            EXPECT_TRUE(window.bookLoaded);
            EXPECT_NE(window.bookText.find("The written edition, line 0."), std::string::npos);
            EXPECT_EQ(window.bookText.find("Not the book."), std::string::npos);
            const std::string swappedRow = NewestInHistory();
            Load(swappedRow);
            EXPECT_EQ(window.bookText.find("Not the book."), std::string::npos) << "nothing is read through the link";
            EXPECT_FALSE(window.bookLoaded);
            const std::vector<std::string> told2 = user.MessagesSince(told);
            ASSERT_EQ(told2.size(), 1u);
            EXPECT_EQ(told2[0], "This file cannot be found:\r\n" + name);
            ::unlink(swappedRow.substr(0, swappedRow.rfind('/')).c_str());
            QDir(QString::fromStdString(moved)).removeRecursively();
        }
    }
}

// A member's copy that cannot be read is named by its own name and its
// archive, never by the path of its folder in the temporary folder: one gone
// from the folder that History names, and one that could not be written.
TEST_F(Loader, AMemberThatCannotBeReadIsNamedByItsArchive)
{
    const std::string name = "caf\xE9.txt";
    const std::string archive = dir.file("novel.zip");
    MakeZip(archive, {{cp1252::ToUtf8(name), "The member's own text."}});
    Load(archive);
    ASSERT_TRUE(window.bookLoaded);
    const std::string row = NewestInHistory();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(cp1252::ToUtf8(row))));
    size_t told = user.Asked().size();
    Load(row);
    EXPECT_FALSE(window.bookLoaded);
    EXPECT_EQ(user.MessagesSince(told), std::vector<std::string>{"This file cannot be found:\r\n" + name + " in " + archive});

    // A name the member cannot take in its folder: a folder holds it.
    std::string large;
    while (large.size() < 3 * rt::archive::kBytesBetweenAsks) large += "A line of the book.\r\n";
    MakeZip(archive, {{cp1252::ToUtf8(name), large}}, {.stored = true});
    window.onPump = [&] {
        if (const std::optional<QFileInfo> writing = FolderBeingWritten(temp.path()))
            QDir(writing->filePath()).mkdir(QString::fromStdString(cp1252::ToUtf8(name)));
    };
    told = user.Asked().size();
    Load(archive);
    window.onPump = nullptr;
    EXPECT_FALSE(window.bookLoaded);
    EXPECT_EQ(user.MessagesSince(told),
              std::vector<std::string>{name + " in " + archive + " was not opened: it could not be written to " +
                                       temp.path() + "."});
}

// A member whose data is damaged (its stored bytes no longer match the
// archive's check) is named with its archive. (The rar reader checks no
// stored member's bytes; the message is the one step both kinds share.)
TEST_F(Loader, ADamagedMemberIsNamedWithItsArchive)
{
    const std::string name = "caf\xE9.txt";
    const std::string text = "The member's own text, long enough to be found in the archive.";
    {
        const std::string archive = dir.file("novel.zip");
        MakeZip(archive, {{cp1252::ToUtf8(name), text}}, {.stored = true});
        std::string bytes = ReadBytes(archive);
        const size_t at = bytes.find(text);
        ASSERT_NE(at, std::string::npos);
        bytes[at + 4] = 'X';
        WriteBytes(archive, bytes);
        window.bookLoaded = false;
        const size_t told = user.Asked().size();
        Load(archive);
        EXPECT_FALSE(window.bookLoaded);
        EXPECT_EQ(user.MessagesSince(told),
                  std::vector<std::string>{name + " in " + archive + " was not opened: the archive is damaged."});
    }
}

// Every member an archive lists opens as itself, whatever its name: names of
// 38 and of 300 letters the code page lacks, and a Cyrillic name beside an
// ASCII one that holds the text of its spelling ("{U+043A}..."), whose rows
// the member list tells apart. The title bar shows the member's name as
// spelt; the copy of ours in the temporary folder takes a name the file
// system takes. Zip and rar.
TEST_F(Loader, EveryMemberOpensAsItselfWhateverItsName)
{
    std::string longest;
    for (int i = 0; i < 60; ++i) longest += "книга";
    const std::string spelling = "{U+043A}{U+043D}{U+0438}{U+0433}{U+0430}.txt";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> members; // UTF-8, as stored
    } cases[] = {
        {"38 Cyrillic letters", {{"Преступлениеинаказание_Достоевскийроман.txt", "Raskolnikov walked out."}}},
        {"300 Cyrillic letters", {{longest + ".txt", "A very long name."}}},
        {"a Cyrillic name and the ASCII text of its spelling",
         {{"книга.txt", "The Cyrillic book."}, {spelling, "The book named so."}}},
    };
    for (const char* extension : {"zip", "rar"})
        for (const Case& c : cases) {
            const std::string archive = dir.file(std::string("names.") + extension);
            MakeArchive(archive, c.members);
            std::vector<QString> rows;
            for (size_t row = 0; row < c.members.size(); ++row) {
                SCOPED_TRACE(std::string(c.what) + ", " + extension + ", row " + std::to_string(row));
                if (c.members.size() > 1)
                    user.AnswerModal([row, &rows](QDialog& shown) {
                        auto& picker = static_cast<frmZipContents&>(shown);
                        if (rows.empty())
                            for (int at = 0; at < picker.ListView1->topLevelItemCount(); ++at)
                                rows.push_back(picker.ListView1->topLevelItem(at)->text(0));
                        picker.ListView1_ItemClick(picker.ListView1->topLevelItem(static_cast<int>(row)));
                        picker.cmdOK_Click();
                    });
                window.bookLoaded = false;
                const size_t told = user.MessagesSince(0).size();
                Load(archive);
                EXPECT_EQ(user.MessagesSince(told), std::vector<std::string>{});
                ASSERT_TRUE(window.bookLoaded);
                const auto& [name, text] = c.members[row];
                EXPECT_NE(window.bookText.find(text), std::string::npos) << "the member of its row";
                EXPECT_EQ(window.caption.rfind(cp1252::SpeltName(name) + " (", 0), 0u) << window.caption;
                clsRecentFiles recent;
                recent.LoadRecentFilelist();
                const std::string copy = rt::NativePath(recent.RecentFiles().Item(recent.RecentFiles().Count()));
                EXPECT_TRUE(QFile::exists(QString::fromStdString(copy))) << copy;
                EXPECT_LE(copy.size() - copy.rfind('/') - 1, 255u) << copy;
            }
            if (c.members.size() > 1) {
                ASSERT_EQ(rows.size(), 2u);
                EXPECT_NE(rows[0], rows[1]) << "the member list tells the two apart";
            }
        }
}

// Two members whose places the bookmarks cannot tell apart (names that
// differ only in letter case, or in commas too): the earlier opens as itself,
// the later is refused with a message that names it and says why, and the
// load stops there: the open book stays and nothing of the member is read.
// Zip and rar.
TEST_F(Loader, TheLaterOfTwoMembersOfOneBookmarkIsRefused)
{
    struct Case {
        std::string earlier, later, why;
    } cases[] = {
        {"Book.txt", "book.txt", "letter case"},
        {"a,b.txt", "AB.txt", "letter case and commas"},
    };
    for (const char* extension : {"zip", "rar"})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.later + " after " + c.earlier + ", " + extension);
            const std::string archive = dir.file(std::string("case.") + extension);
            MakeArchive(archive, {{c.earlier, "Zeta is the earlier book."}, {c.later, "Eta is the later book."}});
            const auto pick = [this](int row) {
                user.AnswerModal([row](QDialog& shown) {
                    auto& picker = static_cast<frmZipContents&>(shown);
                    picker.ListView1_ItemClick(picker.ListView1->topLevelItem(row));
                    picker.cmdOK_Click();
                });
            };
            pick(0);
            Load(archive);
            ASSERT_TRUE(window.bookLoaded);
            EXPECT_NE(window.bookText.find("Zeta"), std::string::npos);

            pick(1);
            window.bookLoaded = false;
            const std::string caption = window.caption;
            clsRecentFiles recent;
            recent.LoadRecentFilelist();
            const long entries = recent.RecentFiles().Count();
            const size_t told = user.MessagesSince(0).size();
            Load(archive);
            EXPECT_EQ(user.MessagesSince(told),
                      std::vector<std::string>{c.later + " in " + archive + " was not opened: its name differs from that of " +
                                               c.earlier + ", which the archive holds before it, only in " + c.why +
                                               ", and the two would share one bookmark."});
            EXPECT_FALSE(window.bookLoaded) << "the load stops at the refusal";
            EXPECT_EQ(window.bookText.find("Eta is"), std::string::npos);
            EXPECT_EQ(window.caption, caption);
            recent.LoadRecentFilelist();
            EXPECT_EQ(recent.RecentFiles().Count(), entries);
            EXPECT_EQ(user.PendingAnswers(), 0u);
        }
}

// A member that cannot be read once the archive step handed it over (the
// archive changed while its member was picked, and holds it no more) is
// named by its own name in its archive, never by the path of its copy in
// our folder in the temporary folder, in zip and rar alike.
TEST_F(Loader, AMemberNotThereWhenReadIsNamedByItsArchive)
{
    for (const char* extension : {"zip", "rar"}) {
        SCOPED_TRACE(extension);
        const std::string archive = dir.file(std::string("pair.") + extension);
        MakeArchive(archive, {{"part/book.txt", "The book."}, {"other.txt", "The other book."}});
        user.AnswerModal([&](QDialog& shown) {
            auto& picker = static_cast<frmZipContents&>(shown);
            MakeArchive(archive, {{"other.txt", "The other book."}});
            picker.cmdOK_Click();
        });
        window.bookLoaded = false;
        const size_t told = user.MessagesSince(0).size();
        Load(archive);
        EXPECT_FALSE(window.bookLoaded);
        EXPECT_EQ(user.MessagesSince(told),
                  std::vector<std::string>{"This file cannot be found:\r\nbook.txt in " + archive});
    }
}

// A disk that takes no more of a member (full, or the user's share of it used
// up: the writes are refused in another process, as such a disk answers them)
// is named as the cause, in zip and rar alike: whether the member's folder is
// made afresh (its record finds no room) or is ours from before (the member
// does not), and the copy from before stays. The message names the Temp
// folder, never our folder inside it.
TEST_F(Loader, AMemberThatFindsNoRoomOnTheDiskSaysSo)
{
    if (!WriteRefusalAvailable())
        GTEST_SKIP() << "no refused write here: no filter for this processor, or a sanitizer's runtime";
    const std::string name = "caf\xE9.txt";
    for (const char* extension : {"zip", "rar"}) {
        for (const bool before : {false, true}) {
            for (const int full : {ENOSPC, EDQUOT}) {
                SCOPED_TRACE(std::string(extension) + (before ? ", our folder from before, " : ", a new folder, ") +
                             std::strerror(full));
                TempDir books;
                const std::string archive = books.file(std::string("novel.") + extension);
                if (std::string(extension) == "zip")
                    MakeZip(archive, {{cp1252::ToUtf8(name), "The member's own text."}});
                else
                    MakeRar(archive, {{cp1252::ToUtf8(name), "The member's own text."}});
                std::string copy;
                if (before) {
                    Load(archive);
                    ASSERT_TRUE(window.bookLoaded);
                    copy = cp1252::ToUtf8(NewestInHistory());
                    ASSERT_EQ(ReadBytes(copy), "The member's own text.");
                }
                const std::optional<std::string> said = TextWithCallsRefused({{__NR_write, full}}, [&] {
                    const size_t told = user.Asked().size();
                    Load(archive);
                    std::string text;
                    for (const std::string& message : user.MessagesSince(told))
                        text += message + "\n";
                    return text;
                });
                EXPECT_EQ(said, name + " in " + archive + " was not opened: it could not be written to " + temp.path() +
                                    ": there is no space left on the disk.\n");
                if (before)
                    EXPECT_EQ(ReadBytes(copy), "The member's own text.");
            }
        }
    }
}

// A load that stops while a book is open leaves that book open and current
// again: the place turned to afterwards and the book reopened at the next
// start are its own, not the archive's or the file's that did not open.
// A load that stops leaves the book that was open current, and makes it
// current again before it says why: a quit taken behind its message (the
// close button answers a message that only informs) keeps that book as the
// one to reopen, with its reading place, and its cover where it showed.
TEST_F(Loader, ALoadThatStopsLeavesTheOpenBookCurrent)
{
    const std::string open = Book("Open.txt", "The book that is open.");
    Load(open);
    ASSERT_TRUE(window.bookLoaded);
    window.hasPageTable = true;
    window.pageStart = 700;
    state.SettingsFile = rt::DataFolder() + "/Quirelle.ini";
    // What a quit stores at that moment: the book to reopen, and whether
    // the open book's reading place went with it.
    std::vector<std::string> reopenedAtEach;
    WatchedMessages messages([&] {
        cSHAREDSettings store;
        reader::StoreSettings(state, window, store);
        reopenedAtEach.push_back(rt::CStr(store.sGet("LastUsedFile", rt::Variant(""))));
        return !window.busy && mSharedBookmarks::retrievebookmark(open) == 700;
    });
    MakeZip(dir.file("empty.zip"), {});
    MakeZip(dir.file("big.zip"), {{"Big.txt", std::string(4096, 'w')}});
    MakeZip(dir.file("two.zip"), {{"One.txt", "one"}, {"Two.txt", "two"}});
    WriteBytes(dir.file("notes.rtf"), "Words, but no RTF.");
    MakeZip(dir.file("palm.zip"), {{"notpalm.pdb", std::string(100, '\x01')}, {"Other.txt", "other"}});
    WriteBytes(dir.file("deep.rtf"), "{\\rtf1 " + std::string(5000, '{') + "}");
    rt::archive::Limits small = rt::archive::BookLimits();
    small.memberBytes = 1024;
    const LoweredBookLimits lowered(small);
    struct Case {
        const char* what;
        std::string file;
        std::function<void(QDialog&)> pick;
        bool saysWhy = true;
    } cases[] = {
        {"a refused member", dir.file("big.zip"), nullptr},
        {"an empty archive", dir.file("empty.zip"), nullptr},
        {"Cancel in the pick",
         dir.file("two.zip"), [](QDialog& d) { static_cast<frmZipContents&>(d).cmdCancel_Click(); }, false},
        {"a file not of its format", dir.file("notes.rtf"), nullptr},
        {"a Palm file of a type not known, picked from a zip", dir.file("palm.zip"),
         [](QDialog& d) {
             auto& picker = static_cast<frmZipContents&>(d);
             for (int i = 0; i < picker.ListView1->topLevelItemCount(); ++i) {
                 if (picker.ListView1->topLevelItem(i)->text(0) == "notpalm.pdb")
                     picker.ListView1_ItemClick(picker.ListView1->topLevelItem(i));
             }
             picker.cmdOK_Click();
         }},
        {"a file its loader cannot read", dir.file("deep.rtf"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pick) messages.AnswerModal(c.pick);
        const size_t told = messages.cancelledAtEach.size();
        mSharedBookmarks::storebookmark(open, 0);
        window.coverVisible = true;
        Load(c.file);
        EXPECT_TRUE(window.bookLoaded);
        EXPECT_EQ(window.currentFile, open);
        EXPECT_TRUE(window.coverVisible) << "the cover shows again";
        cSHAREDSettings store;
        reader::StoreSettings(state, window, store);
        EXPECT_EQ(rt::CStr(store.sGet("LastUsedFile", rt::Variant(""))), open);
        EXPECT_EQ(messages.cancelledAtEach.size(), told + (c.saysWhy ? 1 : 0));
        for (size_t i = told; i < messages.cancelledAtEach.size(); ++i) {
            EXPECT_TRUE(messages.cancelledAtEach[i]) << "the book was given back before the message";
            EXPECT_EQ(reopenedAtEach[i], open);
        }
    }
    EXPECT_EQ(messages.PendingAnswers(), 0u);
}

// A file that cannot be read as what its name says, that its loader cannot
// read, or that has no text to show: one message naming it, and nothing
// opened; the book that was open stays (or the welcome page, when none was).
// An empty archive that can be read still says it is empty.
TEST_F(Loader, UnreadableFilesSaySoAndOpenNothing)
{
    FakeClock clock; // the Palm reader's pause after a damaged file
    const std::string noise("\x93\x11\xfe\x00 random bytes \x7f\x80PK", 22);
    MakeZip(dir.file("whole.zip"), {{"a.txt", std::string(3000, 'a')}, {"b.txt", "b"}},
            {.password = "", .stored = true});
    const std::string whole = ReadBytes(dir.file("whole.zip"));
    MakeZip(dir.file("empty.zip"), {});
    MakeZip(dir.file("inside.zip"), {{"story.rtf", noise}});
    // A zip named as a Palm database, inside a zip.
    MakeZip(dir.file("palm.zip"), {{"notpalm.pdb", whole}});
    // Both text records of a Palm database lie past its end.
    const std::string pastTheEnd = pdbtest::TextRecordsPastTheEnd();
    std::string bold;
    for (int i = 0; i < 1000000; ++i)
        bold += "<b>";
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {Book("noise.zip", noise), "noise.zip could not be read as a zip archive."},
        {Book("truncated.zip", whole.substr(0, whole.size() / 4)), "truncated.zip could not be read as a zip archive."},
        {Book("nothing.QRZIP", ""), "nothing.QRZIP could not be read as a zip archive."},
        {Book("noise.rar", noise), "noise.rar could not be read as a RAR archive."},
        {Book("noise.rtf", noise), "noise.rtf could not be read as an RTF document."},
        {Book("words.qrrtf", "Words, but no RTF."), "words.qrrtf could not be read as an RTF document."},
        {dir.file("inside.zip"), "story.rtf could not be read as an RTF document."},
        {dir.file("empty.zip"), "Selected archive is empty"},
        {dir.file("palm.zip"), "Sorry, I don't recognise PDB format " + PrintableType(whole.substr(60, 8))},
        {Book("Unknown.prc", pdbtest::Database("ABCDefgh", {pdbtest::DocHeader(1, 1), "x"})),
         "Sorry, I don't recognise PDB format ABCDefgh"},
        {Book("pastend.pdb", pastTheEnd), "pastend.pdb could not be read as a PalmDOC book."},
        {Book("deep.rtf", "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + "}"),
         "deep.rtf could not be read as an RTF document."},
        {Book("bold.htm", bold), "bold.htm has no text to show."},
        {Book("nothing.html", "<html></html>"), "nothing.html has no text to show."},
    };
    for (const bool bookOpen : {true, false}) {
        for (const Case& c : cases) {
            ScriptedInteraction answers;
            answers.AcknowledgeMessages(true);
            window.bookText = bookOpen ? "The previous book." : "";
            window.bookLoaded = bookOpen;
            window.caption = bookOpen ? "Previous.txt (3 words)" : "Quirelle";
            Load(c.path);
            ASSERT_EQ(answers.Asked(QuestionKind::MsgBox).size(), 1u) << c.path;
            EXPECT_EQ(answers.Asked(QuestionKind::MsgBox)[0].text, c.message);
            EXPECT_TRUE(answers.Asked(QuestionKind::Modal).empty()) << c.path;
            EXPECT_EQ(window.bookText, bookOpen ? "The previous book." : "") << c.path;
            EXPECT_EQ(window.bookLoaded, bookOpen) << c.path;
            EXPECT_EQ(window.caption, bookOpen ? "Previous.txt (3 words)" : "Quirelle") << c.path;
            EXPECT_EQ(state.Format, BookFormat::None) << c.path;
            EXPECT_FALSE(window.busy) << c.path;
            EXPECT_EQ(window.lamp, "grey") << c.path;
        }
    }
    clsRecentFiles recent;
    recent.LoadRecentFilelist();
    EXPECT_EQ(recent.RecentFiles().Count(), 0) << "nothing unreadable is recorded";
}

// The folder of a Palm database book the load read becomes the default
// folder for the next book, whether the book opens or is refused; the load of
// any other book leaves the default folder as it was.
TEST_F(Loader, APalmBooksFolderBecomesTheDefaultFolder)
{
    cSHAREDSettings& settings = cSHAREDSettings::Instance();
    const rt::Variant before = settings.sGet("DefaultPath");
    TempDir opened, refused;
    WriteBytes(opened.file("book.pdb"), pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, 5), "Hello"}));
    WriteBytes(refused.file("Unknown.prc"), pdbtest::Database("ABCDefgh", {pdbtest::DocHeader(1, 1), "x"}));
    const struct {
        std::string path;
        std::string folder;
    } cases[] = {
        {opened.file("book.pdb"), opened.path() + "/"},
        {Book("plain.txt", "Words."), "/elsewhere/"},
        {refused.file("Unknown.prc"), refused.path() + "/"},
    };
    for (const auto& c : cases) {
        settings.sSet("DefaultPath", rt::Variant("/elsewhere/"));
        Load(c.path);
        EXPECT_EQ(rt::CStr(settings.sGet("DefaultPath")), c.folder) << c.path;
    }
    settings.sSet("DefaultPath", before);
}

// A zip of more members than a person can choose from: the window's messages
// run while it is listed, and the picker shows the first members and how
// many it leaves out.
TEST_F(Loader, ManyMembersAreOfferedFromACutList)
{
    std::vector<ZipItem> items;
    for (int i = 1; i <= 20000; ++i)
        items.push_back({"part" + std::to_string(i / 1000) + "/Book" + std::to_string(i) + ".txt", "Book " + std::to_string(i) + "."});
    MakeZip(dir.file("many.zip"), items, {.password = "", .stored = true});
    int rows = 0;
    std::string note;
    user.AnswerModal([&](QDialog& d) {
        auto& picker = static_cast<frmZipContents&>(d);
        rows = picker.ListView1->topLevelItemCount();
        note = cp1252::FromQString(picker.ListView1->topLevelItem(rows - 1)->text(0));
        picker.ListView1_ItemClick(picker.ListView1->topLevelItem(2));
        picker.cmdOK_Click();
    });
    Load(dir.file("many.zip"));
    EXPECT_EQ(rows, 5001);
    EXPECT_EQ(note, "15000 more files in this archive are not listed.");
    EXPECT_GE(window.pumps, static_cast<int>(20000 / reader::kMembersBetweenPumps));
    EXPECT_TRUE(window.bookLoaded);
    EXPECT_NE(window.bookText.find("Book 3."), std::string::npos);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
}

// A member that cannot be opened (over the book limits whatever its header
// says, protected by a password, stored outside its folder) is said once,
// plainly; nothing of it is left in the temporary folder, nothing is opened,
// and with no other book open none is current: a quit after it keeps no
// bookmark for a book without pages.
TEST_F(Loader, AMemberThatCannotBeOpenedIsSaidOnceAndLeavesNothing)
{
    MakeZip(dir.file("liar.zip"), {{"book.txt", std::string(2 * 1024 * 1024, '\0')}});
    PatchZipSizes(dir.file("liar.zip"), 1000); // its header says 1000 bytes
    MakeZip(dir.file("secret.zip"), {{"s.txt", "hidden words"}}, {.password = "pw"});
    MakeZip(dir.file("outside.zip"), {{"../up.txt", "words"}});
    rt::archive::Limits oneMiB = rt::archive::BookLimits();
    oneMiB.memberBytes = 1024 * 1024; // the liar's member has 2 MiB
    rt::archive::Limits small = rt::archive::BookLimits();
    small.memberBytes = 20; // the stored rar's member has 29 bytes
    struct Case {
        std::string archive;
        std::optional<rt::archive::Limits> limits;
        std::string message;
    } cases[] = {
        {dir.file("liar.zip"), oneMiB,
         "book.txt in " + dir.file("liar.zip") + " was not opened: it unpacks to more than a book may hold (1 MB)."},
        {dir.file("secret.zip"), {}, "s.txt in " + dir.file("secret.zip") + " was not opened: it is protected by a password."},
        {dir.file("outside.zip"), {},
         "up.txt in " + dir.file("outside.zip") +
             " was not opened: the archive holds it as a link or under a name outside its folder."},
        {FixturePath("archives/test_read_format_rar5_stored.rar"), small,
         "helloworld.txt in " + FixturePath("archives/test_read_format_rar5_stored.rar") +
             " was not opened: it unpacks to more than a book may hold (20 bytes)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        std::optional<LoweredBookLimits> lowered;
        if (c.limits) lowered.emplace(*c.limits);
        ScriptedInteraction answers;
        answers.AcknowledgeMessages(true);
        window.bookLoaded = false;
        Load(c.archive);
        ASSERT_EQ(answers.Asked(QuestionKind::MsgBox).size(), 1u);
        EXPECT_EQ(answers.Asked(QuestionKind::MsgBox)[0].text, c.message);
        EXPECT_TRUE(FilesIn(temp.path()).isEmpty()) << FilesIn(temp.path()).join(", ").toStdString();
        EXPECT_FALSE(window.bookLoaded);
        EXPECT_FALSE(window.busy);
        EXPECT_EQ(window.currentFile, "") << "no book open, none current";

        const std::string before = LogText();
        state.SettingsFile = rt::DataFolder() + "/Quirelle.ini";
        cSHAREDSettings store;
        reader::StoreSettings(state, window, store);
        cSharedLogging::Instance().WriteActionsToLog();
        EXPECT_EQ(LogText().find("Subscript out of range", before.size()), std::string::npos) << LogText();
    }
}

// A close asked for once the unpacking of a member over the book limits has
// last let messages run ends the load before the refusal is told: behind a
// message the window would not take it.
TEST_F(Loader, ACloseAfterTheLastPumpOfARefusedUnpackingEndsIt)
{
    MakeZip(dir.file("big.zip"), {{"big.txt", std::string(4 * rt::archive::kBytesBetweenAsks, 'x')}},
            {.password = "", .stored = true});
    rt::archive::Limits small = rt::archive::BookLimits();
    small.memberBytes = 2 * rt::archive::kBytesBetweenAsks;
    const LoweredBookLimits lowered(small);
    // Unpacked once without a close: the refusal, after some pumps.
    FakeReaderWindow first;
    first.currentFile = dir.file("big.zip");
    reader::LoadFile(state, first, dir.file("big.zip"));
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    const int pumps = first.pumps;
    // Again, the close asked for at the last of those pumps.
    ScriptedInteraction quiet;
    FakeReaderWindow closed;
    closed.onPump = [&] { closed.closing = closed.pumps == pumps; };
    closed.currentFile = dir.file("big.zip");
    reader::LoadFile(state, closed, dir.file("big.zip"));
    EXPECT_TRUE(closed.closing);
    EXPECT_TRUE(quiet.Asked().empty()) << "no refusal told to a closing window";
    EXPECT_TRUE(FilesIn(temp.path()).isEmpty()) << FilesIn(temp.path()).join(", ").toStdString();
    EXPECT_FALSE(closed.bookLoaded);
}

// The refusal names the book limit as Open URL names it, in whole megabytes.
TEST(LoaderMessages, ATooLargeMemberIsToldTheBookLimit)
{
    EXPECT_EQ(reader::MemberNotOpened("in/Big.txt", "/books/big.zip", "/tmp/q", rt::archive::Status::TooLarge),
              "Big.txt in /books/big.zip was not opened: it unpacks to more than a book may hold (64 MB).");
    EXPECT_EQ(rt::archive::BookLimits().memberBytes, 64LL * 1024 * 1024);
}

// A text that opens from disk opens from a zip too, as the same book text:
// one that packs like a book's, and one that repeats itself, which packs far
// past the 200 to 1 the book limits used to refuse a member for.
TEST_F(Loader, AZippedTextOpensAsTheSameTextFromDisk)
{
    constexpr size_t kSize = 2 * 1024 * 1024;
    std::string bookLike(kSize, ' ');
    unsigned seed = 12345;
    for (char& c : bookLike) {
        seed = seed * 1103515245u + 12345u;
        const unsigned pick = (seed >> 16) % 32;
        c = pick < 26 ? static_cast<char>('a' + pick) : ' ';
    }
    const std::string paragraph = "It was the best of times, it was the worst of times, it was the age of wisdom, "
                                  "it was the age of foolishness.\r\n\r\n";
    std::string repeating;
    while (repeating.size() < kSize)
        repeating += paragraph;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {{"book", bookLike}, {"repeats", repeating}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string onDisk = Book(std::string(c.name) + ".txt", c.text);
        Load(onDisk);
        ASSERT_TRUE(window.bookLoaded);
        const std::string fromDisk = window.bookText;
        const std::string zip = dir.file(std::string(c.name) + ".zip");
        MakeZip(zip, {{std::string("in/") + c.name + ".txt", c.text}});
        if (c.text == repeating) {
            ASSERT_GT(c.text.size(), 200 * ReadBytes(zip).size()) << "it packs past 200 to 1";
        }
        window.bookLoaded = false;
        window.bookText.clear();
        Load(zip);
        const std::vector<Question> said = user.Asked(QuestionKind::MsgBox);
        EXPECT_TRUE(said.empty()) << (said.empty() ? "" : said.front().text);
        EXPECT_TRUE(window.bookLoaded);
        EXPECT_TRUE(window.bookText == fromDisk) << "the same book text";
        EXPECT_EQ(window.currentFile, zip);
    }
}

// A close while an archive is listed or its member unpacked ends that work:
// the window's messages run as it goes, and at the close (which stores the
// settings, as the user's close does) it stops with no picker, nothing said,
// nothing left in the temporary folder and nothing loaded; the book still
// loading keeps no bookmark.
TEST_F(Loader, ACloseWhileAnArchiveIsListedOrUnpackedEndsIt)
{
    std::vector<ZipItem> items;
    for (int i = 1; i <= 5000; ++i)
        items.push_back({"Book" + std::to_string(i) + ".txt", "x"});
    MakeZip(dir.file("many.zip"), items, {.password = "", .stored = true});
    MakeZip(dir.file("long.zip"), {{"long.txt", std::string(8 * rt::archive::kBytesBetweenAsks, 'x')}},
            {.password = "", .stored = true});
    struct Case {
        std::string archive;
        int closeAtPump;
        std::string logged;
    } cases[] = {
        {dir.file("many.zip"), 3, "Listing of " + dir.file("many.zip") + " ended after 1500 members: the window is closing"},
        {dir.file("long.zip"), 2, "Extraction of long.txt from " + dir.file("long.zip") + " ended: the window is closing"},
    };
    state.SettingsFile = rt::DataFolder() + "/Quirelle.ini";
    const size_t logBefore = LogText().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        FakeReaderWindow closed;
        closed.bookText = "The previous book.";
        cSHAREDSettings store;
        closed.onPump = [&] {
            if (closed.pumps != c.closeAtPump) return;
            reader::StoreSettings(state, closed, store);
            closed.closing = true;
        };
        closed.currentFile = c.archive;
        reader::LoadFile(state, closed, c.archive);
        EXPECT_EQ(closed.pumps, c.closeAtPump) << "the work stops at the close";
        EXPECT_TRUE(user.Asked().empty());
        EXPECT_TRUE(FilesIn(temp.path()).isEmpty()) << FilesIn(temp.path()).join(", ").toStdString();
        EXPECT_EQ(closed.bookText, "The previous book.");
        EXPECT_FALSE(closed.bookLoaded);
        EXPECT_FALSE(closed.busy);
        cSharedLogging::Instance().WriteActionsToLog();
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
    }
    EXPECT_EQ(LogText().find("Subscript out of range", logBefore), std::string::npos) << LogText();
}

TEST_F(Loader, StatusWindowStaysUpDuringPaginationInARunWithABookArgument)
{
    reader::SetProgramCommandLine("/books/Emma.txt");
    Load(Book("Emma.txt", "text"));
    reader::SetProgramCommandLine("");
    EXPECT_NE(LogText().find("Reindexing file"), std::string::npos);
    EXPECT_NE(LogText().find("Hiding status form"), std::string::npos);
}
