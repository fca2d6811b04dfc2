// Books that nobody here wrote, loaded through the reader's own code paths:
// their paragraphs, words and characters reach the book text as their authors
// wrote them, and no character from outside turns into a style code. The
// expected paragraphs are those pandoc and the text browsers give for the same
// files (see tests/fixtures/formats/README.md).
#include <gtest/gtest.h>

#include <algorithm>

#include "core/cSharedLogging.h"
#include "formats/BookEncoding.h"
#include "formats/cSharedHTML.h"
#include "formats/clsNewImages.h"
#include "formats/clsPDB.h"
#include "formats/clsPDBConv.h"
#include "formats/clsRTF.h"
#include "support/FakeClock.h"
#include "support/Fixtures.h"
#include "support/LoadBook.h"
#include "support/LogText.h"
#include "support/PdbTestWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

// The lines of a book text: split at its line feeds, blanks trimmed; an empty
// string stands for an empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t first = line.find_first_not_of(' ');
        size_t last = line.find_last_not_of(' ');
        lines.push_back(first == std::string::npos ? std::string() : line.substr(first, last - first + 1));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    return lines;
}

// A text without its style codes (128 to 136, the ellipsis 133 aside).
std::string WithoutCodes(const std::string& text)
{
    std::string plain;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 128 || b > 136 || b == 133)
            plain += c;
    }
    return plain;
}

class OutsideTextTest : public ::testing::Test {
protected:
    void SetUp() override { user.AcknowledgeMessages(true); }
    void TearDown() override { clsNewImages::Instance().ClearAll(); }

    std::string Put(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir.file(name), bytes);
        return dir.file(name);
    }
    // The book text of a file, loaded by its extension as the reader loads it.
    std::string Load(const std::string& name, const std::string& bytes)
    {
        return LoadBook(Put(name, bytes)).Text;
    }

    TempDir dir;
    FakeClock clock;
    ScriptedInteraction user;
};

// 1. PalmDOC: a header that counts more text than the records hold.

TEST_F(OutsideTextTest, PalmDocTextShorterThanItsHeaderSaysIsShown)
{
    // Written with LF line ends, counted as CR LF: no shortfall to report.
    const std::string text = "First line\nsecond line\nthird line.\n\nNext paragraph.";
    const size_t lineFeeds = std::count(text.begin(), text.end(), '\n');
    clsPDBConv reader;
    std::vector<std::string> errors;
    reader.Error = [&](const std::string& m) { errors.push_back(m); };
    const size_t logged = LogText().size();
    WriteBytes(dir.file("crlf.pdb"),
               pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(2, static_cast<uint32_t>(text.size() + lineFeeds)), text}));
    EXPECT_TRUE(reader.ConvertFile(dir.file("crlf.pdb"), true));
    EXPECT_EQ(reader.ConvertedString, text);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(LogText().find("bytes the header announces", logged), std::string::npos);

    // A real shortfall: logged, and the book shows what it has.
    WriteBytes(dir.file("short.pdb"),
               pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(2, static_cast<uint32_t>(text.size() * 3)), text}));
    clsPDB book;
    book.ConvertAndLoad(dir.file("short.pdb"));
    EXPECT_FALSE(book.ErrorOccurred);
    EXPECT_EQ(Lines(book.ConvertedString),
              (std::vector<std::string>{"First line second line third line.", "Next paragraph."}));
    EXPECT_NE(LogText().find("The text ends after " + std::to_string(text.size()) + " of the " +
                             std::to_string(text.size() * 3) + " bytes the header announces"),
              std::string::npos);
}

TEST_F(OutsideTextTest, PalmDocCutShortShowsWhatItHas)
{
    const std::string first = "It was the best of times, it was the worst of times.";
    const std::string file = pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, 200), first + " ", "Second record.",
                                                            "Third record."});
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"inside the last record", file.substr(0, file.size() - 4), first + " Second record.Third rec"},
        {"before the last record", file.substr(0, file.size() - 14), first + " Second record"},
        {"header counts more records", [&] {
             std::string more = file;
             more[78 + 4 * 8 + 2 + 9] = 9; // nine text records, three present
             return more;
         }(), first + " Second record.Third record."},
    };
    for (const Case& c : cases) {
        clsPDBConv reader;
        EXPECT_TRUE(reader.ConvertFile(Put("cut.pdb", c.bytes), true)) << c.name;
        EXPECT_EQ(reader.ConvertedString, c.text) << c.name;
    }
    EXPECT_NE(LogText().find("The file is cut short: records 3 to 3 are missing"), std::string::npos);
    EXPECT_NE(LogText().find("The header counts 9 text records, the file holds 3"), std::string::npos);
}

TEST_F(OutsideTextTest, PalmDocHoldingHtmlTakesTheHtmlSteps)
{
    const std::string html = "<html><head><title>Metadata Title</title><meta name=\"author\" content=\"X\"></head>\n"
                             "<body><h1>Chapter</h1>\n<p>One paragraph\nwrapped at the end.\nStill the same.</p>\n\n\n"
                             "<p>Second <b>bold</b> one.</p></body></html>";
    clsPDB book;
    book.ConvertAndLoad(Put("html.pdb", pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, 0), html})));
    EXPECT_EQ(Lines(book.ConvertedString),
              (std::vector<std::string>{"\x84\x80" "Chapter\x81", "One paragraph wrapped at the end. Still the same.",
                                        "Second \x80" "bold\x81 one."}));
}

// 2. RTF: a paragraph stays a paragraph.

TEST_F(OutsideTextTest, RtfParagraphsStayParagraphs)
{
    struct Case {
        const char* name;
        const char* rtf;
        std::vector<std::string> lines;
    } cases[] = {
        {"heading and short paragraphs", "{\\rtf1 {\\pard\\b Heading\\par}{\\pard Short one\\par}{\\pard Another\\par}}",
         {"Heading", "Short one", "Another"}},
        {"paragraph ending in a blank", "{\\rtf1 First sentence. \\par Second sentence.\\par}",
         {"First sentence.", "Second sentence."}},
        {"line break", "{\\rtf1 Roses are red\\line violets are blue\\par}", {"Roses are red", "violets are blue"}},
        {"backslash and line end", "{\\rtf1 Dear Sir,\\\r\nYours\\\nTruly}", {"Dear Sir,", "Yours", "Truly"}},
        {"pard without par closes nothing", "{\\rtf1\\pard One \\pard\\qc two\\par}", {"One two"}},
        {"list items", "{\\rtf1 {\\pard \\bullet\\tab Tea\\par}{\\pard \\bullet\\tab Cake\\par}}", {"\x95 Tea", "\x95 Cake"}},
        {"table rows", "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl a1\\cell b1\\cell\\row"
                       "\\trowd\\intbl a2\\cell b2\\cell\\row\\pard After\\par}",
         {"a1 b1", "a2 b2", "After"}},
        {"footnote", "{\\rtf1 Text{\\super\\chftn}{\\*\\footnote\\pard{\\super\\chftn} The note.\\par} goes on.\\par}",
         {"Text[1] goes on.", "[1] The note."}},
        {"empty paragraph", "{\\rtf1 One\\par\\par Two\\par}", {"One", "", "Two"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(Load("doc.rtf", c.rtf)), c.lines) << c.name;
}

TEST_F(OutsideTextTest, RtfWrittenByPandocAsPandocReadsIt)
{
    const std::string rtf = FixtureBytes("formats/rtf-structure.rtf");
    ASSERT_FALSE(rtf.empty());
    // pandoc rtf-structure.rtf -t plain, with the table's rows on one line each
    // and the footnote that pandoc drops kept at the end.
    EXPECT_EQ(Lines(Load("garden.rtf", rtf)),
              (std::vector<std::string>{"The Garden Report", "A short paragraph.", "Planting",
                                        "Seeds went in on Monday.", "\x95 Tomatoes in the east bed",
                                        "\x95 Beans along the fence", "\x95 Herbs by the door", "1. Dig the soil",
                                        "2. Water twice a day", "Plant Rows Yield", "Beans 4 Good", "Peas 2 Poor", "",
                                        "The peas failed.[1] Next year we try again.", "[1] \xA0Too much rain in May."}));
}

// 3. HTML: source line ends are blanks, block ends are line ends.

TEST_F(OutsideTextTest, HtmlBlocksMakeTheLines)
{
    struct Case {
        const char* name;
        const char* html;
        std::vector<std::string> lines;
    } cases[] = {
        {"wrapped paragraphs", "<html><body><p>A line\nthat wraps.\nAnd goes on</p>\n\n\n\n<p>Next\r\none.</p></body></html>",
         {"A line that wraps. And goes on", "Next one."}},
        {"page anchor inside a paragraph",
         "<body><p>Before the anchor\n<span class=\"pagenum\"><a name=\"Page_5\" id=\"Page_5\"></a></span>\nafter it.</p>",
         {"Before the anchor after it."}},
        {"words never run together",
         "<body><p>Lorem ipsum dolor sit amet,<br>consectetur</p><table><tr><td>amet,</td><td>consectetur</td></tr>"
         "<tr><th>x</th><th>y</th></tr></table><ul><li>one</li><li>two</li></ul></body>",
         {"Lorem ipsum dolor sit amet,", "consectetur", "amet, consectetur", "x y", "one", "two"}},
        {"line breaks and empty lines", "<body><p>one<br/>two<br><br>three</p><div>four</div>five</body>",
         {"one", "two", "", "three", "four", "five"}},
        {"pre keeps its lines", "<body><p>Text</p><pre>\n  first  line\nsecond\n\nfourth\n</pre><p>After</p></body>",
         {"Text", "first line", "second", "", "fourth", "After"}},
        {"style ends with its element",
         "<body><p><b>Bold start\n<p>plain</p><h2>Head <i>it</h2><p>plain <em>again</em></p>",
         {"\x80" "Bold start \x81", "plain", "\x84\x80" "Head \x82" "it\x83\x81", "plain \x82" "again\x83"}},
        {"style around paragraphs stays on through them", "<body><i><p>one</p><p>two</p></i><p>three</p>",
         {"\x82" "one", "two", "\x83" "three"}},
        {"plain text with a bold tag keeps its own lines", "Line one\n\nLine <b>two</b>\n\nLine three",
         {"Line one", "Line \x80two\x81", "Line three"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(Load("book.htm", c.html)), c.lines) << c.name;
}

TEST_F(OutsideTextTest, GutenbergHtmlEditionReadsLikeItsPlainTextEdition)
{
    const std::string html = Load("pg.html", FixtureBytes("formats/pg-excerpt.html"));
    const std::string text = Load("pg.txt", FixtureBytes("formats/pg-excerpt.txt"));
    std::vector<std::string> htmlLines = Lines(html);
    std::vector<std::string> textLines = Lines(text);
    // The page numbers of the HTML edition and the quotes the entity pass
    // writes curly where the reformatter made the text's straight.
    for (std::string& line : htmlLines) {
        for (size_t at = line.find("[Pg "); at != std::string::npos; at = line.find("[Pg ")) {
            size_t end = line.find("] ", at);
            line.erase(at, end + 2 - at);
        }
        std::replace(line.begin(), line.end(), '\x93', '"');
        std::replace(line.begin(), line.end(), '\x94', '"');
        line = WithoutCodes(line);
    }
    // No run of empty lines, the head is gone, and every paragraph of the
    // plain-text edition is one line of the HTML edition.
    EXPECT_EQ(std::adjacent_find(htmlLines.begin(), htmlLines.end(),
                                 [](const std::string& a, const std::string& b) { return a.empty() && b.empty(); }),
              htmlLines.end());
    EXPECT_EQ(html.find("Project Gutenberg eBook"), std::string::npos);
    EXPECT_EQ(html.find("margin-left"), std::string::npos);
    int paragraphs = 0;
    // (The plain-text code path ends a paragraph also where a wrapped line ends
    // a sentence or a quotation, so its lines are parts of the HTML's.)
    for (const std::string& line : textLines) {
        if (line.size() < 40 || line.find("Project Gutenberg") != std::string::npos ||
            line.find("Dear Sir") != std::string::npos)
            continue; // titles, and the letter that the plain-text code path joins
        ++paragraphs;
        EXPECT_TRUE(std::any_of(htmlLines.begin(), htmlLines.end(),
                                [&](const std::string& h) { return h.find(line) != std::string::npos; }))
            << line;
    }
    EXPECT_GT(paragraphs, 30);
    // Paragraph breaks as a text browser makes them: "w3m -dump" of the file
    // gives the same 61 lines of text (and a rule for its hr).
    EXPECT_EQ(std::count_if(htmlLines.begin(), htmlLines.end(), [](const std::string& l) { return !l.empty(); }), 61);
    // The letter in its pre block keeps its lines.
    auto at = std::find(htmlLines.begin(), htmlLines.end(), "Dear Sir,");
    ASSERT_NE(at, htmlLines.end());
    EXPECT_EQ(*(at + 1), "We shall be glad to see you");
    EXPECT_EQ(*(at + 2), "on Tuesday next.");
    // Its heading is a centred bold line, its italics close.
    const std::vector<std::string> withCodes = Lines(html);
    EXPECT_NE(std::find(withCodes.begin(), withCodes.end(), "\x84\x80" "CHAPTER I.\x81"), withCodes.end());
    EXPECT_NE(html.find("\x82scolding\x83"), std::string::npos);
}

// 4. A character from outside never becomes a style code.

TEST_F(OutsideTextTest, CharactersFromOutsideNeverBecomeStyleCodes)
{
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"Windows-1252 euro in plain text", "price.txt", "It cost 5 \x80 then.", "It cost 5 EUR then."},
        {"Windows-1252 low quotes and daggers", "quotes.txt", "\x84Ja\x93, sagte er\x86 \x87 \x82x\x91",
         "\"Ja\", sagte er+ + ,x'"},
        {"underline pair, the rest characters", "pair.txt", "\x87u\x88 \x80 \x84x", "\x87u\x88 EUR \x84x"},
        {"UTF-8 euro, low quote, daggers", "utf8.txt", "\xE2\x82\xAC \xE2\x80\x9E \xE2\x80\xA0 \xE2\x80\xA1 \xE2\x80\xA6",
         "EUR \" + + \x85"},
        {"euro reference in HTML", "ref.htm", "<p>5&#8364; or 5&#x20AC; or 5&euro;</p>", "5EUR or 5EUR or 5EUR"},
        {"RTF unicode euro and dagger", "u.rtf", "{\\rtf1 5\\u8364? \\u8224? \\'80}", "5EUR + EUR"},
        {"the suite's own codes as references", "own.htm", "<p>&#128;bold&#129; &#x82;it&#x83;</p>",
         "\x80" "bold\x81 \x82it\x83"},
    };
    for (const Case& c : cases) {
        const std::string book = Load(c.file, c.bytes);
        EXPECT_EQ(Lines(book), std::vector<std::string>{c.expected}) << c.name;
    }
    // A Windows-1252 file whose codes pair up as the formatting pass expects
    // keeps them as codes.
    EXPECT_EQ(Load("marked.txt", "Some \x80" "bold\x81 and \x82it\x83 \x80" "EUR\x81."), "Some \x80" "bold\x81 and \x82it\x83 \x80" "EUR\x81.");
    EXPECT_EQ(bookencoding::ToBookText("\x80 alone \x82"), "EUR alone ,");
}

// 5. Numeric references: decimal and hexadecimal give the same.

TEST_F(OutsideTextTest, DecimalAndHexadecimalReferencesAgree)
{
    cSharedHTML& html = cSharedHTML::Instance();
    auto decode = [&](std::string text) {
        html.HtmlToChar(text);
        html.HTMLConstToChar(text);
        return text;
    };
    struct Case {
        int number;
        std::string expected;
    } cases[] = {
        {65, "A"},          {128, "\x80"},   {136, "\x88"},   {137, "\x89"}, {150, "\x96"}, {159, "\x9F"},
        {233, "\xE9"},      {255, "\xFF"},   {8224, "+"},     {8225, "+"},   {8222, "\""},  {8364, "EUR"},
        {8220, "\""},       {8217, "'"},     {8230, "..."},   {8226, "\x95"}, {8240, "\x89"}, {8482, "\x99"},
        {8722, "-"},        {8201, " "},     {8203, ""},      {12354, "?"},
    };
    for (const Case& c : cases) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "&#x%X;", c.number);
        EXPECT_EQ(decode("[&#" + std::to_string(c.number) + ";]"), "[" + c.expected + "]") << c.number;
        EXPECT_EQ(decode(std::string("[") + hex + "]"), "[" + c.expected + "]") << hex;
    }
    // The numeric pass alone reads hexadecimal references too.
    std::string alone = "&#x41;&#x2020;";
    html.HTMLConstToChar(alone);
    EXPECT_EQ(alone, "A+");
}

// 6. A letter and its combining mark become the composed letter.

TEST_F(OutsideTextTest, CombiningMarksComposeBeforeTheCodePage)
{
    EXPECT_EQ(Load("nfd.txt", "Cafe\xCC\x81 na\xC3\xAFve Zoe\xCC\x88 s\xCC\xA3 \xEF\xAC\x81"), "Caf\xE9 na\xEFve Zo\xEB s fi");
    EXPECT_EQ(Lines(Load("nfd.rtf", "{\\rtf1 Cafe\\u769? and A\\u778?\\par}")), std::vector<std::string>{"Caf\xE9 and \xC5"});
}

// 7. A UTF-8 file with a stray Windows-1252 byte stays UTF-8.

TEST_F(OutsideTextTest, Utf8WithAStrayByteStaysUtf8)
{
    const std::string text = "\xE2\x80\x9C" "Caf\xC3\xA9 cr\xC3\xA8me,\xE2\x80\x9D she said, "
                             "\xE2\x80\x9Cis na\xC3\xAFve.\xE2\x80\x9D Stray \xE9 and \x93here\x94.";
    EXPECT_EQ(bookencoding::ToBookText(text), "\x93" "Caf\xE9 cr\xE8me,\x94 she said, \x93is na\xEFve.\x94 Stray \xE9 and \x93here\x94.");
    // Mostly Windows-1252 stays Windows-1252.
    EXPECT_EQ(bookencoding::ToBookText("caf\xE9 cr\xE8me na\xEFve \xC3\xA9"), "caf\xE9 cr\xE8me na\xEFve \xC3\xA9");
}

} // namespace
