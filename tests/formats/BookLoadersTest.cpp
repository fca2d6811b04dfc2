// The loader table: the extension picks the row (any case), a plain text
// that holds HTML is read as HTML, and every row's loader gives its format.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/PdbTestWriter.h"
#include "core/cSharedLogging.h"
#include "formats/BookLoaders.h"
#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "formats/clsNewImages.h"
#include "platform/Cp1252.h"
#include "platform/Processors.h"
#include "platform/RtError.h"
#include "support/FakeClock.h"
#include "support/HeldRead.h"
#include "support/LoadBook.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using bookloaders::BookFormat;

namespace bookloaders {
void PrintTo(BookFormat format, std::ostream* os)
{
    static const char* const names[] = {"None", "BRN", "BFL", "HTML", "RTF", "PalmDOC", "Text"};
    *os << names[static_cast<int>(format)];
}
} // namespace bookloaders

namespace {

TEST(BookLoaders, ExtensionChoosesTheRow)
{
    struct Case {
        const char* path;
        BookFormat format;
        const char* logLine;
    };
    const Case cases[] = {
        {"/b/x.brn", BookFormat::BRN, "BRN File"},
        {"/b/x.BFL", BookFormat::BFL, "BFL File"},
        {"/b/Book.Htm", BookFormat::HTML, "HTM/HTML File"},
        {"/b/x.HTML", BookFormat::HTML, "HTM/HTML File"},
        {"/b/book.qrhtml", BookFormat::HTML, "HTM/HTML File"},
        {"/b/x.QRHTM", BookFormat::HTML, "HTM/HTML File"},
        {"/b/x.rtf", BookFormat::RTF, "RTF File"},
        {"/b/x.qrRTF", BookFormat::RTF, "RTF File"},
        {"/b/x.pdb", BookFormat::PalmDOC, "PDB/PRC File"},
        {"/b/x.PRC", BookFormat::PalmDOC, "PDB/PRC File"},
        {"/b/x.txt", BookFormat::Text, "Text File"},
        {"/b/x.qrtxt", BookFormat::Text, "Text File"},
        {"/b/notes.log", BookFormat::Text, "Text File"},
        {"/b/readme", BookFormat::Text, "Text File"},
        {"/b/x.htm.bak", BookFormat::Text, "Text File"},
        {"/b/x.htmx", BookFormat::Text, "Text File"},
        {"/b/book.zip", BookFormat::Text, "Text File"},
        {"/b.htm/readme", BookFormat::Text, "Text File"},
    };
    for (const Case& c : cases) {
        const bookloaders::BookLoader& row = bookloaders::LoaderForExtension(c.path);
        EXPECT_EQ(row.Format, c.format) << c.path;
        EXPECT_STREQ(row.LogLine, c.logLine) << c.path;
        EXPECT_EQ(bookloaders::FormatForExtension(c.path), c.format) << c.path;
    }
    for (const bookloaders::BookLoader& row : bookloaders::Loaders())
        EXPECT_EQ(&bookloaders::LoaderFor(row.Format), &row);
    EXPECT_EQ(bookloaders::LoaderFor(BookFormat::None).Format, BookFormat::Text);
}

TEST(BookLoaders, ContentSniffing)
{
    struct Case {
        const char* text;
        bool html;
    };
    const Case cases[] = {
        {"Fish &#38; chips", true}, {"Fish &amp; chips", false}, {"A <B>bold</B> word", true},
        {"An <i>italic</i> word", false}, {"<HTML><body>x", true}, {"see <A HREF=\"x\">", true},
        {"plain text", false},
    };
    for (const Case& c : cases) EXPECT_EQ(bookloaders::LooksLikeHtml(c.text), c.html) << c.text;

    EXPECT_TRUE(bookloaders::NeedsFormattingPass("one [PB] two"));
    EXPECT_TRUE(bookloaders::NeedsFormattingPass("a\x80" "b\x81"));
    EXPECT_TRUE(bookloaders::NeedsFormattingPass("a\x82" "b\x83"));
    EXPECT_FALSE(bookloaders::NeedsFormattingPass("a\x80" "b"));
    EXPECT_FALSE(bookloaders::NeedsFormattingPass("a\x81" "b\x82"));
}

// Texts for the content looks: each sign with each of its bytes replaced by
// every byte value, in upper and lower case, at the start, the end and
// across every place where sixteen-byte blocks meet; then random texts of
// pieces of signs, whole signs and any bytes, some of them long.
void ForEachSniffText(const std::function<void(const std::string&)>& check)
{
    const std::string signs[] = {"<htm", "<b>", "<a href", "&#", "[pb]"};
    for (const std::string& sign : signs) {
        std::string mixed = sign;
        for (size_t j = 0; j < mixed.size(); j += 2)
            mixed[j] = cp1252::ToUpper(mixed[j]);
        for (const std::string& cased : {sign, cp1252::ToUpper(sign), mixed}) {
            for (size_t j = 0; j < cased.size(); ++j) {
                for (int b = 0; b < 256; ++b) {
                    std::string changed = cased;
                    changed[j] = static_cast<char>(b);
                    for (size_t before : {0u, 1u, 9u, 12u, 13u, 14u, 15u, 16u, 17u, 31u})
                        for (size_t after : {0u, 1u, 20u})
                            check(std::string(before, 'x') + changed + std::string(after, 'y'));
                }
            }
        }
    }
    const char* pieces[] = {"<", "&", "#", "[", "]", ">", " ", "h", "T", "m", "B", "a", "r", "E", "f", "P",
                            "<htm", "<HtM", "<b>", "<B>", "<a href", "<A HREF", "[pb]", "[Pb]", "&#", "<ht",
                            "[pb", "<a hre", "\x80", "\x81", "\x82", "\x83", "\xC0", "\xE9", "plain words "};
    std::mt19937 rng(17);
    for (int round = 0; round < 20000; ++round) {
        const size_t count = round % 100 == 0 ? 400 + rng() % 400 : rng() % 12;
        std::string text;
        for (size_t i = 0; i < count; ++i) {
            if (rng() % 4 == 0)
                text += static_cast<char>(rng() % 256);
            else
                text += pieces[rng() % std::size(pieces)];
        }
        check(text);
    }
}

// Whether a plain text holds HTML, as the rule reads: "<htm", "<b>" or
// "<a href" in the code page's letter case, or "&#".
TEST(BookLoaders, LooksLikeHtmlAsTheRuleReads)
{
    ForEachSniffText([](const std::string& text) {
        const std::string lower = cp1252::ToLower(text);
        const bool html = lower.find("<htm") != std::string::npos || lower.find("<b>") != std::string::npos ||
                          lower.find("<a href") != std::string::npos || text.find("&#") != std::string::npos;
        ASSERT_EQ(bookloaders::LooksLikeHtml(text), html) << text;
    });
}

// Whether a plain text needs the formatting pass, as the rule reads: the
// bytes 128 and 129 both, or 130 and 131 both, or "[pb]" in any case.
TEST(BookLoaders, NeedsFormattingPassAsTheRuleReads)
{
    ForEachSniffText([](const std::string& text) {
        auto has = [&](char c) { return text.find(c) != std::string::npos; };
        const bool pass = (has('\x80') && has('\x81')) || (has('\x82') && has('\x83')) ||
                          cp1252::ToLower(text).find("[pb]") != std::string::npos;
        ASSERT_EQ(bookloaders::NeedsFormattingPass(text), pass) << text;
    });
}

class BookLoadersLoad : public ::testing::Test {
protected:
    void TearDown() override { clsNewImages::Instance().ClearAll(); }

    std::string Book(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir.file(name), bytes);
        return dir.file(name);
    }
    std::string Compiled(const std::string& name, const std::string& text)
    {
        clsBookDetails job;
        job.RawText = text;
        job.WriteToFile = "True";
        job.BookOutputFile = dir.file(name);
        clsMakeBook().MakeBookFile(job);
        return dir.file(name);
    }

    TempDir dir;
    ScriptedInteraction user; // any message box fails the test: none was prepared
};

// LoadBook follows the table: each file comes back in the format its row (or
// its content) gives, with the text its loader makes of it.
TEST_F(BookLoadersLoad, EachFormatThroughTheTable)
{
    struct Case {
        std::string path;
        BookFormat format;
        std::string found;   // in the book text
        std::string absent;  // never in the book text
    };
    const Case cases[] = {
        {Book("plain.txt", "One line.\r\nTwo line.\r\n"), BookFormat::Text, "One line. \n Two line.", "\r"},
        {Book("notes.txt", "<html><body><p>Fish &#38; chips</p></body></html>"), BookFormat::HTML,
         "Fish & chips", "<p>"},
        {Book("entity.LOG", "Fish &#38; chips"), BookFormat::HTML, "Fish & chips", "&#"},
        {Book("italic.txt", "An <i>italic</i> word &amp; more"), BookFormat::Text, "<i>italic</i>", "\x82"},
        {Book("codes.txt", "It was \x80" "dark\x81.\r\n"), BookFormat::Text, "It was \x80" "dark\x81.", "<"},
        {Book("README", "No extension at all."), BookFormat::Text, "No extension at all.", "<"},
        {Book("book.HTM", "<head><title>T</title></head><p>It was <b>dark</b> &amp; &#65;fter.</p>"),
         BookFormat::HTML, "It was \x80" "dark\x81 & After.", "Title"},
        {Book("book.qrrtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}First line.\\par Caf\\'e9 two.\\par}"),
         BookFormat::RTF, "Caf\xE9 two.", "Times"},
        {Book("book.prc", pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, 28), "<b>Bold</b> &amp; ", "&#65;fter."})),
         BookFormat::PalmDOC, "\x80" "Bold\x81 & After.", "<b>"},
        {Compiled("book.brn", "<B>Chapter One</B>\r\nand cold &amp; wet.\r\n"), BookFormat::BRN,
         "\x80" "Chapter One\x81", "&amp;"},
        {Compiled("book.BFL", "<B>Chapter One</B>\r\nand cold &amp; wet.\r\n"), BookFormat::BFL,
         "and cold & wet.", "<B>"},
    };
    for (const Case& c : cases) {
        const bookloaders::LoadedBook book = LoadBook(c.path);
        EXPECT_EQ(book.Format, c.format) << c.path;
        EXPECT_NE(book.Text.find(c.found), std::string::npos) << c.path << ": " << book.Text;
        EXPECT_EQ(book.Text.find(c.absent), std::string::npos) << c.path << ": " << book.Text;
    }
}

// The "[pb]" marker of a plain text reaches the formatting pass, which puts
// it on a line of its own before the reformatter joins the wrapped lines.
TEST_F(BookLoadersLoad, PlainTextFormattingPass)
{
    const std::string with = bookloaders::LoadText(Book("pb.txt", "End of one.[pb]Start of two.\r\n")).Text;
    const std::string without = bookloaders::LoadText(Book("no.txt", "End of one.Start of two.\r\n")).Text;
    EXPECT_NE(with.find("End of one. \n"), std::string::npos) << with;
    EXPECT_EQ(without.find(" \n"), without.rfind(" \n")) << without;
}

// A row with a signature takes only files that begin with it, blanks and line
// ends before it allowed, as the RTF reader takes them; the rows without one
// take anything.
TEST_F(BookLoadersLoad, ContentFitsTheRow)
{
    const std::string rtf = "{\\rtf1\\ansi Words.\\par}";
    struct Case {
        std::string path;
        bool fits;
    };
    const Case cases[] = {
        {Book("book.rtf", rtf), true},
        {Book("spaced.RTF", " \r\n\t" + rtf), true},
        {Book("far.rtf", std::string(70000, ' ') + rtf), true},
        {Book("noise.rtf", std::string("\x93\x11\xfe\x00random bytes\x7f", 17)), false},
        {Book("text.rtf", "Just some words, no RTF at all."), false},
        {Book("nearly.qrrtf", "{\\rt"), false},
        {Book("blanks.rtf", std::string(70000, ' ')), false},
        {Book("empty.rtf", ""), false},
        {dir.file("gone.rtf"), false},
        {Book("noise.txt", std::string("\x93\x11\xfe", 3)), true},
        {Book("noise.htm", "no markup"), true},
    };
    for (const Case& c : cases) {
        const bookloaders::BookLoader& row = bookloaders::LoaderForExtension(c.path);
        EXPECT_EQ(bookloaders::ContentFits(row, c.path), c.fits) << c.path;
        if (!c.fits) {
            EXPECT_STREQ(row.Kind, "an RTF document") << c.path;
        }
    }
}

// The check reads a piece at a time only as far as the first byte that is no
// blank and the signature behind it, however far in that lies and whatever
// follows; a file of blanks alone is passed a piece at a time to its end.
TEST_F(BookLoadersLoad, ContentFitsReadsPiecesOnlyAsFarAsTheSignature)
{
    constexpr size_t piece = bookloaders::kContentPiece;
    const std::string rtf = "{\\rtf1 Words.\\par}";
    const std::string after(piece * 4, 'w');
    struct Case {
        std::string path;
        bool fits;
        int pieces;
    };
    const Case cases[] = {
        {Book("far.rtf", std::string(3 * piece, ' ') + rtf + after), true, 4},
        {Book("across.rtf", std::string(piece - 2, '\n') + rtf + after), true, 2},
        {Book("blank.rtf", std::string(3 * piece, '\t')), false, 3},
        {Book("cut.rtf", std::string(3 * piece, ' ') + "{\\rt"), false, 4},
        {Book("other.rtf", std::string(2 * piece, ' ') + "Words." + after), false, 3},
    };
    int pieces = 0;
    bookloaders::WatchContentPieces([&](const std::string&) { ++pieces; });
    for (const Case& c : cases) {
        pieces = 0;
        EXPECT_EQ(bookloaders::ContentFits(bookloaders::LoaderForExtension(c.path), c.path), c.fits) << c.path;
        EXPECT_EQ(pieces, c.pieces) << c.path;
    }
    bookloaders::WatchContentPieces({});
}

// A loader that gives up on a file refuses it with the reader's words, or a
// Palm database of a type this reader does not know with its own message
// (its type's printable characters only). A file whose book would show
// nothing is refused as one that has no text to show: it was read, and is
// not damaged. Nothing is shown by the loaders themselves. A file that holds
// nothing is an empty book.
TEST_F(BookLoadersLoad, AFileItsLoaderCannotReadIsRefused)
{
    using pdbtest::Database;
    using pdbtest::DocHeader;
    FakeClock clock; // the Palm reader's pause after a damaged file
    // Both text records' offsets (entries 1 and 2 of the record list) lie past the end.
    const std::string pastTheEnd = pdbtest::TextRecordsPastTheEnd();
    const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + "}";
    std::string bold;
    for (int i = 0; i < 1000000; ++i)
        bold += "<b>";
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {Book("notpalm.pdb", "PK\x03\x04" + std::string(100, '\x01') + std::string(8, 'n')),
         "Sorry, I don't recognise PDB format ????????"},
        {Book("unknown.prc", Database("ABCDefgh", {DocHeader(1, 1), "x"})),
         "Sorry, I don't recognise PDB format ABCDefgh"},
        {Book("pastend.pdb", pastTheEnd), "pastend.pdb could not be read as a PalmDOC book."},
        {Book("short.pdb", "a few bytes"), "short.pdb could not be read as a PalmDOC book."},
        {Book("deep.rtf", deep), "deep.rtf could not be read as an RTF document."},
        {Book("bold.htm", bold), "bold.htm has no text to show."},
        {Book("bold.txt", bold), "bold.txt has no text to show."},
        {Book("empty.html", "<html></html>"), "empty.html has no text to show."},
        {Book("picture.htm", "<html><body><p><img src=\"gone.jpg\"></p></body></html>"),
         "picture.htm has no text to show."},
        {Book("blank.rtf", "{\\rtf1\\ansi \\par \\par }"), "blank.rtf has no text to show."},
        {Book("blank.pdb", Database("TEXtREAd", {DocHeader(1, 6), "  \r\n  "})), "blank.pdb has no text to show."},
    };
    for (const Case& c : cases) {
        try {
            bookloaders::LoadBookFile(c.path);
            ADD_FAILURE() << "not refused: " << c.path;
        } catch (const bookloaders::BookRefused& refused) {
            EXPECT_EQ(refused.description(), c.message);
        }
    }
    for (const char* name : {"empty.pdb", "empty.htm", "empty.txt"})
        EXPECT_EQ(bookloaders::LoadBookFile(Book(name, "")).Text, "") << name;
}

// The one book load tells its caller the row, the file found of its format
// and the book made, in that order, and puts the chapter breaks in after the
// book is made; a file not of its format is refused with the reader's words
// (error 13) before its loader runs.
TEST_F(BookLoadersLoad, TheBookLoadTellsItsStepsAndRefusesAFileNotOfItsFormat)
{
    std::string novel = "It was the end.\r\n";
    for (int i = 0; i < 10; ++i)
        novel += " \r\n";
    novel += "\x80" "CHAPTER II\x81\r\nText.\r\n";
    std::vector<std::string> told;
    bookloaders::LoadSteps steps;
    steps.RowChosen = [&](const bookloaders::BookLoader& row) { told.push_back(std::string("row ") + row.LogLine); };
    steps.FileFits = [&](const bookloaders::BookLoader&) { told.push_back("fits"); };
    steps.BookMade = [&](const bookloaders::LoadedBook& book) {
        told.push_back(book.Text.find('\x86') == std::string::npos ? "made without breaks" : "made with breaks");
    };
    const bookloaders::LoadedBook book = bookloaders::LoadBookFile(Book("novel.txt", novel), {}, {}, steps);
    EXPECT_EQ(told, (std::vector<std::string>{"row Text File", "fits", "made without breaks"}));
    EXPECT_NE(book.Text.find('\x86'), std::string::npos) << "the chapter breaks go in last";

    told.clear();
    try {
        bookloaders::LoadBookFile(Book("noise.rtf", "Just some words, no RTF at all."), {}, {}, steps);
        ADD_FAILURE() << "not refused";
    } catch (const bookloaders::NotOfItsFormat& refused) {
        EXPECT_EQ(refused.number(), rt::errTypeMismatch);
        EXPECT_EQ(refused.description(), "noise.rtf could not be read as an RTF document.");
        EXPECT_STREQ(refused.Kind, "an RTF document");
    }
    EXPECT_EQ(told, std::vector<std::string>{"row RTF File"});
}

// Each loader tells the report its load was handed: its status lines, the
// reformatter's among them, and the points where the windows may paint
// ("|"), in their order (here with a stop request that never answers yes).
// A Palm database book whose head was read comes back with its folder, also
// when its load is refused or stopped.
TEST_F(BookLoadersLoad, EachLoaderTellsTheReportItWasHanded)
{
    const std::vector<std::string> reformat = {
        "Standardising end of line markers", "Replacing tabs",   "Standardising quotation marks",
        "Trimming spaces from end of lines", "Pondering the meaning of life", "Applying bold and italics",
        "Constructing paragraphs",           "Replacing section and chapter headings"};
    const auto lines = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const std::vector<std::string>& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::vector<std::string> html =
        lines({{"Reading file", "|", "0 kb loaded", "Converting formatting tags", "|", "Stripping HTML tags", "|",
                "Reformatting Paragraphs", "|"},
               reformat,
               {"Removing extra spaces", "|", "Converting HTML tags", "|", "Converting HTML constants", "|", "|", "|"}});
    const std::string folder = dir.path() + "/";
    struct Case {
        std::string path;
        std::vector<std::string> told;
        std::string folder;
    };
    const Case cases[] = {
        {Book("plain.txt", "One line.\r\nTwo line.\r\n"), lines({{"|", "|"}, reformat, {"|", "|", "|"}}), ""},
        {Book("notes.txt", "<html><body><p>Fish &#38; chips</p></body></html>"), lines({{"|"}, html}), ""},
        {Book("book.HTM", "<head><title>T</title></head><p>It was <b>dark</b> &amp; &#65;fter.</p>"), html, ""},
        {Book("book.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}First line.\\par Caf\\'e9 two.\\par}"),
         lines({{"Reading RTF file", "Reformatting"}, reformat, {"|", "|"}}), ""},
        {Book("book.prc", pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, 28), "<b>Bold</b> &amp; ", "&#65;fter."})),
         lines({{"Reading PDB/PRC file", "Loading...", "Found 2 parts. Unpacking ...", "Unpacked 2 parts.",
                 "Converting HTML", "|", "Stripping HTML tags", "|", "Reformatting text"},
                reformat,
                {"|", "|"}}),
         folder},
        {Book("Unknown.prc", pdbtest::Database("ABCDefgh", {pdbtest::DocHeader(1, 1), "x"})),
         {"Reading PDB/PRC file", "Loading...", "Unrecognised file format."}, folder},
        {Compiled("book.brn", "<B>Chapter One</B>\r\nand cold &amp; wet.\r\n"),
         lines({{"Reading BRN file", "Unpacking", "Reformatting Text", "Finishing"}, reformat, {"|", "|"}}), ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> told;
        bookloaders::LoadSteps steps;
        steps.Report = {.Line = [&](const std::string& line) { told.push_back(line); },
                        .LetPaint = [&] { told.push_back("|"); },
                        .StopRequested = [] { return false; }};
        std::string found;
        try {
            found = bookloaders::LoadBookFile(c.path, {}, {}, steps).BookFolder;
        } catch (const bookloaders::BookRefused& refused) {
            found = refused.BookFolder;
        }
        EXPECT_EQ(told, c.told) << c.path;
        EXPECT_EQ(found, c.folder) << c.path;
    }

    bookloaders::LoadSteps stop;
    stop.Report.StopRequested = [] { return true; };
    try {
        bookloaders::LoadBookFile(dir.file("book.prc"), {}, {}, stop);
        ADD_FAILURE() << "not stopped";
    } catch (const bookloaders::LoadStopped& stopped) {
        EXPECT_EQ(stopped.BookFolder, folder);
    }
}

// A load whose stop request answers yes ends there with LoadStopped (error
// 18): asked once the text is read, before it is reformatted, before each of
// its pieces, and after the book is made; nothing is asked or converted
// after the answer, and no book is made.
TEST_F(BookLoadersLoad, AStopRequestEndsTheLoadAtItsNextPiece)
{
    std::string text;
    for (int i = 0; text.size() < 1500 * 1024; ++i)
        text += "Paragraph " + std::to_string(i) + " runs on over\r\ntwo lines of the page.\r\n\r\n";
    const std::string path = Book("long.txt", text);
    struct Load {
        int asks = 0;
        bool made = false;
        bool reformatBegun = false;
        bool stopped = false;
    };
    // Loads the book, the stop request answering yes at its stopAt-th ask (never for 0).
    const auto load = [&](int stopAt) {
        Load run;
        bookloaders::LoadSteps steps;
        steps.Report.StopRequested = [&] { return ++run.asks == stopAt; };
        steps.Report.Line = [&](const std::string& line) {
            run.reformatBegun = run.reformatBegun || line == "Standardising end of line markers";
        };
        steps.BookMade = [&](const bookloaders::LoadedBook&) { run.made = true; };
        try {
            bookloaders::LoadBookFile(path, {}, {}, steps);
        } catch (const bookloaders::LoadStopped& stopped) {
            EXPECT_EQ(stopped.number(), rt::errUserInterrupt);
            run.stopped = true;
        }
        return run;
    };
    const Load whole = load(0);
    ASSERT_FALSE(whole.stopped);
    ASSERT_TRUE(whole.made);
    // The text read, before the reformatting, each piece, the book made and its count.
    const int pieces = whole.asks - 4;
    ASSERT_GT(pieces, 20) << "the text is reformatted in many pieces";

    const struct {
        int stopAt;
        bool reformatBegun;
    } cases[] = {{1, false}, {2, false}, {3, true}, {8, true}, {pieces + 2, true}, {pieces + 3, true}, {pieces + 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopAt);
        const Load run = load(c.stopAt);
        EXPECT_TRUE(run.stopped);
        EXPECT_EQ(run.asks, c.stopAt) << "nothing asked, and no piece converted, after the stop";
        EXPECT_EQ(run.reformatBegun, c.reformatBegun);
        EXPECT_EQ(run.made, c.stopAt == pieces + 4) << "the book is made only after the last piece";
    }
}

// A refusal or a stop raised while a loader runs a guarded step of its own
// (here from the step's status line) reaches the caller as it was raised:
// no guard between the loader and the caller records it or swallows it.
TEST_F(BookLoadersLoad, AStopOrARefusalPassesTheLoadersGuardsUnrecorded)
{
    const std::string books[] = {
        Book("book.htm", "<p>It was dark.</p>"),
        Book("book.rtf", "{\\rtf1\\ansi First line.\\par}"),
        Book("book.prc", pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, 10), "Some text."})),
        Book("book.txt", "One line.\r\n"),
        Compiled("book.brn", "Chapter One\r\n"),
    };
    const struct {
        const char* ending;
        std::function<void()> raise;
        std::function<bool(const std::exception&)> isIt;
    } endings[] = {
        {"stop", [] { throw bookloaders::LoadStopped(); },
         [](const std::exception& e) { return dynamic_cast<const bookloaders::LoadStopped*>(&e) != nullptr; }},
        {"refusal", [] { throw bookloaders::BookRefused(rt::errInvalidFileFormat, "refused"); },
         [](const std::exception& e) { return dynamic_cast<const bookloaders::BookRefused*>(&e) != nullptr; }},
    };
    for (const auto& ending : endings) {
        for (const std::string& book : books) {
            SCOPED_TRACE(std::string(ending.ending) + " in " + book);
            cSharedLogging::Instance().ResetForTests();
            bookloaders::LoadSteps steps;
            steps.Report.Line = [&](const std::string&) { ending.raise(); };
            try {
                bookloaders::LoadBookFile(book, {}, {}, steps);
                ADD_FAILURE() << "the load went on";
            } catch (const std::exception& e) {
                EXPECT_TRUE(ending.isIt(e)) << e.what();
            }
            EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "");
        }
    }
}

// A stop asked for while the load waits for the read ahead of its file ends
// the load there: the read is cancelled at its next piece, nothing of the
// file is converted.
TEST_F(BookLoadersLoad, AStopWhileTheFileIsReadCancelsTheRead)
{
    if (rt::UsableProcessors() < 2)
        GTEST_SKIP() << "no read ahead on one processor";
    std::string text;
    while (text.size() < 9 * 1024 * 1024)
        text += "A line of a book that is long enough to be read in several pieces.\r\n";
    const std::string path = Book("read.txt", text);
    HeldRead held(path);
    int asks = 0;
    bool converted = false;
    bookloaders::LoadSteps steps;
    steps.Report.StopRequested = [&] { return ++asks == 1; };
    steps.Report.Line = [&](const std::string&) { converted = true; };
    EXPECT_THROW(bookloaders::LoadBookFile(path, {}, std::move(held.read), steps), bookloaders::LoadStopped);
    EXPECT_EQ(asks, 1);
    EXPECT_FALSE(converted);
    EXPECT_TRUE(held.future.isCanceled());
    EXPECT_EQ(held.Finish(), 2) << "the read stopped at its next piece";
}

// A file that is not there reads as an empty book of the format its name gives.
TEST_F(BookLoadersLoad, MissingFileGivesAnEmptyBook)
{
    for (const char* name : {"gone.txt", "gone.htm", "gone.pdb"}) {
        const bookloaders::LoadedBook book = LoadBook(dir.file(name));
        EXPECT_EQ(book.Text, "") << name;
        EXPECT_EQ(book.Format, bookloaders::FormatForExtension(name)) << name;
    }
}

// A book loaded through its format's loader, with what its first part told.
struct FirstPartTold {
    bookloaders::LoadedBook book;
    int told = 0;
    std::string beginning;
    std::string whole;
};

FirstPartTold LoadTelling(const std::string& path)
{
    FirstPartTold load;
    load.book = bookloaders::LoaderForExtension(path).Load(path, [&](const std::string& b, const bookloaders::WholeText& w) {
        ++load.told;
        load.beginning = b;
        load.whole = w.Text();
    }, {}, {});
    return load;
}

// The first part a load tells: how the whole book text begins (a plain text's
// first reformatted piece; a long HTML book's first part of its body converted
// alone, but for its last few hundred bytes), told once, with the text as read
// (an HTML book's without its head); nothing for a short HTML book, or one
// whose first part holds a picture or no tag that ends a line.
TEST_F(BookLoadersLoad, TheFirstPartIsHowTheBookBegins)
{
    std::string prose;
    std::string html = "<html><head><title>Project Gutenberg</title></head><body>\r\n";
    for (int i = 0; html.size() < 900000; ++i) {
        const std::string n = std::to_string(i);
        prose += "Paragraph " + n + " says \"this\" -- and that... over\r\ntwo lines.\r\n\r\n";
        html += "<h2>Section " + n + "</h2>\r\n<p>Fish &amp; chips, <b>bold " + n + "</b> and <i>slanted</i>\r\n"
                "words &#65;fter   a line end.</p>\r\n<pre>\r\nkept  as\r\nit is</pre>\r\n";
    }
    html += "</body></html>";
    struct Case {
        std::string path;
        size_t exactUpTo; // 0: no first part told
    } cases[] = {
        {Book("prose.txt", prose), std::string::npos},
        {Book("long.htm", html), 1024},
        {Book("short.htm", html.substr(0, 300000) + "</body></html>"), 0},
        {Book("picture.htm", "<head></head><p><img src=\"a.jpg\"></p>" + html), 0},
        {Book("lineless.htm", "<head></head>" + std::string(600000, 'x') + html), 0},
    };
    for (const Case& c : cases) {
        const auto& [book, told, beginning, whole] = LoadTelling(c.path);
        if (c.exactUpTo == 0) {
            EXPECT_EQ(told, 0) << c.path;
            continue;
        }
        ASSERT_EQ(told, 1) << c.path;
        const std::string bytes = ReadBytes(c.path);
        EXPECT_TRUE(bytes.ends_with(whole) && whole.find("</head>") == std::string::npos) << c.path;
        ASSERT_GT(beginning.size(), 60000u) << c.path;
        const size_t n = c.exactUpTo == std::string::npos ? beginning.size() : beginning.size() - c.exactUpTo;
        EXPECT_TRUE(book.Text.compare(0, n, beginning, 0, n) == 0) << c.path;
    }
}

// The first part of a long RTF document, Palm database book or compiled book:
// told once, exactly how the whole book text begins, with the document's
// source, the start of the unpacked text or the compiled file as what was
// read (an RTF book's footnotes aside, which follow its whole text); nothing
// for a short book, nor where the part cannot tell: a text whose reading as UTF-8 or in the code page
// is decided by the rest of it, a style-code byte (whether it pairs up is
// decided by the rest of the text), a tag that only a later record brings in,
// an entity or a picture in a compiled book's beginning, or a chapter break
// the reader would put there in another book.
TEST_F(BookLoadersLoad, TheFirstPartOfAnRtfPalmOrCompiledBook)
{
    std::string prose;
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\info{\\title T}}\\f0\\fs24\r\n";
    std::string html = "<html><head><title>T</title></head><body>\r\n";
    for (int i = 0; prose.size() < 900000; ++i) {
        const std::string n = std::to_string(i);
        prose += "Paragraph " + n + " says \"this\" -- and that... over\r\ntwo lines.\r\n\r\n";
        rtf += "Paragraph " + n + " says \\ldblquote this\\rdblquote  -- and caf\\'e9 {\\b that}...\\line two "
               "lines.\\par\r\n{\\pard\\par}\r\n";
        html += "<h2>Section " + n + "</h2>\r\n<p>Fish &amp; chips, <b>bold " + n + "</b> and <i>slanted</i>\r\n"
                "words &#65;fter   a line end.</p>\r\n";
    }
    rtf += "}";
    // A book of short paragraphs with long footnotes: its beginning holds
    // too little text before its notes to tell.
    std::string notes = "{\\rtf1\\ansi ";
    for (int i = 0; notes.size() < 1200000; ++i)
        notes += "Line " + std::to_string(i) + ".{\\footnote\\chftn " + std::string(2000, 'm') + "}\\par\r\n";
    notes += "}";
    // Stored records of 4096 bytes, or the same as PalmDOC records: text bytes
    // stand for themselves, and each record repeats its last seven bytes by a
    // back-reference whose second byte is a "<".
    auto palm = [&](const std::string& name, const std::string& text, bool compressed, std::string* unpacked) {
        std::vector<std::string> records{pdbtest::DocHeader(compressed ? 2 : 1, static_cast<uint32_t>(text.size()))};
        unpacked->clear();
        for (size_t at = 0; at < text.size(); at += 4096) {
            const std::string chunk = text.substr(at, 4096);
            *unpacked += chunk;
            if (compressed && chunk.size() >= 7) {
                records.push_back(chunk + pdbtest::BackReference(7, 7));
                *unpacked += chunk.substr(chunk.size() - 7);
            } else {
                records.push_back(chunk);
            }
        }
        return Book(name, pdbtest::Database("TEXtREAd", records));
    };
    std::string unpacked[7];
    const std::string bom = "\xEF\xBB\xBF";
    const std::string cafe = "A caf\xC3\xA9 on the corner.\r\n\r\n";
    struct Case {
        std::string path;
        bool told;
        const std::string* read; // the unpacked text, or none: the file as read
    } cases[] = {
        {Book("long.rtf", rtf), true, nullptr},
        {Book("short.rtf", rtf.substr(0, 400000) + "}"), false, nullptr},
        {Book("note.rtf", "{\\rtf1\\ansi A{\\footnote\\chftn " + std::string(100000, 'n') + ".\\par} word.\\par\r\n" +
                              rtf.substr(7)),
         true, nullptr},
        {Book("notes.rtf", notes), false, nullptr},
        {palm("stored.pdb", prose, false, &unpacked[0]), true, &unpacked[0]},
        {palm("packed.pdb", prose, true, &unpacked[1]), true, &unpacked[1]},
        {palm("html.prc", html + "</body></html>", false, &unpacked[2]), true, &unpacked[2]},
        {palm("bom.pdb", bom + cafe + prose, false, &unpacked[3]), true, &unpacked[3]},
        {palm("short.pdb", prose.substr(0, 300000), true, &unpacked[4]), false, nullptr},
        {palm("late-tag.pdb", prose + "<p>A tag at the end.</p>", true, &unpacked[5]), false, nullptr},
        {palm("utf8.pdb", cafe + prose, false, &unpacked[6]), false, nullptr},
        {palm("codes.pdb", "It was \x80 dark.\r\n" + prose, false, &unpacked[6]), false, nullptr},
        {Compiled("long.brn", "<B>A Title</B>\r\n" + prose), true, nullptr},
        {Compiled("long.bfl", prose), true, nullptr},
        {Compiled("short.brn", prose.substr(0, 300000)), false, nullptr},
        {Compiled("amp.brn", "Fish &amp;lt; chips, a <tag>.\r\n" + prose), false, nullptr},
        {Compiled("picture.bfl", "[IMG a.jpg]\r\n" + prose), false, nullptr},
        {Compiled("chapter.brn", "Title.\xC8 <C> \xC8 <C> \xC8 <C> \xC8 <C> \xC8 <C> \xC8 <C>Chapter One\r\n" + prose), false,
         nullptr},
    };
    for (const Case& c : cases) {
        const auto& [book, told, beginning, whole] = LoadTelling(c.path);
        if (!c.told) {
            EXPECT_EQ(told, 0) << c.path;
            continue;
        }
        ASSERT_EQ(told, 1) << c.path;
        if (c.read)
            EXPECT_TRUE(c.read->starts_with(whole) && whole.size() >= 512 * 1024) << c.path;
        else
            EXPECT_EQ(whole, ReadBytes(c.path)) << c.path;
        ASSERT_GT(beginning.size(), 60000u) << c.path;
        EXPECT_TRUE(book.Text.starts_with(beginning)) << c.path;
    }
}

} // namespace

