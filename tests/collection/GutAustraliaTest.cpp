// Project Gutenberg Australia's catalogue appended to GutIndex.txt.
#include <gtest/gtest.h>

#include "collection/GutAustralia.h"
#include "platform/FileSystem.h"
#include "support/ScriptedInteraction.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

TEST(GutAustralia, RecordsToCatalogueLines)
{
    const struct {
        const char* records;
        const char* lines;
    } cases[] = {
        {"ebooks01,sample1,txt,A Sample Title\r\n", "/ebooks01/sample1.txt, *PG-OZ* A Sample Title\r\n"},
        {"ebooks01,sample1,html,A Sample Title\r\n", "/ebooks01/sample1h.html, *PG-OZ* A Sample Title\r\n"},
        {"ebooks01,sample1h,HTML,A Sample Title\r\n", "/ebooks01/sample1h.html, *PG-OZ* A Sample Title\r\n"},
        {"ebooks01,sample1H,html,Upper H\r\n", "/ebooks01/sample1Hh.html, *PG-OZ* Upper H\r\n"},
        // The title is the rest of the line: commas and quotes stay.
        {"ebooks02,b2,zip,  Title, with \"commas\", by A. Writer  \r\n",
         "/ebooks02/b2.txt, *PG-OZ* Title, with \"commas\", by A. Writer\r\n"},
        // Quoted fields lose their quotes and may hold commas; blanks around fields go.
        {"  \"ebooks03\" , \"c,3\",txt,Quoted\r\n", "/ebooks03/c,3.txt, *PG-OZ* Quoted\r\n"},
        // An empty name gives no line, of any type.
        {"ebooks01,,txt,No Name\r\nebooks01,,html,No Name\r\nebooks01,d4,txt,Next\r\n",
         "/ebooks01/d4.txt, *PG-OZ* Next\r\n"},
        // A type that ends its line takes the next line as its title.
        {"ebooks04,e5,txt\r\nTitle On Its Own Line\r\nebooks04,e6,txt,Back In Step\r\n",
         "/ebooks04/e5.txt, *PG-OZ* Title On Its Own Line\r\n/ebooks04/e6.txt, *PG-OZ* Back In Step\r\n"},
        // Blank lines between records (also the one right after "<pre>") are passed over.
        {"\r\nebooks01,f7,txt,First\r\n\r\n\r\nebooks01,f8,txt,Second\r\n\r\n",
         "/ebooks01/f7.txt, *PG-OZ* First\r\n/ebooks01/f8.txt, *PG-OZ* Second\r\n"},
        // LF line ends, and a last record without a line end.
        {"ebooks01,g9,txt,One\nebooks01,g10,html,Two", "/ebooks01/g9.txt, *PG-OZ* One\r\n/ebooks01/g10h.html, *PG-OZ* Two\r\n"},
        // Character references are not decoded.
        {"ebooks01,h11,txt,Tom &amp; Jerry\r\n", "/ebooks01/h11.txt, *PG-OZ* Tom &amp; Jerry\r\n"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gutcat::AustralianCatalogueLines(c.records), c.lines) << c.records;
}

TEST(GutAustralia, PageCutToItsRecords)
{
    const struct {
        const char* page;
        bool cut;
        const char* body;
    } cases[] = {
        {"<html><pre>a,b,txt,T\r\n</pre></html>", true, "a,b,txt,T\r\n"},
        {"<HTML><PRE>a,b,txt,T\r\n</PRE>x</PRE>", true, "a,b,txt,T\r\n</PRE>x"},
        {"<Pre>a,b,txt,T\r\nno end", true, "a,b,txt,T\r\nno end"},
        {"a,b,txt,T\r\n</pre>", false, ""},
    };
    for (const auto& c : cases) {
        std::string body;
        EXPECT_EQ(gutcat::CutCatalogueBody(c.page, body), c.cut) << c.page;
        if (c.cut) {
            EXPECT_EQ(body, c.body) << c.page;
        }
    }
}

TEST(GutAustralia, SecondParseGivesTheSameLines)
{
    const std::string page = "<html><body><h1>Catalogue</h1>\r\n<PRE>\r\n"
                             "ebooks01,0100011,txt,A Sample Title, by A. Writer\r\n"
                             "ebooks01,0100021h,html,Another Title, by B. Writer\r\n"
                             "</pre>\r\n</body></html>\r\n";
    const std::string expected = "/ebooks01/0100011.txt, *PG-OZ* A Sample Title, by A. Writer\r\n"
                                 "/ebooks01/0100021h.html, *PG-OZ* Another Title, by B. Writer\r\n";
    DataDir dir;
    WriteBytes(dir.file("catalogue.txt"), page);
    WriteBytes(dir.file("GutIndex.txt"), "/1/0/0/0/10001/10001.txt, The Sample Book\r\n");

    gutcat::ParsePGAustralia(dir.path());
    EXPECT_EQ(ReadBytes(dir.file("GutIndex.txt")), "/1/0/0/0/10001/10001.txt, The Sample Book\r\n" + expected);
    const std::string body = ReadBytes(dir.file("catalogue.txt"));
    EXPECT_EQ(body, "\r\nebooks01,0100011,txt,A Sample Title, by A. Writer\r\n"
                    "ebooks01,0100021h,html,Another Title, by B. Writer\r\n");

    // The rewritten file is used unchanged; the catalogue recreated in between
    // gets the same lines again.
    WriteBytes(dir.file("GutIndex.txt"), "");
    gutcat::ParsePGAustralia(dir.path());
    EXPECT_EQ(ReadBytes(dir.file("catalogue.txt")), body);
    EXPECT_EQ(ReadBytes(dir.file("GutIndex.txt")), expected);

    // Run on its own it appends to whatever the catalogue holds.
    gutcat::ParsePGAustralia(dir.path());
    EXPECT_EQ(ReadBytes(dir.file("GutIndex.txt")), expected + expected);
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"catalogue.txt", "GutIndex.txt"})); // no temporary files left
}

TEST(GutAustralia, MissingCatalogueIsReported)
{
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    DataDir dir;
    gutcat::ParsePGAustralia(dir.path());
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text, "PG Australia file not found. Please download again.");
    EXPECT_FALSE(rt::FileExists(dir.file("GutIndex.txt")));
}

TEST(GutAustralia, CreatesTheCatalogueWhenMissing)
{
    DataDir dir;
    WriteBytes(dir.file("catalogue.txt"), "ebooks01,a1,txt,Only\r\n");
    gutcat::ParsePGAustralia(dir.path());
    EXPECT_EQ(ReadBytes(dir.file("GutIndex.txt")), "/ebooks01/a1.txt, *PG-OZ* Only\r\n");
    EXPECT_EQ(ReadBytes(dir.file("catalogue.txt")), "ebooks01,a1,txt,Only\r\n"); // no "<pre>": not rewritten
}

} // namespace
