// The title index and the file list turned into the catalogue GutIndex.txt,
// in the older CR LF layout and in the layout the mirrors serve today.
#include <gtest/gtest.h>

#include "collection/GutTitleIndex.h"
#include "platform/FileSystem.h"
#include "support/Fixtures.h"
#include "support/ScriptedInteraction.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

// Each line gets lineEnd after it, so n lines give n line ends; an empty last entry such as the
// one closing kOlderIndex becomes a line holding only that line end.
std::string Lines(std::initializer_list<const char*> lines, const char* lineEnd)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + lineEnd;
    return text;
}

// The older layout: a preamble, the start marker, new-form lines ending in the
// number, and old-form lines naming their file as "[smplexxx.xxx]".
const std::string kOlderIndex = Lines({
    "GUTINDEX.ALL of the older layout",
    "A preamble line that ends in a book number 10001",
    "   <==start gutindex.all listings==>  10001",
    "Ebook Title and Author                              [filename]    Ebook No.",
    "Jan 1995 A Sample Title, by A. Writer [smplexxx.xxx] 12",
    "The Sample Book, by A. Writer                                      10001",
    "Only Eight Bit, by B. Writer                                       10002",
    "The Book of 10003 Days, by C. Writer                               10003",
    "A Long Title, by D. Writer [Subtitle: With More]                   10004",
    " [Illustrated by E. Artist]",
    " [Continued as etextxx.x]",
    "Feb 1996 Another Old One, by F. Writer [anothxxx.xxx]",
    "Mar 1997 Texas Tales, by G. Writer [texasxxx.xxx]",
    "noblank[blankxx.x]",
    "Apr 1998 Audio: Spoken Book, by H. Reader [spokxxx.xxx]",
    "Audio: Found Number Book, by I. Reader                             10005",
    "[Only a bracket]                                                   10006",
    "Older Layout Six Digits, by J. Writer                              123456",
    "Not On The Mirror, by K. Writer                                    10999",
    "",
}, "\r\n");

// Each path's second-to-last folder is the book number, and 10001 has two files; no path names
// 10999, the number of the older index's last entry.
const std::string kOlderFiles = Lines({
    "/1/0/0/0/10001/10001.txt",
    "/1/0/0/0/10001/10001-h.htm",
    "/1/0/0/0/10002/10002-8.txt",
    "/1/0/0/0/10003/10003.txt",
    "/1/0/0/0/10004/10004.txt",
    "/1/0/0/0/10005/10005.txt",
    "/1/0/0/0/10006/10006.txt",
    "/1/2/3/4/123456/123456.txt",
}, "\r\n");

// Today's layout, LF ended and UTF-8, written for the test in the shape of
// the title index that Project Gutenberg publishes (the lines are made up
// here with titles of public-domain books, not copied from the index):
// flagged numbers, titles that go on in indented lines, bracketed notes, and
// an appendix after the end marker.
const std::string kTodayIndex = Lines({
    "GUTINDEX.ALL",
    "Preamble text that happens to end in a number 1404",
    "<===LISTINGS===>",
    "",
    "TITLE and AUTHOR                                                     EBOOK NO.",
    "",
    "M\xC3\xA9moires du comte de Rambuteau, by Rambuteau                          72051",
    " [Language: French]",
    "",
    "Lippincott's Magazine of Popular Literature and Science, Vol. 12,     72044",
    " No. 30, September, 1873, by Various",
    " [Contents: Chapter 1",
    "  Chapter 1404]",
    "",
    "The Federalist Papers, by Alexander Hamilton, John Jay and James Madison  1404",
    "",
    "The Declaration of Independence of the United States of America,      1",
    " by Thomas Jefferson",
    "",
    "Alice's Adventures in Wonderland, by Lewis Carroll                    11",
    " [Illustrator: John Tenniel]",
    "",
    "Not On The Mirror, by Nobody                                          99999",
    "",
    "A Copyrighted Book, by L. Writer                                      101C",
    "",
    "<==End of GUTINDEX.ALL==>",
    "",
    "Appendix: books listed again 1404",
    "The Federalist Papers, by Alexander Hamilton                          1404",
}, "\n");

// These paths end in CR LF although today's index uses LF; 72051 and 1404 each have two files, 101
// has one, and no path names 99999.
const std::string kTodayFiles = Lines({
    "/7/2/0/5/72051/72051-0.txt",
    "/7/2/0/5/72051/72051-h.zip",
    "/7/2/0/4/72044/72044.txt",
    "/1/4/0/1404/1404.txt",
    "/1/4/0/1404/1404-0.txt",
    "/0/1/1.txt",
    "/1/11/11-0.txt",
    "/1/0/101/101.txt",
}, "\r\n");

// The inputs go into a new DataDir under the names ParseGutindexAll reads, so every call starts
// with no catalogue left from an earlier one; the result is the catalogue's bytes exactly as
// written.
std::string Catalogue(const std::string& index, const std::string& files)
{
    DataDir dir;
    WriteBytes(dir.file("GUTINDEX.ALL"), index);
    WriteBytes(dir.file("GutFiles.txt"), files);
    gutcat::ParseGutindexAll(dir.path());
    return ReadBytes(dir.file("GutIndex.txt"));
}

// The rows show both rules; today's rule makes one folder for each digit but the last (a single
// digit gets /0), then the number's own folder, e.g. 1404 gives /1/4/0/1404/1404.txt; the
// four-level rule makes folders of the first four digits, so 1404 gives /1/4/0/4/ and 123456 gives
// /1/2/3/4/, and an id under four digits comes back bare.
TEST(GutTitleIndex, BookFolders)
{
    const struct {
        const char* id;
        const char* today;
        const char* fourLevels;
    } cases[] = {
        {"5", "/0/5/5.txt", "5"},
        {"12", "/1/12/12.txt", "12"},
        {"123", "/1/2/123/123.txt", "123"},
        {"1404", "/1/4/0/1404/1404.txt", "/1/4/0/4/1404/1404.txt"},
        {"10001", "/1/0/0/0/10001/10001.txt", "/1/0/0/0/10001/10001.txt"},
        {"123456", "/1/2/3/4/5/123456/123456.txt", "/1/2/3/4/123456/123456.txt"},
    };
    // The streamed id names the failing row, because the two expectations share one loop.
    for (const auto& c : cases) {
        EXPECT_EQ(gutcat::BuildPathPlusFile(c.id), c.today) << c.id;
        EXPECT_EQ(gutcat::BuildPathPlusFileFourLevels(c.id), c.fourLevels) << c.id;
    }
}

TEST(GutTitleIndex, GoldenCatalogueOfTheOlderLayout)
{
    // An empty or missing fixture must stop the test here, or it could match an empty catalogue
    // and pass.
    const std::string golden = FixtureBytes("gutenberg/GutIndex-older.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Catalogue(kOlderIndex, kOlderFiles), golden);
}

TEST(GutTitleIndex, GoldenCatalogueOfTodaysLayout)
{
    // The same guard as for the older layout: an empty fixture ends the test before the
    // comparison.
    const std::string golden = FixtureBytes("gutenberg/GutIndex-today.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Catalogue(kTodayIndex, kTodayFiles), golden);
}

// The catalogue is in Windows-1252; a UTF-8 index, with or without a byte-order mark, is converted
// (C3 A9 becomes E9, E2 80 94 becomes 97), a Windows-1252 index is kept as it is, and an index
// that is not valid UTF-8 is copied byte for byte.
TEST(GutTitleIndex, TextEncodingOfTheIndex)
{
    const std::string files = "/1/0/0/0/10001/10001.txt\r\n";
    const struct {
        const char* index;
        const char* title; // in the catalogue (Windows-1252)
    } cases[] = {
        {"<===LISTINGS===>\nM\xC3\xA9moires \xE2\x80\x94 Souvenirs 10001\n", "M\xE9moires \x97 Souvenirs"}, // UTF-8
        {"<===LISTINGS===>\nM\xE9moires \x97 Souvenirs 10001\n", "M\xE9moires \x97 Souvenirs"}, // Windows-1252
        {"\xEF\xBB\xBF<===LISTINGS===>\nCaf\xC3\xA9 10001\n", "Caf\xE9"}, // UTF-8 with a byte-order mark
        {"<===LISTINGS===>\nCaf\xC3\xA9 \xE9 10001\n", "Caf\xC3\xA9 \xE9"}, // not valid UTF-8: taken byte for byte
    };
    // Each expected line is the path, a comma and a space, the title without its trailing book
    // number, then CR LF.
    for (const auto& c : cases)
        EXPECT_EQ(Catalogue(c.index, files), std::string("/1/0/0/0/10001/10001.txt, ") + c.title + "\r\n") << c.index;
}

// Without a start marker, a line that ends in a book number still gives no entry, and an empty
// index gives an empty catalogue.
TEST(GutTitleIndex, IndexWithoutListingsGivesAnEmptyCatalogue)
{
    const std::string files = "/1/0/0/0/10001/10001.txt\r\n";
    // The index has no start marker, so the catalogue is empty although 10001 is on the file list.
    EXPECT_EQ(Catalogue("The Sample Book, by A. Writer 10001\r\n", files), "");
    EXPECT_EQ(Catalogue("", files), "");
    // The older layout's lines are CR LF ended; an entry on a lone LF line is
    // still found (Linux tools write LF).
    EXPECT_EQ(Catalogue("<==Start GUTINDEX.ALL listings==>\nThe Sample Book 10001\n", files),
              "/1/0/0/0/10001/10001.txt, The Sample Book\r\n");
}

TEST(GutTitleIndex, ProgressEveryFiftyLines)
{
    std::string index = "<==Start GUTINDEX.ALL listings==>\r\n";
    for (int i = 1; i < 120; ++i)
        index += "A Title, by A. Writer 10001\r\n";
    DataDir dir;
    WriteBytes(dir.file("GUTINDEX.ALL"), index);
    WriteBytes(dir.file("GutFiles.txt"), "/1/0/0/0/10001/10001.txt\r\n");
    std::vector<std::string> shown;
    // The callback gets each shown text in order, which is what the vector compares.
    gutcat::ParseGutindexAll(dir.path(), [&](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(shown, (std::vector<std::string>{"Recreating catalogue", "Line 50 of 120", "Line 100 of 120",
                                               "Catalogue created"}));
}

// The previous catalogue must survive both a missing index and a missing or empty file list.
TEST(GutTitleIndex, MissingInputsKeepTheCatalogue)
{
    const std::string previous = "/1/0/0/0/10001/10001.txt, Previous Catalogue\r\n";
    {
        // No index: nothing happens, nothing is asked.
        ScriptedInteraction user;
        // No GUTINDEX.ALL is written here, so the run leaves the catalogue as it was and shows no
        // message.
        DataDir dir;
        WriteBytes(dir.file("GutFiles.txt"), "/1/0/0/0/10001/10001.txt\r\n");
        WriteBytes(dir.file("GutIndex.txt"), previous);
        gutcat::ParseGutindexAll(dir.path());
        EXPECT_EQ(ReadBytes(dir.file("GutIndex.txt")), previous);
        EXPECT_TRUE(user.Asked().empty());
    }
    // A null entry means GutFiles.txt is never written; the other two give an empty file and one
    // that holds only spaces.
    for (const char* files : {static_cast<const char*>(nullptr), "", "   "}) {
        ScriptedInteraction user;
        user.AcknowledgeMessages(true);
        DataDir dir;
        // The lower-case file name is still found as the index.
        WriteBytes(dir.file("gutindex.all"), "<===LISTINGS===>\nA Book 10001\n"); // any letter case
        if (files)
            WriteBytes(dir.file("GutFiles.txt"), files);
        WriteBytes(dir.file("GutIndex.txt"), previous);
        gutcat::ParseGutindexAll(dir.path());
        EXPECT_EQ(ReadBytes(dir.file("GutIndex.txt")), previous);
        // ASSERT stops the row before the [0] below could read past an empty list.
        ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
        EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text, "Cannot create catalog. Please download and try again.");
    }
}

} // namespace
