// The e-book builder window and the layout of an e-book program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "formats/EmbeddedBook.h"
#include "formats/clsBIN.h"
#include "formats/clsStripCR.h"
#include "platform/ReplaceAll.h"
#include "formats/clsMakeBook.h"
#include "view/frmEbook.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "support/TestProgram.h"
#include "support/EnvSetting.h"
#include "support/OtherProcess.h"
#include "support/ScriptedInteraction.h"
#include "support/SystemCallFilter.h"
#include "support/TempDir.h"

namespace {

// The markers, built here at run time too, so this program never holds them.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (const volatile char16_t* p = text; *p; ++p)
        out.push_back(static_cast<char>(*p));
    return out;
}

std::string Compiled(const std::string& text)
{
    clsBookDetails d;
    d.RawText = text;
    d.WriteToFile = "False";
    clsMakeBook().MakeBookFile(d);
    return d.CompiledText;
}

class EbookBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        user.AcknowledgeMessages(true);
        program = dir.file("prog");
        QDir().mkpath(QString::fromStdString(program));
        rt::SetProgramFolder(program);
        stubBytes = std::string("\x7f" "ELF stub program ", 17) + std::string("\0\x01\xff[START]", 10);
        WriteBytes(program + "/Quirelle_Stub", stubBytes);
        WriteBytes(dir.file("book.txt"), "source");
    }
    void TearDown() override
    {
        RestoreTestProgramFolder();
    }

    std::string Label(QLabel* label) { return cp1252::FromQString(label->text()); }

    TempDir dir;
    std::string program;
    std::string stubBytes;
    // Texts of the messages shown, from the given one on.
    std::vector<std::string> Messages(size_t from = 0) const
    {
        std::vector<std::string> texts;
        for (const Question& q : user.Asked(QuestionKind::MsgBox))
            texts.push_back(q.text);
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(std::min(from, texts.size())));
        return texts;
    }

    ScriptedInteraction user;
};

TEST_F(EbookBuilder, BuildsStubMarkersAndCompiledBook)
{
    frmEbook form;
    form.QuirelleLoadedFile = dir.file("book.txt");
    // The book may hold a marker of its own; only the first one counts.
    const std::string bookMarker = Narrow(u"[START][BOOK]");
    const std::string bothMarkers = Narrow(u"[START][HEADER]") + bookMarker;
    form.QuirelleLoadedContent = "<B>Chapter</B> with \xE9 and \x7f and " + bookMarker + " inside.";
    form.Form_Load();
    EXPECT_EQ(Label(form.lblStubLocation), program + "/Quirelle_Stub");
    EXPECT_EQ(Label(form.lblOutputFile), program + "/NewBook");
    EXPECT_EQ(Label(form.lblInFile), dir.file("book.txt"));
    form.cmdCreate_Click();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(form.picProgress->property("text").toString(), "Compile Successful");

    const std::string built = ReadBytes(program + "/NewBook");
    const std::string compiled = Compiled(form.QuirelleLoadedContent);
    EXPECT_EQ(built.size(), stubBytes.size() + 28 + compiled.size());
    EXPECT_EQ(built.substr(0, stubBytes.size()), stubBytes);
    // (Expressions inside the test macros become 8-bit text; markers stay outside them.)
    EXPECT_EQ(built.substr(stubBytes.size(), 28), bothMarkers);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(program + "/NewBook")).isExecutable());

    std::string header, book;
    ASSERT_TRUE(EmbeddedBook::ReadFromProgram(program + "/NewBook", header, book));
    EXPECT_EQ(header, "");
    EXPECT_EQ(book, compiled);
    clsBIN bin;
    bin.KeyString = header;
    bin.BinString = book;
    bin.ConvertLoadedBRN();
    const std::string expected = "\x80" "Chapter\x81 with \xE9 and \x7f and " + bookMarker + " inside.";
    EXPECT_EQ(bin.ConvertedString, expected);

    // A second build replaces the first completely.
    form.QuirelleLoadedContent = "x";
    form.cmdCreate_Click();
    EXPECT_EQ(ReadBytes(program + "/NewBook").size(), stubBytes.size() + 28 + Compiled("x").size());
}

TEST_F(EbookBuilder, TheBooksLineEndsComeBackWhenTheEbookIsRead)
{
    frmEbook form;
    form.QuirelleLoadedFile = dir.file("book.txt");
    // Book text as the reader holds it after loading a plain-text book.
    form.QuirelleLoadedContent =
        clsStripCR().Reformat("First paragraph, line one\nand line two.\n\nSecond paragraph.\n\n\nThird.\n", false);
    ASSERT_NE(form.QuirelleLoadedContent.find(" \n "), std::string::npos);
    form.Form_Load();
    form.cmdCreate_Click();
    std::string header, book;
    ASSERT_TRUE(EmbeddedBook::ReadFromProgram(program + "/NewBook", header, book));
    clsBIN bin;
    bin.KeyString = header;
    bin.BinString = book;
    bin.ConvertLoadedBRN();
    // Every line end and word comes back; only runs of blanks are single.
    auto single = [](std::string t) {
        while (t.find("  ") != std::string::npos)
            rt::ReplaceAll(t, "  ", " ", true);
        return t;
    };
    EXPECT_EQ(single(bin.ConvertedString), single(form.QuirelleLoadedContent));
}

TEST_F(EbookBuilder, RealProgramAsStubKeepsItsBytesAndYieldsTheBook)
{
    // The stub program when it is built, else the reader: a real program of
    // the suite, whose own bytes must not be mistaken for the book.
    std::string stub = std::string(QUIRELLE_BIN_DIR) + "/Quirelle_Stub";
    if (!QFile::exists(QString::fromStdString(stub)))
        stub = std::string(QUIRELLE_BIN_DIR) + "/Quirelle";
    const std::string stubProgram = ReadBytes(stub);
    ASSERT_GT(stubProgram.size(), 10000u);
    WriteBytes(program + "/Quirelle_Stub", stubProgram);

    std::string content;
    for (int c = 0; c < 256; ++c)
        content += std::string(1, static_cast<char>(c)) + " the ";
    frmEbook form;
    form.QuirelleLoadedFile = dir.file("book.txt");
    form.QuirelleLoadedContent = content;
    form.Form_Load();
    form.cmdCreate_Click();
    ASSERT_TRUE(Messages().empty());

    const std::string built = ReadBytes(program + "/NewBook");
    // The book's line ends are written as the compiled books' own.
    std::string asWritten = content;
    rt::ReplaceAll(asWritten, " \n ", "\xC8 ", true);
    const std::string compiled = Compiled(asWritten);
    ASSERT_EQ(built.size(), stubProgram.size() + 28 + compiled.size());
    EXPECT_TRUE(built.compare(0, stubProgram.size(), stubProgram) == 0);
    std::string appended = Narrow(u"[START][HEADER]");
    appended += Narrow(u"[START][BOOK]");
    appended += compiled;
    EXPECT_TRUE(built.compare(stubProgram.size(), std::string::npos, appended) == 0);
    std::string header, book;
    ASSERT_TRUE(EmbeddedBook::Find(built, header, book));
    EXPECT_EQ(header, "");
    EXPECT_TRUE(book == compiled);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(program + "/NewBook")).isExecutable());
}

TEST_F(EbookBuilder, ChecksStopTheBuildWithAMessage)
{
    struct Case {
        std::string programFolder;
        bool stub;
        std::string loadedFile;
        std::string message;
    } cases[] = {
        {"prog", false, "book.txt", "Please specify the location of Quirelle_Stub.exe"},
        {"my quiRELLE_books", true, "book.txt",
         "You can't use Quirelle.exe or Quirelle_ in your output file name."},
        {"prog", true, "", "I can't find the source file ()"},
        {"prog", true, "gone.txt", "I can't find the source file (" + dir.file("gone.txt") + ")"},
    };
    for (const Case& c : cases) {
        const std::string folder = dir.file(c.programFolder);
        QDir().mkpath(QString::fromStdString(folder));
        QFile::remove(QString::fromStdString(folder + "/Quirelle_Stub"));
        if (c.stub)
            WriteBytes(folder + "/Quirelle_Stub", stubBytes);
        rt::SetProgramFolder(folder);
        const size_t shown = Messages().size();
        frmEbook form;
        form.QuirelleLoadedFile = c.loadedFile.empty() ? "" : dir.file(c.loadedFile);
        form.QuirelleLoadedContent = "text";
        form.Form_Load();
        form.cmdCreate_Click();
        EXPECT_EQ(Messages(shown), std::vector<std::string>{c.message});
        EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/NewBook"))) << c.message;
    }
}

// Where the program folder cannot be written the e-book goes to the data
// folder; where that cannot be written either, the build says so and shows
// no success.
TEST_F(EbookBuilder, UnwritableProgramFolderWritesToTheDataFolderOrSaysItCannot)
{
    struct Case {
        const char* what;
        std::optional<std::string> home; // QUIRELLE_HOME; nothing keeps the test's own
        bool written;
    } cases[] = {
        {"data folder writable", std::nullopt, true},
        {"data folder unwritable", std::string("/proc/quirelle-ebooks"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<EnvSetting> home;
        if (c.home)
            home.emplace("QUIRELLE_HOME", c.home);
        // The stub is found beside the program; the folder refuses new files.
        TempDir locked;
        WriteBytes(locked.file("Quirelle_Stub"), stubBytes);
        rt::SetProgramFolder("/proc");
        frmEbook form;
        form.QuirelleLoadedFile = dir.file("book.txt");
        form.QuirelleLoadedContent = "A small book.";
        form.Form_Load();
        const std::string target = rt::DataFolder() + "/NewBook";
        EXPECT_EQ(Label(form.lblOutputFile), target);
        EXPECT_EQ(EmbeddedBook::NewBookFile(), target);
        form.lblStubLocation->setText(QString::fromStdString(locked.file("Quirelle_Stub")));
        const size_t shown = Messages().size();
        form.cmdCreate_Click();
        if (c.written) {
            EXPECT_TRUE(Messages(shown).empty());
            EXPECT_EQ(form.picProgress->property("text").toString(), "Compile Successful");
            EXPECT_EQ(ReadBytes(target).substr(0, stubBytes.size()), stubBytes);
            QFile::remove(QString::fromStdString(target));
        } else {
            ASSERT_EQ(Messages(shown).size(), 1u);
            EXPECT_EQ(Messages(shown)[0].rfind("The e-book could not be written to " + target + ": ", 0), 0u)
                << Messages(shown)[0];
            EXPECT_NE(form.picProgress->property("text").toString(), "Compile Successful");
            EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
        }
    }
}

// A disk that finds out only as the e-book is flushed that it has no room
// (the call is refused in another process, as such a disk answers it): the
// build says the disk is full, and no e-book stays.
TEST_F(EbookBuilder, ADiskWithoutRoomIsNamedAsAFullDisk)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    frmEbook form;
    form.QuirelleLoadedFile = dir.file("book.txt");
    form.QuirelleLoadedContent = "A small book.";
    form.Form_Load();
    const std::string target = program + "/NewBook";
    TempDir out;
    OtherProcess other([&](OtherProcess&) {
        if (!RefuseSystemCalls({{__NR_fdatasync, ENOSPC}}))
            return false;
        const size_t shown = Messages().size();
        form.cmdCreate_Click();
        std::ofstream said(out.file("said"));
        for (const std::string& text : Messages(shown))
            said << text << "\n";
        return true;
    });
    EXPECT_TRUE(other.Succeeded());
    EXPECT_EQ(ReadBytes(out.file("said")), "The e-book could not be written to " + target + ": Disk full (61)\n");
    EXPECT_EQ(FilesIn(program), QStringList {"Quirelle_Stub"});
}

TEST(EmbeddedBookMarkers, NeverStoredAsEightBitText)
{
    const std::string header = Narrow(u"[START][HEADER]");
    const std::string book = Narrow(u"[START][BOOK]");
    EXPECT_EQ(EmbeddedBook::HeaderMarker(), header);
    EXPECT_EQ(EmbeddedBook::BookMarker(), book);

    std::vector<std::string> binaries = {"/proc/self/exe"};
    const std::string library = std::string(QUIRELLE_BIN_DIR) + "/../libq_formats.a";
    if (QFile::exists(QString::fromStdString(library)))
        binaries.push_back(library);
    for (const std::string& path : binaries) {
        const std::string bytes = ReadBytes(path);
        ASSERT_GT(bytes.size(), 1000u) << path;
        EXPECT_EQ(bytes.find(header), std::string::npos) << path;
        EXPECT_EQ(bytes.find(book), std::string::npos) << path;
    }
}

// Every program and shared library of the program folder: the stub (and any
// library it loads) must never hold the markers as 8-bit text.
std::vector<std::string> BuiltBinaries()
{
    std::vector<std::string> found;
    const QDir bin(QString::fromStdString(QUIRELLE_BIN_DIR));
    for (const QFileInfo& info : bin.entryInfoList(QDir::Files, QDir::Name)) {
        const bool library = info.fileName().endsWith(".so") || info.fileName().contains(".so.");
        if (!info.isExecutable() && !library)
            continue;
        if (ReadBytes(info.absoluteFilePath().toStdString()).compare(0, 4, "\x7f" "ELF") == 0)
            found.push_back(info.absoluteFilePath().toStdString());
    }
    return found;
}

TEST(EmbeddedBookMarkers, BuiltProgramsHoldNoMarker)
{
    const std::string header = Narrow(u"[START][HEADER]");
    const std::string book = Narrow(u"[START][BOOK]");
    const std::vector<std::string> binaries = BuiltBinaries();
    // The reader carries the builder and the stub reads the markers, so both must be among them.
    for (const char* program : {"/Quirelle", "/Quirelle_Stub"})
        EXPECT_NE(std::find(binaries.begin(), binaries.end(), std::string(QUIRELLE_BIN_DIR) + program),
                  binaries.end())
            << program;
    for (const std::string& path : binaries) {
        const std::string bytes = ReadBytes(path);
        EXPECT_EQ(bytes.find(header), std::string::npos) << path;
        EXPECT_EQ(bytes.find(book), std::string::npos) << path;
    }
}

TEST(EmbeddedBookMarkers, ReadingFollowsTheLayout)
{
    const std::string h = Narrow(u"[START][HEADER]");
    const std::string b = Narrow(u"[START][BOOK]");
    std::string header, book;
    EXPECT_FALSE(EmbeddedBook::Find("just a program", header, book));
    EXPECT_FALSE(EmbeddedBook::Find(b + "stub" + h + "no book marker after", header, book));
    ASSERT_TRUE(EmbeddedBook::Find(b + "stub" + h + "key" + b + "book" + h + b, header, book));
    EXPECT_EQ(header, "key");
    EXPECT_EQ(book, "book" + h + b);
}

} // namespace
