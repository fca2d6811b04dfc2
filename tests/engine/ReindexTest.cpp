#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/BookTestAccess.h"
#include "support/EngineFixtures.h"
#include "support/NestedStylesBook.h"
#include "LiteralReindex.h"
#include "core/cSharedLogging.h"
#include "engine/PageSlice.h"
#include "engine/clsPrintPage.h"
#include "engine/clsReindex.h"
#include "engine/modSubs.h"
#include "formats/BookText.h"

namespace {

struct Result {
    PageTable table;
    std::string text;
};

// Starts of pages 1 to the page count.
std::vector<int32_t> Starts(const PageTable& t)
{
    return std::vector<int32_t>(t.PageIndex.begin() + 1, t.PageIndex.begin() + 1 + t.Numberpages);
}

std::vector<int> Bold(const PageTable& t)
{
    return std::vector<int>(t.BoldIndex.begin() + 1, t.BoldIndex.begin() + 1 + t.Numberpages);
}

Result Paginate(std::string text, double lineWidth, int lines, bool initial = false, int firstPage = 1,
                clsReindex::Events* events = nullptr, int32_t loc = 0)
{
    clsReindex engine;
    engine.SetWidthTables(RecordedMetrics());
    engine.SetEvents(events);
    Result r;
    r.table.Numberpages = firstPage;
    engine.NewReindexFile(text, initial, r.table, true, loc, lineWidth, lines, 240);
    r.text = text;
    return r;
}

std::string Words(int n, const std::string& word = "aaaa")
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + word;
    return s;
}

// Page p of a pagination as the renderer gets it, with the paragraph indent
// pagination reserves.
PageFormat PageOf(const Result& r, int32_t page, double lineWidth, int lines)
{
    PageFormat f;
    f.Text = engine::LaidOutPageText(r.text, r.table, page);
    f.TextGoesOn = page < r.table.Numberpages;
    f.LineWidth = lineWidth;
    f.LinesPerPage = static_cast<int16_t>(lines);
    f.Indent = -1;
    f.StartBold = r.table.BoldIndex[static_cast<size_t>(page)] ? -1 : 0;
    f.StartItalic = r.table.ItalicIndex[static_cast<size_t>(page)] ? -1 : 0;
    f.StartUnderline = r.table.UnderlineIndex[static_cast<size_t>(page)] ? -1 : 0;
    return f;
}

// The lines the page renderer makes of page p of a pagination with the
// recorded tables, without their codes.
std::vector<std::string> RenderedLines(const Result& r, int32_t page, double lineWidth, int lines)
{
    SurfaceRecording surface;
    clsPrintPage renderer;
    renderer.LayOut(PageOf(r, page, lineWidth, lines), surface, RecordedMetrics());
    std::vector<std::string> drawn;
    for (int32_t i = 1; i <= renderer.LineCount(); ++i)
        drawn.push_back(clsPrintPage::Cleaned(renderer.Lines()[static_cast<size_t>(i)]));
    return drawn;
}

TEST(ReindexTest, PagesStartAtTheSeparatorBeforeTheirFirstWord)
{
    // "aaaa " is 450 twips: two words to a 1000-twip line, two lines a page.
    // The last word that does not fit takes a line of its own like any other;
    // a text that ends on a page's last line ends on that page.
    EXPECT_EQ(Starts(Paginate(Words(7), 1000, 2).table), (std::vector<int32_t>{1, 20}));
    EXPECT_EQ(Starts(Paginate(Words(9), 1000, 2).table), (std::vector<int32_t>{1, 20, 40}));
    EXPECT_EQ(Starts(Paginate(Words(8), 1000, 2).table), (std::vector<int32_t>{1, 20}));
}

TEST(ReindexTest, EmptyTextCoverPageAndTinyPages)
{
    const Result empty = Paginate("", 1000, 5);
    EXPECT_EQ(Starts(empty.table), (std::vector<int32_t>{1}));

    const Result cover = Paginate(Words(3), 1000, 5, false, 2);
    EXPECT_EQ(Starts(cover.table), (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(cover.table.BoldIndex[1]);

    // One line a page (or less): every line closes its page.
    EXPECT_EQ(Paginate(Words(6), 1000, 1).table.Numberpages, 3);
    EXPECT_EQ(Paginate(Words(6), 1000, 0).table.Numberpages, 3);
}

TEST(ReindexTest, LineEndsAndPageBreaks)
{
    // A break token closing a page: the next page starts at its line feed.
    const Result token = Paginate("aaaa \n aaaa \n aaaa \n aaaa", 5000, 2);
    EXPECT_EQ(Starts(token.table), (std::vector<int32_t>{1, 13}));
    EXPECT_EQ(token.text[12], '\n');

    // The page-break code ends the page after its line; the next page starts
    // at the separator behind the word that holds it, so that word stays on
    // the page it ends.
    const Result pb = Paginate("aaaa aaaa\x86 aaaa aaaa", 5000, 5);
    EXPECT_EQ(Starts(pb.table), (std::vector<int32_t>{1, 11}));

    // A word that carries a line end (or the page-break code) and does not fit
    // after the line so far takes a line of its own: "aa bb " is 500 twips,
    // "cc " 250 more than a 700-twip line holds.
    EXPECT_EQ(Starts(Paginate("aa bb cc\n dd", 700, 1).table), (std::vector<int32_t>{1, 6, 9}));
    EXPECT_EQ(Starts(Paginate("aa bb cc\x86 dd", 700, 5).table), (std::vector<int32_t>{1, 10}));
}

TEST(ReindexTest, HyphenatedWordsBreakAfterTheirDash)
{
    // "aa " 250 + "well-" 500 fit a 900-twip line, "known " does not; the new
    // page starts with "known" (a dash is no page start), the page before
    // ends with "well-".
    const Result split = Paginate("aa well-known bb", 900, 1);
    EXPECT_EQ(Starts(split.table), (std::vector<int32_t>{1, 9}));
    EXPECT_EQ(engine::LaidOutPageText(split.text, split.table, 1), "aa well-");
    EXPECT_EQ(RenderedLines(split, 1, 900, 1), (std::vector<std::string>{"aa well-"}));
    EXPECT_EQ(RenderedLines(split, 2, 900, 1), (std::vector<std::string>{"known bb"}));
    // A dash that starts a word does not cut it: "-known " (650) stays whole,
    // and "bb" no longer fits after it.
    EXPECT_EQ(Starts(Paginate("aa -known bb", 850, 1).table), (std::vector<int32_t>{1, 3, 10}));
}

TEST(ReindexTest, StylesOpenAtEachPageStart)
{
    // One word to a line and a page: bold opens on page 3 and closes on page 6.
    const Result r = Paginate("a a \x80" "b c d e\x81 f g", 200, 1);
    EXPECT_EQ(Bold(r.table), (std::vector<int>{0, 0, 0, 1, 1, 1, 0, 0}));
}

TEST(ReindexTest, LongWordsAreCutIntoLineWidePieces)
{
    // 100 letters on 1000-twip lines: pieces of 10 letters, one a line, but
    // the last, which stays on the line of the one before. The empty line the
    // first piece ends is the page's empty first line, which the renderer
    // does not draw: three pieces to a page. A page that opens with a later
    // piece starts at that piece's first letter, so each page holds its own
    // share of the word.
    const Result r = Paginate(std::string(100, 'a'), 1000, 3);
    EXPECT_EQ(Starts(r.table), (std::vector<int32_t>{1, 31, 61}));
    // A last word a little wider than a line ends the run.
    EXPECT_EQ(Paginate("aa " + std::string(21, 'a'), 2050, 3).table.Numberpages, 1);
}

// Where a page opens with no separator of its own in front of it, or a page
// break stands in a word wider than a line, every page still starts past the
// page before it: at the separator in front of its first word, or where that
// separator lies on the page before, at the first character of the word (or
// of the piece, or of the part after a dash) that opens it. The literal rule
// makes the same pages.
TEST(ReindexTest, EveryPageStartsPastThePageBeforeIt)
{
    ScriptedHost host;
    host.AddPicture(240 * 20); // taller than a page
    HostScope scope(host);
    const std::string italicWord = "\x82" + std::string(120, 'W') + "\x83\x86"; // as a text file gives it
    const std::string inner = std::string(25, 'x') + "\x86" + std::string(25, 'y');
    struct Case {
        const char* what;
        std::string text;
        double lineWidth;
        int lines;
        std::vector<int32_t> starts;
    };
    const Case cases[] = {
        // Italic pieces of ten letters. The page-break code ends the text: no
        // page follows it.
        {"a long word ending with the page-break code", italicWord + " ", 1000, 22, {1}},
        // Three lines a page (the empty line in front of the first piece is
        // not drawn): a page that opens with a later piece starts at it.
        {"the same on pages of three lines", italicWord + " ", 1000, 3, {1, 31, 61, 91}},
        {"the same after a word", "aa " + italicWord + " bb cc", 1000, 22, {1, 127}},
        // The code inside the word ends it: the page after it opens right
        // behind the code, with the rest of the word cut afresh.
        {"the page-break code inside a long word", "aa " + inner + " bb", 1000, 22, {1, 30}},
        {"the same on pages of two lines", "aa " + inner + " bb", 1000, 2, {1, 14, 30, 55}},
        // A dash right behind the code opens the page after it.
        {"a page-break code before a dash", "aa\x86-bb cc", 5000, 5, {1, 4}},
        // The text's last word cut into pieces opens its page at its blank.
        {"a long last word", "xx yy " + std::string(25, 'z'), 1000, 1, {1, 6, 17}},
        // The empty line in front of a first word too wide for it holds no text
        // and makes no page.
        {"the only word too wide", "aa", 200, 1, {1}},
        {"the first word too wide", "aa bb", 200, 1, {1, 3}},
        {"a line feed opening the text", "\n aa", 1000, 1, {1}},
        // The page in front of a hyphenated word starts at its blank; the pages
        // of its later parts at their first characters.
        {"hyphenated parts", "x a-b-c-d y", 250, 1, {1, 2, 5, 7, 9, 10}},
        // An empty word stays on the line it ends: the next page starts at
        // its blank, in front of the word behind it.
        {"an empty word after a dash", "a- b", 190, 1, {1, 3}},
        // The line feed in the second piece: each piece's page starts at it.
        {"a line feed inside a long word", std::string(15, 'a') + "\n" + std::string(15, 'b') + " cc", 1000, 1,
         {1, 11, 22, 32}},
        // A tag as the text's last word opens its page at its blank.
        {"a tall picture's tag last", "aa [IMG=0]", 1000, 3, {1, 3}},
    };
    const clsFontMetrics fm = RecordedMetrics();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Starts(Paginate(c.text, c.lineWidth, c.lines).table), c.starts);
        std::string text = c.text;
        PageTable literal;
        LiteralReindex(fm, text, false, literal, c.lineWidth, c.lines, 240,
                       [&](int n) { return n == 0 ? host.boxes[0].Height : -1.0; });
        EXPECT_EQ(Starts(literal), c.starts);
    }
}

// An HTML book's "[pb]" becomes the page-break code glued to the first word
// of the block behind it. Whatever that word is (cut at a dash, wider than a
// line, a centred bold heading), the page after the code starts at the first
// character behind it, the page before ends with the code and lays out none
// of the word, the page after opens with it, and page starts rise; the
// literal rule makes the same pages.
TEST(ReindexTest, APageBreakGluedToAWordOpensTheNextPageWithIt)
{
    // A URL of 64 characters on lines of about 19: cut into pieces.
    const std::string url = "http://example.org/" + std::string(34, 'p') + "/index.html";
    struct Case {
        const char* what;
        std::string behind; // the text behind the code, as the HTML conversion leaves it
        std::string opening; // how the first line of the page after the break begins, without codes
    };
    const Case cases[] = {
        {"a word with a dash", "gcc-4.2 builds it. \n ", "gcc-4.2 builds"},
        {"a number with a dash", "Twenty-one years on. \n ", "Twenty-one years"},
        {"a URL wider than a line", url + " was the page. \n ", url.substr(0, 19)},
        {"a centred bold heading", "\x84\x80" "CHAPTER II\x81 \n  \n It was late. \n ", "CHAPTER II\n"},
    };
    const clsFontMetrics fm = RecordedMetrics();
    const double lineWidth = 2000;
    for (const Case& c : cases) {
        // (At three lines a page the text before the code fills its page,
        // and the code starts no page: APageBreakAfterAFullPageMakesNoEmptyPage.)
        for (const int lines : {4, 5, 6}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(lines) + " lines a page");
            const std::string text =
                "The end of the first part came. \n  \n \x86" + c.behind + "More words follow here.";
            const int32_t behindCode = static_cast<int32_t>(text.find('\x86')) + 2;
            const Result r = Paginate(text, lineWidth, lines);
            const std::vector<int32_t> starts = Starts(r.table);
            for (size_t i = 1; i < starts.size(); ++i)
                EXPECT_LT(starts[i - 1], starts[i]) << "page " << i + 1;
            const auto at = std::find(starts.begin(), starts.end(), behindCode);
            if (at == starts.end()) {
                ADD_FAILURE() << "no page starts at " << behindCode << ": " << ::testing::PrintToString(starts);
                continue;
            }
            const int32_t after = static_cast<int32_t>(at - starts.begin()) + 1;

            // The renderer's lines of the pages on either side of the break.
            auto laidOut = [&](int32_t page) { return RenderedLines(r, page, lineWidth, lines); };
            const std::string before = engine::LaidOutPageText(r.text, r.table, after - 1);
            EXPECT_EQ(before.back(), '\x86') << before;
            for (const std::string& line : laidOut(after - 1))
                EXPECT_EQ(line.find(c.opening.substr(0, 3)), std::string::npos) << line;
            const std::vector<std::string> opened = laidOut(after);
            ASSERT_FALSE(opened.empty());
            EXPECT_EQ(opened[0].substr(0, c.opening.size()), c.opening) << opened[0];
            // The heading's bold opens on its own page, with its code.
            EXPECT_FALSE(r.table.BoldIndex[static_cast<size_t>(after)]);

            std::string literalText = text;
            PageTable literal;
            LiteralReindex(fm, literalText, false, literal, lineWidth, lines, 240, [](int) { return -1.0; });
            EXPECT_EQ(Starts(literal), starts);
        }
    }
}

// Sections of one to a dozen one-line paragraphs, a page-break code behind
// each in the forms the loaders leave (between line ends, glued to the next
// section's first word after an empty line, glued to a centred bold
// heading, glued to the end of a word wider than a line where it is a piece
// of its own, behind a line holding only an ellipsis), also in front of the
// text: wherever the text before a code fills its page exactly, or nothing
// comes before it, the code ends its line and starts no page of its own; a
// code with anything drawn in front of it on its page, an ellipsis too,
// closes that page right behind it. Every page draws something (but an
// empty last page past the end of the text), page starts rise, the renderer
// lays each page out in the lines counted for it and keeps a glued heading
// whole on its line, a run shared with helpers makes the same pages, and so
// does the literal rule.
TEST(ReindexTest, APageBreakAfterAFullPageMakesNoEmptyPage)
{
    struct Form {
        const char* what;
        std::string opening;     // in front of the text when it opens with the code
        std::string code;        // between two sections
        std::string sectionEnd;  // behind a section's numbered lines
        bool heading = false;    // each section opens with a centred bold heading
    };
    // 300 letters are six pieces of a 5000-twip line: the code behind them
    // is a piece of its own.
    const std::string longWord(300, 'a');
    const Form forms[] = {
        {"between line ends", "\x86 \n ", " \n \x86 \n ", ""},
        {"glued to a word", "\x86", " \n  \n \x86", ""},
        {"glued to a heading", "\x86", " \n  \n \x86", "", true},
        {"glued to a word wider than a line", "\x86 \n ", "\x86 \n ", " \n " + longWord},
        {"behind an ellipsis", "\x86 \n ", " \n \x86 \n ", " \n \x85"},
    };
    auto book = [](const Form& form, bool codeFirst) {
        std::string text = codeFirst ? form.opening : std::string();
        for (int section = 1; section <= 12; ++section) {
            if (section > 1)
                text += form.code;
            if (form.heading)
                text += "\x84\x80" "CHAPTER " + std::to_string(section) + "\x81 \n ";
            for (int line = 1; line <= section; ++line)
                text += (line > 1 ? " \n " : "") + std::string("Line ") + std::to_string(section) + "." +
                        std::to_string(line);
            text += form.sectionEnd;
        }
        return text;
    };
    // Anything but blanks, line feeds and the codes 128 to 136 other than
    // the ellipsis.
    auto draws = [](std::string_view page) {
        return std::any_of(page.begin(), page.end(), [](char c) {
            return c != ' ' && c != '\n' && (c == '\x85' || !booktext::IsCode(c));
        });
    };
    const double lineWidth = 5000;
    const clsFontMetrics fm = RecordedMetrics();
    for (const Form& form : forms) {
        for (const bool codeFirst : {false, true}) {
            for (const int firstPage : {1, 2}) {
                for (int lines = 3; lines <= 7; ++lines) {
                    SCOPED_TRACE(std::string(form.what) + (codeFirst ? ", the text opening with the code" : "") +
                                 ", first page " + std::to_string(firstPage) + ", " + std::to_string(lines) +
                                 " lines a page");
                    const std::string text = book(form, codeFirst);
                    const Result r = Paginate(text, lineWidth, lines, false, firstPage);
                    const PageTable& t = r.table;
                    std::vector<std::string> rendered;
                    for (int32_t p = firstPage; p <= t.Numberpages; ++p) {
                        if (p > firstPage) {
                            EXPECT_GT(t.PageIndex[static_cast<size_t>(p)], t.PageIndex[static_cast<size_t>(p - 1)])
                                << "page " << p;
                        }
                        const bool pastTheEnd = t.PageIndex[static_cast<size_t>(p)] > static_cast<int32_t>(text.size());
                        EXPECT_TRUE(pastTheEnd || draws(engine::LaidOutPageText(r.text, t, p)))
                            << "page " << p << " of " << t.Numberpages << " draws nothing: \""
                            << engine::LaidOutPageText(r.text, t, p) << "\"";
                        const std::vector<std::string> lineTexts = RenderedLines(r, p, lineWidth, lines);
                        EXPECT_LE(static_cast<int>(lineTexts.size()), lines) << "page " << p;
                        rendered.insert(rendered.end(), lineTexts.begin(), lineTexts.end());
                    }
                    // Each code with anything drawn in front of it on its
                    // page closes that page: the next starts right behind it.
                    for (size_t at = r.text.find('\x86'); at != std::string::npos; at = r.text.find('\x86', at + 1)) {
                        const auto code = static_cast<int32_t>(at) + 1;
                        int32_t p = firstPage;
                        while (p < t.Numberpages && t.PageIndex[static_cast<size_t>(p + 1)] <= code)
                            ++p;
                        const auto from = static_cast<size_t>(t.PageIndex[static_cast<size_t>(p)] - 1);
                        if (draws(std::string_view(r.text).substr(from, at - from))) {
                            EXPECT_TRUE(p < t.Numberpages && t.PageIndex[static_cast<size_t>(p + 1)] == code + 1)
                                << "the code at " << code << " on page " << p << " closes no page";
                        }
                    }
                    if (form.heading) {
                        for (int section = 1; section <= 12; ++section) {
                            const std::string heading = "CHAPTER " + std::to_string(section);
                            EXPECT_TRUE(std::any_of(rendered.begin(), rendered.end(), [&](std::string line) {
                                std::erase(line, '\n');
                                return modSubs::Trim(line) == heading;
                            })) << heading;
                        }
                    }

                    clsReindex shared;
                    shared.SetWidthTables(fm);
                    shared.SetSpread(clsReindex::Spread{64, 2});
                    std::string sharedText = text;
                    PageTable sharedTable;
                    sharedTable.Numberpages = firstPage;
                    shared.NewReindexFile(sharedText, false, sharedTable, true, 0, lineWidth, lines, 240);
                    EXPECT_EQ(Starts(sharedTable), Starts(t));

                    std::string literalText = text;
                    PageTable literal;
                    literal.Numberpages = firstPage;
                    LiteralReindex(fm, literalText, false, literal, lineWidth, lines, 240, [](int) { return -1.0; });
                    EXPECT_EQ(Starts(literal), Starts(t));
                }
            }
        }
    }
    // The section of three lines fills a page of three: the code behind it
    // ends the empty line that opens the next page, whose own lines follow.
    const std::string three = "a \n b \n c \n \x86 \n d \n e";
    EXPECT_EQ(Starts(Paginate(three, lineWidth, 3).table), (std::vector<int32_t>{1, 11, 19}));
}

// A page that a page-break code opens, with nothing but blanks in front of
// the code on it: the code behind a word wider than a line whose pieces
// filled the page before, the code opening the text, the code that no longer
// fits behind a full last line. The code only ends its line there, an empty
// line the renderer does not draw, and pagination leaves no line of the page
// for it: a page it opens that is closed by its line count lays out in all
// its lines, and the line that fills it is on it, not on the page after. The
// literal rule makes the same pages.
TEST(ReindexTest, APageThatAPageBreakCodeOpensIsLaidOutInAllItsLines)
{
    // 100 twips a letter, 50 a blank: 50 letters fill a 5000-twip line, so
    // 300 letters are six pieces and the code behind them a piece of its own.
    const double lineWidth = 5000;
    auto piecesWord = [](char letter) { return std::string(300, letter); };
    {
        // Section 1 fills page 1: three lines, the empty line in front of
        // the word and its six pieces. Page 2 opens with the code, then the
        // empty line of the break token behind it, seven lines, the empty
        // line in front of the next word and that word's first piece.
        std::string text;
        for (int line = 1; line <= 3; ++line)
            text += "Line 1." + std::to_string(line) + " \n ";
        text += piecesWord('a') + "\x86 \n ";
        for (int line = 1; line <= 7; ++line)
            text += "Line 2." + std::to_string(line) + " \n ";
        text += piecesWord('b') + "\x86 \n End";
        const Result r = Paginate(text, lineWidth, 10);
        const auto code = static_cast<int32_t>(text.find('\x86')) + 1;
        const auto secondPiece = static_cast<int32_t>(text.find('b')) + 1 + 50;
        ASSERT_GE(r.table.Numberpages, 3);
        EXPECT_EQ(r.table.PageIndex[2], code);
        EXPECT_EQ(r.table.PageIndex[3], secondPiece) << "the first piece of the next word is not on page 2";
        const std::vector<std::string> page2 = RenderedLines(r, 2, lineWidth, 10);
        EXPECT_EQ(page2.size(), 10u);
        EXPECT_EQ(page2.empty() ? "" : page2.back(), std::string(50, 'b'));
    }

    struct Form {
        const char* what;
        std::string opening;   // in front of the first section
        std::string close;     // behind each section's lines
    };
    // After the indent's 150 twips, nine "Full " (450 each) and "Fullest "
    // (750) leave 50 twips of the line: no room for the code and its blank.
    std::string fullLine;
    for (int word = 0; word < 9; ++word)
        fullLine += "Full ";
    fullLine += "Fullest";
    const Form forms[] = {
        {"behind a word wider than a line", "", piecesWord('a') + "\x86 \n "},
        {"opening the text", "\x86 \n ", piecesWord('a') + " \n "},
        {"behind a full line", "", fullLine + " \x86 \n "},
    };
    const clsFontMetrics fm = RecordedMetrics();
    for (const Form& form : forms) {
        // Sections of one to twenty-three lines, as in a long book of them.
        std::string text = form.opening;
        for (int section = 1; section <= 60; ++section) {
            for (int line = 1; line <= 1 + (section * 7) % 13 + (section % 3) * 5; ++line)
                text += "Line " + std::to_string(section) + "." + std::to_string(line) + " \n ";
            text += form.close;
        }
        text += "End";
        int opened = 0;
        for (int lines = 8; lines <= 30; ++lines) {
            SCOPED_TRACE(std::string(form.what) + ", " + std::to_string(lines) + " lines a page");
            const Result r = Paginate(text, lineWidth, lines);
            const PageTable& t = r.table;
            for (int32_t p = 1; p < t.Numberpages; ++p) {
                const auto start = static_cast<size_t>(t.PageIndex[static_cast<size_t>(p)]);
                const size_t first = r.text.find_first_not_of(' ', start - 1);
                const auto next = static_cast<size_t>(t.PageIndex[static_cast<size_t>(p + 1)]);
                // Opened by a code, closed by its line count (not by a code).
                if (first == std::string::npos || r.text[first] != '\x86' || r.text[next - 2] == '\x86')
                    continue;
                ++opened;
                EXPECT_EQ(static_cast<int>(RenderedLines(r, p, lineWidth, lines).size()), lines)
                    << "page " << p << " starts at " << start << ", the next at " << next;
            }
            std::string literalText = text;
            PageTable literal;
            LiteralReindex(fm, literalText, false, literal, lineWidth, lines, 240, [](int) { return -1.0; });
            EXPECT_EQ(Starts(literal), Starts(t));
        }
        EXPECT_GT(opened, 0) << form.what << ": no page opened by the code and filled";
    }
}

namespace {

// What the renderer draws for page p, printed onto a recording surface: the
// number of lines and their letters (blanks, line feeds and codes left out).
struct Drawn {
    int lines = 0;
    std::string letters;
};

Drawn DrawnPage(const Result& r, int32_t page, double lineWidth, int lines)
{
    SurfaceRecording surface;
    clsPrintPage renderer;
    renderer.OutputPage(PageOf(r, page, lineWidth, lines), surface, RecordedMetrics());
    Drawn drawn;
    for (const SurfaceRecording::PrintCall& c : surface.prints) {
        drawn.letters += DrawnLetters(c.text);
        drawn.lines += c.endLine ? 1 : 0;
    }
    return drawn;
}

int DrawnLineCount(const Result& r, int32_t page, double lineWidth, int lines)
{
    return DrawnPage(r, page, lineWidth, lines).lines;
}

// Draws every page of a pagination and checks it against what pagination
// counted: a page the table closes by its line count draws exactly its
// lines, a page a page-break code closes and the last page draw no more;
// every page draws its own letters, each once, so no page draws nothing.
// Returns the number of full pages; mismatches are counted, the first few
// told.
int CheckEveryPage(const Result& r, double lineWidth, int lines, int& mismatches)
{
    const PageTable& t = r.table;
    int full = 0;
    for (int32_t p = 1; p <= t.Numberpages; ++p) {
        const Drawn drawn = DrawnPage(r, p, lineWidth, lines);
        const bool last = p == t.Numberpages;
        const engine::PageSpan span = engine::SpanOfPage(r.text, t, p);
        const std::string own = r.text.substr(static_cast<size_t>(span.start - 1), static_cast<size_t>(span.length));
        const auto next = last ? 0 : static_cast<size_t>(t.PageIndex[static_cast<size_t>(p + 1)]);
        const bool byCode = !last && r.text.find_last_not_of(' ', next - 2) != std::string::npos &&
                            r.text[r.text.find_last_not_of(' ', next - 2)] == '\x86';
        bool wrong = drawn.letters != DrawnLetters(own) || drawn.lines == 0 || drawn.lines > lines;
        if (!last && !byCode) {
            ++full;
            wrong = wrong || drawn.lines != lines;
        }
        if (wrong && ++mismatches <= 5)
            ADD_FAILURE() << "page " << p << " of " << t.Numberpages << " draws " << drawn.lines << " lines of "
                          << lines << " (\"" << drawn.letters << "\"): \"" << own << "\"";
    }
    return full;
}

// A long book of sections of paragraphs, a page-break code between two in
// each form the loaders and the chapter setup leave it: glued to the word in
// front or behind, on a line of its own, between empty lines, behind a style
// code, with or without a line end behind it, with a blank and text behind
// it. opening stands in front of the first section.
std::string SectionedBook(uint32_t seed, int sections, const std::string& opening)
{
    // Hyphenated words break after their dash, also at a page's end; bold
    // opened by one word and closed by another runs on over line ends; words
    // that end in a dash end paragraphs, as a man page's cut words do; dashed
    // addresses stand in bold and italic.
    static const char* const words[] = {"the",   "reader",     "turned",          "another",       "page,",
                                        "known", "and",        "\x80" "bold\x81", "\x82" "quiet\x83", "evening",
                                        "light", "fell.",      "well-known",      "half-lit",      "\x80" "loud",
                                        "soft\x81", "equiva-", "\x80https://wiki.example.org/packaging-guide/distro-info-data\x81",
                                        "\x82" "distro-info-\x83", "(\x80packaging-\x81tools)", "\x82see\x83 \x80packaging-"};
    static const char* const breaks[] = {
        "\x86 \n ",                        // glued to the last word, then a line end
        "\x86",                             // glued to the last word and the next
        " \n \x86 \n ",                     // on a line of its own
        " \n \x86",                         // on its own line, glued to the next word
        " \n  \n \x86 \n  \n ",             // between empty lines
        "\x86 \n  \n  \n  \n  \n \x80",     // as chapter setup leaves it, a bold heading behind
        " \n \x80\x81\x86 \n ",             // behind style codes on its line
        " \x81\x86 \n ",                    // behind a closing code glued to it
        "\x86 ",                            // glued to the last word, a blank and text behind
    };
    std::mt19937 rng(seed);
    std::string text = opening;
    for (int section = 0; section < sections; ++section) {
        if (section > 0) {
            const std::string form = breaks[rng() % std::size(breaks)];
            text += form;
            if (form.back() == '\x80')
                text += "Chapter\x81 \n ";
        }
        const int paragraphs = 1 + static_cast<int>(rng() % 12);
        for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
            if (paragraph > 0)
                text += rng() % 6 == 0 ? " \n  \n " : " \n ";
            const int count = 1 + static_cast<int>(rng() % 40);
            for (int word = 0; word < count; ++word) {
                if (word > 0)
                    text += ' ';
                text += rng() % 300 == 0 ? std::string(70 + rng() % 60, 'm') : words[rng() % std::size(words)];
            }
            if (rng() % 5 == 0)
                text += " equiva-";
        }
    }
    return text;
}

// What may end a text behind its last word: blanks, line ends (a CR LF of the
// file is a line end here), empty lines, a page-break code, style codes.
const char* const kEndings[] = {"",         " ",       "   ",           " \n ",          " \n  \n ",
                                " \n  \n  \n  \n  \n ", "\x86",   " \n \x86 \n  \n ", "\x81 \n ", " \n \x80\x81 "};

} // namespace

// Every page of generated books draws exactly the lines pagination counted
// for it (all of them when the table closes the page by its count), and its
// own letters, each once: around page-break codes of every form, behind a
// style code in front of a code that opens the text, words that end in a
// dash before a line end, dashed addresses in bold and italic, and whatever
// blanks and line ends end the text, at every fill of the last page. No page
// draws nothing.
TEST(ReindexTest, EveryPageOfGeneratedBooksDrawsTheLinesCountedForIt)
{
    const std::string openings[] = {"", "\x86 \n ", "\x81\x86 \n ", "\x80\x81\x86", " \n \x86 \n ", "\x82\x83 \x86 \n "};
    int full = 0;
    int mismatches = 0;
    for (size_t o = 0; o < std::size(openings); ++o) {
        const std::string book = SectionedBook(static_cast<uint32_t>(11 + o), 90, openings[o]);
        for (const double lineWidth : {3000.0, 5000.0}) {
            for (const int lines : {4, 7, 10, 13, 30}) {
                const std::string text = book + kEndings[(o + static_cast<size_t>(lines)) % std::size(kEndings)];
                SCOPED_TRACE("opening " + std::to_string(o) + ", width " + std::to_string(lineWidth) + ", " +
                             std::to_string(lines) + " lines a page");
                full += CheckEveryPage(Paginate(text, lineWidth, lines), lineWidth, lines, mismatches);
            }
        }
    }
    // Texts of one-line paragraphs that end on every line of their last
    // page, with each ending.
    for (const int lines : {4, 7}) {
        for (int count = 1; count <= 2 * lines + 1; ++count) {
            std::string text;
            for (int line = 1; line <= count; ++line)
                text += (line > 1 ? " \n " : "") + std::string(line % 3 ? "Line " : "A well-known equiva- line ") +
                        std::to_string(line);
            for (const char* ending : kEndings) {
                SCOPED_TRACE(std::to_string(count) + " lines on pages of " + std::to_string(lines) + ", ending \"" +
                             ending + "\"");
                const Result r = Paginate(text + ending, 5000, lines);
                EXPECT_EQ(r.table.Numberpages, (count + lines - 1) / lines);
                full += CheckEveryPage(r, 5000, lines, mismatches);
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << full << " full pages";

    // A style code in front of the code that opens the text: the line the
    // code ends holds the switch, and is drawn and counted.
    std::string styled = "\x80\x86 \n \x81";
    for (int line = 1; line <= 12; ++line)
        styled += (line > 1 ? " \n " : "") + std::string("Line ") + std::to_string(line);
    const Result r = Paginate(styled, 5000, 10);
    ASSERT_EQ(r.table.Numberpages, 2);
    EXPECT_EQ(DrawnLineCount(r, 1, 5000, 10), 10);
    const std::string page1 = engine::LaidOutPageText(r.text, r.table, 1);
    EXPECT_NE(page1.find("Line 8"), std::string::npos);
    EXPECT_EQ(page1.find("Line 9"), std::string::npos);
}

namespace {

// Paginates text alone and shared with helpers (which must agree), and lays
// every page out from its record, its start and the styles open there, as
// the page renderer does: each page must have, line for line, the lines the
// run counted for it. Mismatches are counted, the first few told.
int CompareEveryPageWithItsRecord(const std::string& text, const clsFontMetrics& fm, double lineWidth, int lines,
                                  clsReindex::Spread spread, int& mismatches)
{
    clsReindex engine;
    engine.SetWidthTables(fm);
    engine.SetSpread(clsReindex::Spread{});
    std::vector<clsReindex::CountedLine> counted;
    ReindexTestAccess::TellCountedLines(engine, &counted);
    Result r;
    r.text = text;
    engine.NewReindexFile(r.text, false, r.table, true, 0, lineWidth, lines, 240);

    clsReindex shared;
    shared.SetWidthTables(fm);
    shared.SetSpread(spread);
    std::string sharedText = text;
    PageTable sharedTable;
    shared.NewReindexFile(sharedText, false, sharedTable, true, 0, lineWidth, lines, 240);
    EXPECT_EQ(sharedTable.Numberpages, r.table.Numberpages);
    EXPECT_EQ(sharedTable.PageIndex, r.table.PageIndex);
    EXPECT_EQ(sharedTable.BoldIndex, r.table.BoldIndex);
    EXPECT_EQ(sharedTable.ItalicIndex, r.table.ItalicIndex);
    EXPECT_EQ(sharedTable.UnderlineIndex, r.table.UnderlineIndex);

    const PageTable& t = r.table;
    auto lineText = [&](const clsReindex::PageLine& l) {
        const int64_t to = std::min<int64_t>(l.To, static_cast<int64_t>(r.text.size()) + 1);
        return l.From < to ? r.text.substr(static_cast<size_t>(l.From - 1), static_cast<size_t>(to - l.From))
                           : std::string();
    };
    for (int32_t p = 1; p <= t.Numberpages; ++p) {
        std::vector<clsReindex::PageLine> own;
        for (const clsReindex::CountedLine& c : counted)
            if (c.page == p)
                own.push_back(c.line);
        const engine::PageSpan span = engine::SpanOfPage(r.text, t, p);
        const size_t at = static_cast<size_t>(p);
        std::vector<clsReindex::PageLine> laid =
            clsReindex::LayOutPage(engine::LaidOutPageText(r.text, t, p), p < t.Numberpages,
                                   {t.BoldIndex[at] != 0, t.ItalicIndex[at] != 0, t.UnderlineIndex[at] != 0}, fm,
                                   lineWidth, lines);
        for (clsReindex::PageLine& l : laid) {
            l.From += span.start - 1;
            l.To += span.start - 1;
        }
        const size_t n = std::max(own.size(), laid.size());
        for (size_t i = 0; i < n; ++i) {
            const bool same = i < own.size() && i < laid.size() && own[i].From == laid[i].From &&
                              own[i].To == laid[i].To && own[i].Indented == laid[i].Indented;
            if (same)
                continue;
            if (++mismatches <= 5)
                ADD_FAILURE() << "page " << p << " of " << t.Numberpages << " (" << own.size() << " lines counted, "
                              << laid.size() << " laid out from its record), line " << i + 1 << ": counted \""
                              << (i < own.size() ? lineText(own[i]) : "-") << "\", laid out \""
                              << (i < laid.size() ? lineText(laid[i]) : "-") << "\"";
            break;
        }
    }
    return t.Numberpages;
}

} // namespace

// Books whose styles nest many levels deep and stay open across many pages,
// whose blocks end inside open stretches (bold off, the centring code, bold
// on in one word) and whose words are cut at dashes: every page laid out
// from its record has, line for line, the lines the run counted for it, at
// several widths and page lengths, alone and shared with helpers, and draws
// them all on the screen and on paper.
TEST(ReindexTest, PagesOfNestedStylesLayOutFromTheirRecordLineForLine)
{
    const clsFontMetrics tables[] = {RecordedMetrics(), UnevenMetrics()};
    int pages = 0;
    int mismatches = 0;
    int drawMismatches = 0;
    for (const int depth : {40, 90, 140}) {
        const std::string book = NestedStylesBook(static_cast<uint32_t>(depth), 40000, depth);
        for (size_t f = 0; f < std::size(tables); ++f) {
            for (const double lineWidth : {2600.0, 4100.0}) {
                for (const int lines : {7, 30}) {
                    SCOPED_TRACE("depth " + std::to_string(depth) + ", tables " + std::to_string(f) + ", width " +
                                 std::to_string(lineWidth) + ", " + std::to_string(lines) + " lines a page");
                    pages += CompareEveryPageWithItsRecord(book, tables[f], lineWidth, lines,
                                                           clsReindex::Spread{20000, 3}, mismatches);
                }
            }
        }
        // The renderer draws every page's lines, its own letters once.
        SCOPED_TRACE("drawn, depth " + std::to_string(depth));
        CheckEveryPage(Paginate(book, 4100, 30), 4100, 30, drawMismatches);
    }
    EXPECT_EQ(mismatches, 0) << "of " << pages << " pages";
    EXPECT_EQ(drawMismatches, 0);
}

// A text ends on its last text page, on the screen and in print, whatever
// ends it: a page-break code in any form (glued to the last word, on a line
// of its own, with or without a line end behind it), blanks, line ends and
// empty lines, also where the last word fills its page.
TEST(ReindexTest, WhateverEndsTheTextMakesNoPageThatDrawsNothing)
{
    std::string twenty;
    for (int line = 1; line <= 19; ++line)
        twenty += "Line " + std::to_string(line) + " \n ";
    twenty += "The end.";
    const struct {
        const char* what;
        std::string end;
    } forms[] = {
        {"nothing", ""},
        {"page break glued", "\x86"},
        {"page break glued, a line end behind", "\x86 \n "},
        {"page break on its own line", " \n \x86"},
        {"page break on its own line, a line end behind", " \n \x86 \n "},
        {"page break behind a style code", " \x81\x86 \n "},
        {"a blank", " "},
        {"a line end", " \n "},
        {"empty lines", " \n  \n  \n  \n "},
        {"a style code on a line of its own", " \n \x81 \n "},
    };
    for (const auto& form : forms) {
        for (const int lines : {4, 5, 7, 10, 12, 20, 30}) {
            SCOPED_TRACE(std::string(form.what) + ", " + std::to_string(lines) + " lines a page");
            const Result r = Paginate(twenty + form.end, 5000, lines);
            EXPECT_EQ(r.table.Numberpages, (20 + lines - 1) / lines);
            const int32_t last = r.table.Numberpages;
            EXPECT_NE(engine::LaidOutPageText(r.text, r.table, last).find("The end."), std::string::npos);
            EXPECT_EQ(DrawnLineCount(r, last, 5000, lines), 20 - (last - 1) * lines);
        }
    }
}

TEST(ReindexTest, PicturesReserveTheirHeightInSpacerLines)
{
    ScriptedHost host;
    host.AddPicture(480); // 480 / 240 + 1 = 3 lines
    host.AddPicture(240 * 20);
    HostScope scope(host);

    const Result first = Paginate("aa [IMG=0] bb", 5000, 10, true);
    EXPECT_EQ(first.text, "aa [IMG=0] \n  \n  \n bb");
    // Reserved lines and the spacer lines read afterwards both count.
    const Result again = Paginate(first.text, 5000, 10, false);
    EXPECT_EQ(again.text, first.text);
    EXPECT_EQ(Starts(again.table), Starts(first.table));

    // Without an initial run nothing is inserted.
    EXPECT_EQ(Paginate("aa [IMG=0] bb", 5000, 10, false).text, "aa [IMG=0] bb");

    // A picture taller than a page: the page before it closes, the picture
    // page holds the tag and a page of spacer lines.
    const Result tall = Paginate("aa [IMG=1] bb", 5000, 5, true);
    EXPECT_EQ(tall.table.PageIndex[2], 3);
    EXPECT_EQ(std::count(tall.text.begin(), tall.text.end(), '\n'), 10);

    // A tag naming no picture counts one line and is logged.
    cSharedLogging::Instance().ResetForTests();
    const Result missing = Paginate("aa [IMG=7] bb", 5000, 10, true);
    EXPECT_EQ(missing.text, "aa [IMG=7] \n bb");
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "91-Object variable or With block variable not set in NewReindexFile of module clsReindex");
}

struct EventLog : clsReindex::Events {
    clsReindex* engine = nullptr;
    PageTable* table = nullptr;
    std::vector<std::string> seen;
    void PassedPage(int32_t loc) override
    {
        seen.push_back("Passed " + std::to_string(loc) + " at " + std::to_string(table->Numberpages)
                       + (engine->Paginating() ? " running" : ""));
    }
    void FinishedReindex() override { seen.push_back("Finished"); }
    void CurrentPage(int32_t count) override
    {
        seen.push_back("Count " + std::to_string(count) + (engine->Paginating() ? " running" : ""));
    }
};

TEST(ReindexTest, ProgressEventsComeInTheirOrder)
{
    auto run = [](const std::string& text, int32_t loc) {
        clsReindex engine;
        engine.SetWidthTables(RecordedMetrics());
        PageTable table;
        EventLog log;
        log.engine = &engine;
        log.table = &table;
        engine.SetEvents(&log);
        std::string t = text;
        engine.NewReindexFile(t, false, table, true, loc, 1000, 1, 240);
        EXPECT_FALSE(engine.Paginating());
        return log.seen;
    };
    // Ten one-line pages: passed as soon as the fifth page is opened.
    EXPECT_EQ(run(Words(20), 0),
              (std::vector<std::string>{"Passed 0 at 5 running", "Count 10 running", "Finished"}));
    // Three pages: passed after the last count, which comes while running.
    EXPECT_EQ(run(Words(6), 0), (std::vector<std::string>{"Count 3 running", "Passed 0 at 3", "Finished"}));
    // Fifty pages: one count at 25 and one at 50 while running.
    const auto fifty = run(Words(100), 60);
    EXPECT_EQ(std::count(fifty.begin(), fifty.end(), "Count 25 running"), 1);
    EXPECT_EQ(fifty.back(), "Finished");
}

TEST(ReindexTest, PageArraysGrowByHalfKeepingEveryStart)
{
    // One word "a" to a page: page p starts at the blank before word p.
    const Result r = Paginate(Words(13600, "a"), 200, 1);
    EXPECT_EQ(r.table.Numberpages, 13600);
    EXPECT_EQ(r.table.UBound(), 20250); // 6000, 9000, 13500, 20250
    for (int p = 2; p < r.table.Numberpages; ++p)
        ASSERT_EQ(r.table.PageIndex[p], 2 * p - 2) << p;
}

// Generated books: words with dashes, codes, line and page breaks, long words
// with codes inside, pictures; also texts with no blank at all.
std::string GenerateBook(std::mt19937& rng, size_t words, bool blankFree)
{
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::string letters = "abcdefghijklmnop-";
    std::string text;
    for (size_t i = 0; i < words; ++i) {
        std::string word;
        const int kind = pick(40);
        if (kind == 0) {
            word = "\n";
        } else if (kind == 1) {
            word = "[IMG=" + std::to_string(pick(4)) + "]";
        } else if (kind == 2) {
            const int len = 21 + pick(300);
            for (int j = 0; j < len; ++j)
                word += pick(50) == 0 ? static_cast<char>(0x80 + pick(9)) : letters[static_cast<size_t>(pick(16))];
        } else {
            const int len = 1 + pick(12);
            for (int j = 0; j < len; ++j)
                word += letters[static_cast<size_t>(pick(static_cast<int>(letters.size())))];
            if (pick(15) == 0)
                word.insert(static_cast<size_t>(pick(static_cast<int>(word.size()))), 1,
                            static_cast<char>(0x80 + pick(9)));
        }
        if (!text.empty() && !blankFree)
            text += pick(20) == 0 ? "  " : " ";
        text += word;
    }
    return text;
}

TEST(ReindexTest, LinearRunMatchesTheLiteralRule)
{
    ScriptedHost host;
    host.AddPicture(100);
    host.AddPicture(1000);
    host.AddPicture(5000);
    HostScope scope(host);
    auto height = [&](int n) { return n >= 0 && n < 3 ? host.boxes[static_cast<size_t>(n)].Height : -1.0; };

    // Two sets of tables: even widths (where a beginning often matches the
    // line width exactly) and uneven ones.
    const clsFontMetrics tables[] = {RecordedMetrics(), UnevenMetrics()};

    std::mt19937 rng(20240611);
    int compared = 0;
    for (int round = 0; round < 60; ++round) {
        const bool blankFree = round % 6 == 5;
        const std::string book = GenerateBook(rng, blankFree ? 40 : 300 + rng() % 900, blankFree);
        const clsFontMetrics& fm = tables[round % 2];
        const double lineWidth = 300 + rng() % 4000;
        const int lines = 1 + static_cast<int>(rng() % 30);
        for (bool initial : {true, false}) {
            std::string literalText = book;
            PageTable literal;
            literal.Numberpages = 1 + round % 2;
            LiteralReindex(fm, literalText, initial, literal, lineWidth, lines, 240, height);

            clsReindex engine;
            engine.SetWidthTables(fm);
            std::string text = book;
            PageTable linear;
            linear.Numberpages = 1 + round % 2;
            engine.NewReindexFile(text, initial, linear, true, 0, lineWidth, lines, 240);

            ASSERT_EQ(text, literalText) << "round " << round;
            ASSERT_EQ(linear.Numberpages, literal.Numberpages) << "round " << round;
            ASSERT_EQ(linear.PageIndex, literal.PageIndex) << "round " << round;
            ASSERT_EQ(linear.BoldIndex, literal.BoldIndex) << "round " << round;
            ASSERT_EQ(linear.ItalicIndex, literal.ItalicIndex) << "round " << round;
            ASSERT_EQ(linear.UnderlineIndex, literal.UnderlineIndex) << "round " << round;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 120);
}

// Short words of every length up to past the longest never cut, with accented
// letters, dashes first, inside and last, doubled blanks and codes, measured
// with widths that no float sum holds exactly: the pages are the literal
// rule's, alone and shared with helpers, at many line widths.
TEST(ReindexTest, ShortWordsOfEveryLengthMatchTheLiteralRule)
{
    SurfaceRecording fractional([](unsigned char c, bool bold, bool italic) {
        return (c == ' ' ? 40.3 : 37.1 + (c * 7) % 61 * 0.173) + (bold ? 9.7 : 0) + (italic ? 4.1 : 0);
    });
    clsFontMetrics fm;
    fm.MakeArrays(fractional, "Fractional", 10);

    std::mt19937 rng(20261214);
    const std::string letters = "abcdefghijklmnop\xe9\xfc";
    std::string book;
    for (int i = 0; i < 6000; ++i) {
        std::string word(1 + rng() % 24, 'a');
        for (char& c : word)
            c = letters[rng() % letters.size()];
        switch (rng() % 12) {
        case 0: word.front() = '-'; break;
        case 1: word[word.size() / 2] = '-'; break;
        case 2: word.back() = '-'; break;
        case 3: word.insert(word.begin(), '\x80'); word += '\x81'; break;
        default: break;
        }
        book += word + (rng() % 15 == 0 ? "  " : " ");
    }
    for (double lineWidth : {500.0, 820.9, 1733.7, 2400.0, 4100.5}) {
        std::string literalText = book;
        PageTable literal;
        LiteralReindex(fm, literalText, false, literal, lineWidth, 7, 240, [](int) { return -1.0; });
        for (const clsReindex::Spread spread : {clsReindex::Spread{}, clsReindex::Spread{3000, 3}}) {
            clsReindex engine;
            engine.SetWidthTables(fm);
            engine.SetSpread(spread);
            std::string text = book;
            PageTable table;
            engine.NewReindexFile(text, false, table, true, 0, lineWidth, 7, 240);
            ASSERT_EQ(table.Numberpages, literal.Numberpages) << lineWidth;
            ASSERT_EQ(table.PageIndex, literal.PageIndex) << lineWidth;
            ASSERT_EQ(table.BoldIndex, literal.BoldIndex) << lineWidth;
        }
    }
}

// A long text's run shared out over helpers makes the same pages, text and
// progress as one thread does: pieces whose styles open at their start are
// guessed wrong, pieces with page breaks, long cut words and line ends of
// their own, and pictures (which end the helpers' work) all meet the sharing.
TEST(ReindexTest, RunsSharedWithHelpersMakeTheSamePages)
{
    ScriptedHost host;
    host.AddPicture(100);
    host.AddPicture(1000);
    host.AddPicture(5000);
    HostScope scope(host);
    const clsFontMetrics tables[] = {RecordedMetrics(), UnevenMetrics()};

    struct Outcome {
        std::string text;
        PageTable table;
        std::vector<std::string> events;
    };
    auto run = [](const clsFontMetrics& fm, const std::string& book, clsReindex::Spread spread, bool initial,
                  int firstPage, double lineWidth, int lines, int32_t loc) {
        clsReindex engine;
        engine.SetWidthTables(fm);
        engine.SetSpread(spread);
        Outcome o;
        o.text = book;
        o.table.Numberpages = firstPage;
        EventLog log;
        log.engine = &engine;
        log.table = &o.table;
        engine.SetEvents(&log);
        engine.NewReindexFile(o.text, initial, o.table, true, loc, lineWidth, lines, 240);
        o.events = log.seen;
        return o;
    };

    std::mt19937 rng(20261214);
    int spreadRuns = 0;
    for (int round = 0; round < 90; ++round) {
        std::string book = GenerateBook(rng, 600 + rng() % 2400, false);
        if (round % 3 != 0) // most books without pictures, whose runs the helpers can share to the end
            for (size_t at = book.find("[IMG="); at != std::string::npos; at = book.find("[IMG=", at))
                book[at] = '(';
        // Line feeds inside words too: such a word that does not fit ends the
        // line before it and its own.
        for (char& c : book)
            if (c >= 'a' && c <= 'p' && rng() % 150 == 0)
                c = '\n';
        const clsFontMetrics& fm = tables[round % 2];
        const double lineWidth = 300 + rng() % 4000;
        const int lines = round % 4 == 0 ? 1 : 1 + static_cast<int>(rng() % 30);
        const int32_t loc = static_cast<int32_t>(rng() % (book.size() + 1));
        const clsReindex::Spread spread{40 + rng() % 400, 1 + static_cast<unsigned>(rng() % 4)};
        const bool initial = round % 2 == 0;
        const int firstPage = 1 + round % 2;
        const Outcome alone = run(fm, book, clsReindex::Spread{}, initial, firstPage, lineWidth, lines, loc);
        const Outcome shared = run(fm, book, spread, initial, firstPage, lineWidth, lines, loc);
        ASSERT_EQ(shared.text, alone.text) << "round " << round;
        ASSERT_EQ(shared.table.Numberpages, alone.table.Numberpages) << "round " << round;
        ASSERT_EQ(shared.table.PageIndex, alone.table.PageIndex) << "round " << round;
        ASSERT_EQ(shared.table.BoldIndex, alone.table.BoldIndex) << "round " << round;
        ASSERT_EQ(shared.table.ItalicIndex, alone.table.ItalicIndex) << "round " << round;
        ASSERT_EQ(shared.table.UnderlineIndex, alone.table.UnderlineIndex) << "round " << round;
        ASSERT_EQ(shared.events, alone.events) << "round " << round;
        spreadRuns += book.size() > 2 * spread.pieceBytes;
    }
    EXPECT_GT(spreadRuns, 80);
}

// Any bytes at all, as a binary file opened as text gives them (codes, line
// feeds, dashes and NULs inside words, words wider than any line, tags), at
// any measures, alone and shared with helpers: the page starts rise strictly
// and stay inside the text, so that every page has a share of the text of
// its own to draw.
TEST(ReindexTest, PageStartsRiseOnAnyBytes)
{
    ScriptedHost host;
    host.AddPicture(100);
    host.AddPicture(240 * 20);
    HostScope scope(host);
    const clsFontMetrics tables[] = {RecordedMetrics(), UnevenMetrics()};

    std::vector<std::string> texts = {
        "\x82" + std::string(120, 'W') + "\x83\x86 ", "\x86-", "-\x86- -", "\n", "\n\n\x86 \n", "\x86\x86 \x86",
        "a-b-c-d-e-f-g-h-i ", std::string(50, '-') + " x", "[IMG=1]", "[IMG=1]-[IMG=0] [IMG=1]",
        std::string(70, 'q') + "\n" + std::string(70, 'r') + "\x86" + std::string(70, 's'), std::string(1, '\0') + "a\0 b",
    };
    std::mt19937 rng(20261215);
    for (int i = 0; i < 300; ++i) {
        std::string bytes;
        const size_t length = 1 + rng() % 3000;
        while (bytes.size() < length) {
            const int kind = static_cast<int>(rng() % 3);
            if (kind == 2 && i % 3 == 2)
                bytes += "[IMG=" + std::to_string(rng() % 3) + "]";
            else if (kind == 1 && i % 3 == 1)
                bytes += " -\n\x86"[rng() % 4];
            else
                bytes += static_cast<char>(rng() % 256);
        }
        texts.push_back(bytes);
    }

    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i));
        const clsFontMetrics& fm = tables[i % 2];
        const double lineWidth = 50 + rng() % 6000;
        const int lines = static_cast<int>(rng() % 30);
        const bool initial = i % 2 == 0;
        const int firstPage = 1 + static_cast<int>(i % 4 / 2);
        const clsReindex::Spread spread{16 + rng() % 200, 1 + static_cast<unsigned>(rng() % 3)};
        std::vector<std::string> made;
        std::vector<PageTable> pages;
        for (const clsReindex::Spread how : {clsReindex::Spread{}, spread}) {
            clsReindex engine;
            engine.SetWidthTables(fm);
            engine.SetSpread(how);
            PageTable table;
            table.Numberpages = firstPage;
            std::string text = texts[i];
            engine.NewReindexFile(text, initial, table, true, 0, lineWidth, lines, 240);
            made.push_back(text);
            pages.push_back(table);
        }
        ASSERT_EQ(made[1], made[0]);
        ASSERT_EQ(pages[1].PageIndex, pages[0].PageIndex);
        const PageTable& t = pages[0];
        const std::string& text = made[0];
        ASSERT_EQ(t.PageIndex[static_cast<size_t>(firstPage)], 1);
        for (int32_t p = firstPage + 1; p <= t.Numberpages; ++p) {
            ASSERT_GT(t.PageIndex[static_cast<size_t>(p)], t.PageIndex[static_cast<size_t>(p - 1)]) << "page " << p;
            ASSERT_LE(t.PageIndex[static_cast<size_t>(p)], static_cast<int64_t>(text.size()) + 1) << "page " << p;
        }
        for (int32_t p = firstPage; p <= t.Numberpages; ++p)
            ASSERT_NO_THROW(engine::LaidOutPageText(text, t, p)) << "page " << p;
    }
}

} // namespace
