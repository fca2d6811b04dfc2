// A book read ahead while the program starts: its load gives what reading the
// file then gives, and a file changed, replaced or gone since is read anew.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "formats/BookLoaders.h"
#include "formats/BookReadAhead.h"
#include "formats/clsStripCR.h"
#include "platform/FileSystem.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

class BookReadAhead : public ::testing::Test {
protected:
    std::string Book(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir.file(name), bytes);
        return dir.file(name);
    }

    TempDir dir;
    ScriptedInteraction user; // any message box fails the test: none was prepared
};

// Every kind of plain text loads from its read ahead as from its file: the
// code page with the book's own codes, UTF-8 with and without its mark,
// UTF-16, the formatting pass, and a text that turns out to be HTML.
TEST_F(BookReadAhead, ABookReadAheadLoadsAsItsFileLoads)
{
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("C\0a\0f\0\xE9\0.\0\r\0\n\0", 14);
    const std::string paths[] = {
        Book("codes.txt", "It was \x80" "dark\x81 in the caf\xE9.\r\nNext line.\r\n"),
        Book("utf8.txt", "\xEF\xBB\xBF" "Caf\xC3\xA9 one.\r\nCafe\xCC\x81 two.\r\n"),
        Book("plain8.txt", "Na\xC3\xAFve \xE2\x80\x9Cquoted\xE2\x80\x9D words.\r\n"),
        Book("wide.txt", utf16),
        Book("pb.txt", "End of one.[pb]Start of two.\r\n"),
        Book("markup.txt", "<html><body><p>Fish &#38; chips</p></body></html>"),
        Book("empty.txt", ""),
    };
    for (const std::string& path : paths) {
        const bookloaders::LoadedBook read = bookloaders::LoadText(path);
        bookloaders::ReadAhead(path);
        const bookloaders::LoadedBook ahead = bookloaders::LoadText(path);
        EXPECT_EQ(ahead.Format, read.Format) << path;
        EXPECT_EQ(ahead.Text, read.Text) << path;
    }
}

// A book loaded with what its first part told.
struct Told {
    bookloaders::LoadedBook book;
    int told = 0;
    std::string beginning;
    bool namesProjectGutenberg = false;
    bool namesGutenberg = false;
};

Told LoadTelling(const std::string& path, const std::function<void()>& whenTold = {})
{
    Told load;
    load.book = bookloaders::LoadText(path, [&](const std::string& beginning, const bookloaders::WholeText& whole) {
        ++load.told;
        load.beginning = beginning;
        load.namesProjectGutenberg = whole.NamesProjectGutenberg();
        load.namesGutenberg = whole.NamesGutenberg();
        if (whenTold)
            whenTold();
    });
    return load;
}

// A large book whose bytes are its own text (the code page with paired
// style codes here) is only scanned ahead, a piece at a time: what the
// load takes holds the text's first bytes, the signs and the names of the
// whole, those across the scan's seams included, and the load gives the book
// and the first part that loading the file gives, the scan held or not. A UTF-8 book, with its
// mark or without, is read whole ahead, as its text differs from its bytes.
TEST_F(BookReadAhead, ABookThatIsItsOwnTextIsScannedAheadAndLoadsAsItsFileLoads)
{
    std::string prose;
    std::string utf8;
    for (int i = 0; prose.size() < 2500000; ++i) {
        prose += "Paragraph " + std::to_string(i) + " of the caf\xE9, \x80" "bold\x81 and \x93quoted\x94.\r\n\r\n";
        utf8 += "Paragraph " + std::to_string(i) + " of the caf\xC3\xA9 and \xE2\x80\x9Cquoted\xE2\x80\x9D.\r\n\r\n";
    }
    auto across = [&](std::string text, size_t seam, const std::string& sign) {
        return text.replace(seam - sign.size() / 2, sign.size(), sign);
    };
    constexpr size_t kMegabyte = 1024 * 1024;
    struct Case {
        std::string path;
        bool scanned;
        bool projectGutenberg;
    } cases[] = {
        {Book("own.txt", across(prose, 2 * kMegabyte, "Project Gutenberg")), true, true},
        {Book("gutenberg.txt", across(prose, kMegabyte, " GUTENBERG ")), true, false},
        {Book("pass.txt", across(prose, kMegabyte, "[pb]")), true, false},
        {Book("markup.txt", across(prose, kMegabyte, "<a href")), true, false},
        {Book("utf8.txt", utf8), false, false},
        {Book("marked.txt", "\xEF\xBB\xBF" + utf8), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Told read = LoadTelling(c.path);

        bookloaders::ReadAhead(c.path);
        const std::optional<bookloaders::ReadAheadText> taken = bookloaders::TakeReadAhead(c.path);
        ASSERT_TRUE(taken);
        const std::string bytes = ReadBytes(c.path);
        ASSERT_EQ(taken->Scanned.has_value(), c.scanned);
        if (c.scanned) {
            EXPECT_EQ(taken->Text, bytes.substr(0, clsStripCR::kFirstPieceReach + 1));
            EXPECT_EQ(taken->Stamp, rt::StampOf(c.path));
            EXPECT_EQ(taken->Scanned->NamesProjectGutenberg(), c.projectGutenberg);
            EXPECT_EQ(taken->Scanned->NamesGutenberg(),
                      bytes.find("GUTENBERG") != std::string::npos || c.projectGutenberg);
            const bookloaders::PlainTextSigns signs = bookloaders::ReadPlainTextSigns(bytes);
            EXPECT_EQ(taken->Signs.html, signs.html);
            EXPECT_EQ(taken->Signs.formattingPass, signs.formattingPass);
        }

        // A scan held for later goes on when the load takes it.
        bookloaders::ReadAhead(c.path, true);
        const Told ahead = LoadTelling(c.path);
        EXPECT_EQ(ahead.book.Format, read.book.Format);
        EXPECT_EQ(ahead.book.Text, read.book.Text);
        EXPECT_EQ(ahead.told, read.told);
        EXPECT_EQ(ahead.beginning, read.beginning);
        EXPECT_EQ(ahead.namesProjectGutenberg, read.namesProjectGutenberg);
        EXPECT_EQ(ahead.namesGutenberg, read.namesGutenberg);
    }
}

// A book scanned ahead shows its first part before its whole is read; a
// file changed in between is read as it now is.
TEST_F(BookReadAhead, AScannedBookChangedBeforeItIsReadWholeLoadsAsItNowIs)
{
    std::string prose;
    for (int i = 0; prose.size() < 600000; ++i)
        prose += "Old paragraph " + std::to_string(i) + " of the tale.\r\n\r\n";
    const std::string path = Book("book.txt", prose);
    const std::string changed = "<html><body><p>New words</p></body></html>";

    bookloaders::ReadAhead(path);
    const Told ahead = LoadTelling(path, [&] { WriteBytes(path, changed); });
    EXPECT_EQ(ahead.told, 1);
    EXPECT_EQ(ahead.beginning.find("Old paragraph 0"), 0u);
    const Told now = LoadTelling(path);
    EXPECT_EQ(ahead.book.Format, now.book.Format);
    EXPECT_EQ(ahead.book.Text, now.book.Text);
    EXPECT_NE(ahead.book.Text.find("New words"), std::string::npos);
}

// The text is given once, and only for the file that was read.
TEST_F(BookReadAhead, TheTextIsGivenOnceAndOnlyForTheFileRead)
{
    const std::string one = Book("one.txt", "One.\r\n");
    const std::string two = Book("two.txt", "Two.\r\n");

    bookloaders::ReadAhead(one);
    const std::optional<bookloaders::ReadAheadText> taken = bookloaders::TakeReadAhead(one);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Text, "One.\r\n");
    EXPECT_FALSE(bookloaders::TakeReadAhead(one));

    // Another file's load drops what was read ahead.
    bookloaders::ReadAhead(one);
    EXPECT_FALSE(bookloaders::TakeReadAhead(two));
    EXPECT_FALSE(bookloaders::TakeReadAhead(one));

    // A second start drops the first read.
    bookloaders::ReadAhead(one);
    bookloaders::ReadAhead(two);
    EXPECT_FALSE(bookloaders::TakeReadAhead(one));

    // Nothing there to read: nothing is given.
    bookloaders::ReadAhead(dir.file("gone.txt"));
    EXPECT_FALSE(bookloaders::TakeReadAhead(dir.file("gone.txt")));
    bookloaders::ReadAhead(dir.path());
    EXPECT_FALSE(bookloaders::TakeReadAhead(dir.path()));
    // A pipe with no writer is no book, and its read never waits for one.
    const std::string pipe = dir.file("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    bookloaders::ReadAhead(pipe);
    EXPECT_FALSE(bookloaders::TakeReadAhead(pipe));
}

// A file changed after it was read ahead is read again, even when its size
// and time of modification are those it had; so is one replaced by another
// file of the same name, and one that is gone reads as a missing book.
TEST_F(BookReadAhead, AFileChangedSinceIsReadAgain)
{
    const std::string path = Book("book.txt", "Old words.\r\n");

    bookloaders::ReadAhead(path);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // Written again until the file system's clock has moved on (a tick is a
    // few milliseconds), then given back its old time of modification.
    struct stat after {};
    do {
        WriteBytes(path, "New words.\r\n");
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
    } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    EXPECT_NE(bookloaders::LoadText(path).Text.find("New words."), std::string::npos);

    bookloaders::ReadAhead(path);
    const std::string other = Book("other.txt", "Other words.\r\n");
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    EXPECT_NE(bookloaders::LoadText(path).Text.find("Other words."), std::string::npos);

    bookloaders::ReadAhead(path);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(bookloaders::LoadText(path).Text, "");
}

} // namespace
