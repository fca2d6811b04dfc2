// The compiler's rules as tables: the checks of the four entries in their
// order, the output path after a mode switch, and what the pickers accept.
#include <gtest/gtest.h>

#include <QDir>

#include <unistd.h>

#include "compiler/CompilerChecks.h"
#include "support/TempDir.h"

using namespace pressling;

namespace {

// CheckEntries reports only the first check that fails, so each row passes every check before the
// one it aims at. Read from the table, the order is title, author, input named, output named,
// output extension, input exists, input not a folder, output not the input.
TEST(CompilerChecksTest, TheFirstFailingCheckNamesTheProblem)
{
    TempDir dir;
    const std::string in = dir.file("in.txt");
    WriteBytes(in, "text");
    // missing is never written, so the existence check has a path to report.
    const std::string missing = dir.file("gone.txt");
    const std::string book = dir.file("book.brn");
    // book carries the BRN extension so that, used as both input and output, it gets past the
    // extension check and reaches the same-file check.
    WriteBytes(book, "text");
    struct Case {
        Entries entries;
        short mode;
        bool ok;
        std::string message;
    };
    // A title of blanks fails like an empty one, but an author of three blanks passes its check
    // and falls through to the input message. The extension check reads only the text after the
    // last dot of the last path part, in any case, so story.BRN.bak and old.brn/story both fail.
    const Case cases[] = {
        {{"", "A", in, "o.brn"}, kModeBRN, false, "Please give your book a title"},
        {{"   ", "A", in, "o.brn"}, kModeBRN, false, "Please give your book a title"},
        {{"T", "", in, "o.brn"}, kModeBRN, false, "Please specify the author's name"},
        {{"T", "   ", "  ", "o.brn"}, kModeBRN, false, "No input file selected"},
        {{"T", "A", in, "   "}, kModeBRN, false, "No output file specified"},
        {{"T", "A", in, "C:\\Books\\story.bfl"}, kModeBRN, false, "Output file must end in BRN"},
        // The extension is the end of the name, not a piece of it.
        {{"T", "A", in, "C:\\Books\\story.BRN.bak"}, kModeBRN, false, "Output file must end in BRN"},
        {{"T", "A", in, "/books/old.brn/story"}, kModeBRN, false, "Output file must end in BRN"},
        {{"T", "A", in, "/books/story.brn"}, kModeBFL, false, "Output file must end in BFL"},
        {{"T", "A", missing, "/books/story.brn"}, kModeBRN, false, "Cannot find " + missing},
        {{"T", "A", dir.path(), "/books/story.brn"}, kModeBRN, false, "Please choose a book file, not a folder: " + dir.path()},
        // An input named like a book passes every other check when it is also the output.
        {{"T", "A", book, book}, kModeBRN, false, "Output file must not be the input file"},
        {{"T", "A", in, in}, kModeBRN, false, "Output file must end in BRN"},
        {{"T", "A", in, "/books/Story.BRN"}, kModeBRN, true, "Everything looks OK!  You can now compile your book."},
        {{"T", "A", in, "/books/story.bfl"}, kModeBFL, true, "Everything looks OK!  You can now compile your book."},
        // Before start-up sets a mode neither extension is asked for.
        {{"T", "A", in, "/books/story"}, kModeNone, true, "Everything looks OK!  You can now compile your book."},
    };
    for (const Case& c : cases) {
        const Verdict v = CheckEntries(c.entries, c.mode);
        EXPECT_EQ(v.ok, c.ok) << c.entries.output;
        EXPECT_EQ(v.message, c.message) << c.entries.title << "|" << c.entries.output;
    }
}

// OutputIsInput compares the files the paths reach, not their text: dot segments, doubled slashes,
// links to the file or to a folder above it, and hard links all count as the same file. A copy
// with equal bytes, an unwritten name and an empty path do not.
TEST(CompilerChecksTest, TheOutputIsTheInputWhateverThePathsSpelling)
{
    TempDir dir;
    const std::string in = dir.file("in.brn");
    WriteBytes(in, "text");
    WriteBytes(dir.file("copy.brn"), "text");
    QDir().mkpath(QString::fromStdString(dir.file("sub")));
    // The rows below mean nothing without these links, hence ASSERT; sub/up points back at the
    // temporary folder, so sub/up/in.brn reaches in.brn through a linked folder.
    ASSERT_EQ(::symlink(in.c_str(), dir.file("link.brn").c_str()), 0);
    ASSERT_EQ(::link(in.c_str(), dir.file("hard.brn").c_str()), 0);
    ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("sub/up").c_str()), 0);
    struct Case {
        std::string output;
        bool same;
    };
    const Case cases[] = {
        {in, true},
        {dir.file("./in.brn"), true},
        {dir.file("sub/../in.brn"), true},
        {dir.path() + "//in.brn", true},
        {dir.file("link.brn"), true},
        {dir.file("hard.brn"), true},
        {dir.file("sub/up/in.brn"), true},
        // Another file with the same bytes, a name yet to be written, none.
        {dir.file("copy.brn"), false},
        {dir.file("out.brn"), false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputIsInput(in, c.output), c.same) << c.output;
    // A path that reaches no file is not the input, even when both paths are the same text.
    EXPECT_FALSE(OutputIsInput(dir.file("gone.brn"), dir.file("gone.brn")));
    const Verdict v = CheckEntries({"T", "A", in, dir.file("link.brn")}, kModeBRN);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.message, "Output file must not be the input file");
}

// OutputForMode swaps only a final brn or bfl extension, matched in any case and written in the
// old one's case: Story.BRN becomes Story.BFL. Folders, earlier dots, names without either
// extension and names already in the mode stay unchanged.
TEST(CompilerChecksTest, AModeSwitchChangesOnlyTheExtension)
{
    struct Case {
        std::string output;
        short mode;
        std::string expected;
    };
    const Case cases[] = {
        {"C:\\Books\\Story.brn", kModeBFL, "C:\\Books\\Story.bfl"},
        {"C:\\Books\\Story.BRN", kModeBFL, "C:\\Books\\Story.BFL"},
        {"/home/Ann/Books/Story.bfl", kModeBRN, "/home/Ann/Books/Story.brn"},
        // Folder names that look like extensions stay, and so does the case.
        {"/Old.BFL/Book.bfl", kModeBRN, "/Old.BFL/Book.brn"},
        {"/x.brn.bfl", kModeBRN, "/x.brn.brn"},
        {"/x.brn.bfl", kModeBFL, "/x.brn.bfl"},
        {"/Books/Story", kModeBFL, "/Books/Story"},
        {"/Books/Story.BRN", kModeBRN, "/Books/Story.BRN"},
        {"", kModeBRN, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputForMode(c.output, c.mode), c.expected) << c.output;
}

// Only the final extension counts: brn in any case picks BRN, and anything else, including no
// extension, picks BFL.
TEST(CompilerChecksTest, ALoadedOutputPathChoosesTheModeByItsEnding)
{
    EXPECT_EQ(ModeForOutput("D:/Books/Story.BRN"), kModeBRN);
    EXPECT_EQ(ModeForOutput("D:/Books/story"), kModeBFL);
    EXPECT_EQ(ModeForOutput("D:/x.brn.bfl"), kModeBFL);
    EXPECT_EQ(ModeForOutput("D:/x.bfl.brn"), kModeBRN);
}

TEST(CompilerChecksTest, PickersAcceptBookKindsAndAddTheModesExtension)
{
    TempDir dir;
    for (const char* name : {"a.txt", "b.HTML", "c.qrhtm", "notes.doc"})
        WriteBytes(dir.file(name), "x");
    // A folder named old.txt holds a doc file, so a folder's name lends no extension to the file
    // inside it.
    QDir().mkpath(QString::fromStdString(dir.file("old.txt")));
    WriteBytes(dir.file("old.txt/notes.doc"), "x");

    EXPECT_TRUE(AcceptInputPick(dir.file("a.txt")));
    EXPECT_TRUE(AcceptInputPick(dir.file("b.HTML")));
    EXPECT_TRUE(AcceptInputPick(dir.file("c.qrhtm")));
    EXPECT_FALSE(AcceptInputPick(dir.file("notes.doc")));
    EXPECT_FALSE(AcceptInputPick(dir.file("old.txt/notes.doc")));
    EXPECT_FALSE(AcceptInputPick(dir.file("missing.txt")));
    EXPECT_FALSE(AcceptInputPick(dir.file("*.txt")));
    EXPECT_FALSE(AcceptInputPick(""));

    // The mode's extension is appended in capitals unless the name already ends in it in any case;
    // the other mode's extension stays and gets the new one after it. A wildcard pattern or an
    // empty pick gives an empty path.
    EXPECT_EQ(OutputFromPick("/Books/novel", kModeBRN), "/Books/novel.BRN");
    EXPECT_EQ(OutputFromPick("/Books/novel.brn", kModeBRN), "/Books/novel.brn");
    EXPECT_EQ(OutputFromPick("/Books/novel.brn", kModeBFL), "/Books/novel.brn.BFL");
    EXPECT_EQ(OutputFromPick("*.brn", kModeBRN), "");
    EXPECT_EQ(OutputFromPick("*.bfl", kModeBFL), "");
    EXPECT_EQ(OutputFromPick("", kModeBRN), "");
}

} // namespace
