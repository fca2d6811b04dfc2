#include <gtest/gtest.h>

#include "support/EngineFixtures.h"
#include "engine/PageSlice.h"
#include "engine/ReaderOptions.h"
#include "engine/clsPrintPage.h"
#include "engine/clsReindex.h"
#include "engine/modSubs.h"

namespace {

const clsFontMetrics& FM()
{
    static const clsFontMetrics fm = RecordedMetrics();
    return fm;
}

PageFormat Format(const std::string& text, double lineWidth)
{
    PageFormat f;
    f.Text = text;
    f.LineWidth = lineWidth;
    f.LeftX = 400;
    f.TopY = 300;
    f.LinesPerPage = 20;
    f.Justify = -1;
    f.Indent = -1;
    return f;
}

// Draws one page on a fresh recording surface.
SurfaceRecording Draw(const PageFormat& f, bool screen = true)
{
    SurfaceRecording surface;
    surface.pictureBox = screen;
    surface.SetForeColor(0x112233);
    surface.ClearRecord();
    clsPrintPage page;
    if (screen)
        page.DisplayPage(f, surface, FM());
    else
        page.OutputPage(f, surface, FM());
    return surface;
}

// x of every printed character of the line at y.
std::vector<double> Xs(const SurfaceRecording& s, double y)
{
    std::vector<double> xs;
    for (const auto& p : s.prints)
        if (p.y == y && !p.endLine)
            xs.push_back(p.x);
    return xs;
}

TEST(PageDrawTest, TextIsDrawnOnATransparentBackground)
{
    const SurfaceRecording s = Draw(Format("aa bb", 5000));
    const auto firstPrint = std::find_if(s.calls.begin(), s.calls.end(),
                                         [](const std::string& c) { return c.rfind("Print", 0) == 0; });
    const auto transparent = std::find(s.calls.begin(), s.calls.end(), "FontTransparent=1");
    const auto bkMode = std::find(s.calls.begin(), s.calls.end(), "SetBkMode=1");
    ASSERT_NE(transparent, s.calls.end());
    ASSERT_NE(bkMode, s.calls.end());
    EXPECT_LT(transparent, firstPrint);
    EXPECT_LT(bkMode, firstPrint);
    for (const auto& p : s.prints)
        EXPECT_TRUE(p.transparent);
    EXPECT_EQ(s.PrintedText(), "aa bb\n");
}

TEST(PageDrawTest, FullLinesAreJustifiedToTheRightEdge)
{
    // Line 1 "aaaa bbbb" (850 of 1200) is stretched: its blank takes 400.
    const SurfaceRecording s = Draw(Format("aaaa bbbb cccc dddd", 1200));
    const auto line1 = Xs(s, 300);
    ASSERT_EQ(line1.size(), 9u);
    EXPECT_DOUBLE_EQ(line1.front(), 400);
    EXPECT_DOUBLE_EQ(line1.back() + 100, 400 + 1200);
    EXPECT_DOUBLE_EQ(line1[5], 400 + 400 + 400); // "b" after the stretched blank

    // Justify off: natural widths.
    PageFormat plain = Format("aaaa bbbb cccc dddd", 1200);
    plain.Justify = 0;
    EXPECT_DOUBLE_EQ(Xs(Draw(plain), 300)[5], 400 + 450);
}

TEST(PageDrawTest, ShortLinesParagraphEndsAndCentredLinesAreNotStretched)
{
    // A paragraph's last line (it ends with a line feed) stays left-aligned.
    EXPECT_DOUBLE_EQ(Xs(Draw(Format("aaaa bbbb \n cc", 1000)), 300)[5], 400 + 450);
    // Under 70 % of the line width: not stretched.
    EXPECT_DOUBLE_EQ(Xs(Draw(Format("aa bb cccccccccc", 1000)), 300)[3], 400 + 250);
    // Centred: code 132 and outer blanks do not count; the line is 900 wide.
    const SurfaceRecording c = Draw(Format("\x84" "aaaa bbbb \n x", 2000));
    EXPECT_DOUBLE_EQ(Xs(c, 300).front(), 400 + (2000 - 850) / 2.0);
}

TEST(PageDrawTest, IndentIsDrawnOnlyWhenAsked)
{
    auto firstLetter = [](const SurfaceRecording& s) {
        for (const auto& p : s.prints)
            if (p.text == "y")
                return p.x;
        return -1.0;
    };
    PageFormat f = Format("x \n yy", 5000);
    EXPECT_DOUBLE_EQ(firstLetter(Draw(f)), 400 + 150);
    f.Indent = 0;
    EXPECT_DOUBLE_EQ(firstLetter(Draw(f)), 400);
}

TEST(PageDrawTest, StylesFollowTheCodesAndThePageStart)
{
    PageFormat f = Format("a \x80" "b\x81 c", 5000);
    f.StartItalic = -1;
    const SurfaceRecording s = Draw(f);
    std::string styles;
    for (const auto& p : s.prints)
        if (!p.endLine && p.text != " ")
            styles += std::string(p.text) + (p.bold ? "B" : "") + (p.italic ? "I" : "") + " ";
    EXPECT_EQ(styles, "aI bBI cI ");
    EXPECT_EQ(s.PrintedText(), "a b c\n");
}

// A page that begins inside bold or italic text (a book whose bold runs on
// over pages) is laid out in the styles it is drawn in, as pagination
// measured it: no line runs past the page's right edge, and no justified
// line is squeezed into it.
TEST(PageDrawTest, APageThatBeginsInsideAStyleIsLaidOutInThatStyle)
{
    std::string text;
    for (int paragraph = 0; paragraph < 3; ++paragraph) {
        for (int i = 0; i < 20; ++i)
            text += "word ";
        text += "\n ";
    }
    const double lineWidth = 3000;
    for (const auto& [bold, italic] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{-1, -1}}) {
        for (const int16_t justify : {0, -1}) {
            SCOPED_TRACE(std::to_string(bold) + " " + std::to_string(italic) + " " + std::to_string(justify));
            PageFormat f = Format(text, lineWidth);
            f.StartBold = static_cast<int16_t>(bold);
            f.StartItalic = static_cast<int16_t>(italic);
            f.Justify = justify;
            const SurfaceRecording s = Draw(f);
            ASSERT_FALSE(s.prints.empty());
            double lineY = -1;
            double end = 0; // where the last character on the line ends
            for (const auto& p : s.prints) {
                if (p.endLine)
                    continue;
                double width = 0;
                for (const char c : p.text)
                    width += SurfaceRecording::DefaultCharWidth(static_cast<unsigned char>(c), p.bold, p.italic);
                if (p.y == lineY) {
                    EXPECT_GE(p.x + 1e-6, end) << "'" << p.text << "' at " << p.x << ", " << p.y;
                }
                lineY = p.y;
                end = p.x + width;
                EXPECT_LE(end, f.LeftX + lineWidth + 1e-6) << "'" << p.text << "' at " << p.x << ", " << p.y;
            }
        }
    }
}

TEST(PageDrawTest, SearchTermIsHighlightedOnScreenOnly)
{
    auto colours = [](const SurfaceRecording& s) {
        std::string out;
        for (const auto& p : s.prints)
            if (!p.endLine)
                out += p.colour == 0x00B000 ? 'H' : '.';
        return out;
    };
    PageFormat f = Format("aaaa", 5000);
    f.SearchTerm = "AA";
    // The second match starts at a character already drawn: 3 and 4 stay plain.
    EXPECT_EQ(colours(Draw(f)), "HH..");
    f.Text = "xx Word yy word";
    f.SearchTerm = "word";
    EXPECT_EQ(colours(Draw(f)), "...HHHH....HHHH");
    EXPECT_EQ(colours(Draw(f, false)), "...............");
    for (const char* none : {"Search Term", "   ", ""}) {
        f.SearchTerm = none;
        EXPECT_EQ(colours(Draw(f)), "...............") << none;
    }
    // A term split by a style code is not found.
    f.Text = "wo\x80rd";
    f.SearchTerm = "word";
    EXPECT_EQ(colours(Draw(f)), "....");
    // The ink is back to its colour after the page.
    EXPECT_EQ(Draw(f).ForeColor(), 0x112233u);
}

TEST(PageDrawTest, EmptyLinesAdvanceByALineAndTheExtraSpacing)
{
    PageFormat f = Format("a \n  \n b", 5000);
    f.ExtraLineSpacing = 60;
    const SurfaceRecording s = Draw(f);
    std::vector<double> ys;
    for (const auto& p : s.prints)
        if (p.endLine)
            ys.push_back(p.y);
    EXPECT_EQ(ys, (std::vector<double>{300, 600, 900}));
}

TEST(PageDrawTest, PaintPictureBoxDrawsOrReportsPrinterError)
{
    ScriptedHost host;
    HostScope scope(host);
    host.AddPicture(480);
    SurfaceRecording target;
    clsPrintPage page;
    page.PaintPictureBox(target, host.boxes[0], 1000, 2000);
    ASSERT_EQ(target.pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(target.pictures[0].x, 1000);
    EXPECT_DOUBLE_EQ(target.pictures[0].y, 2000);
    EXPECT_TRUE(host.messages.empty());

    engine::PictureBox empty;
    page.PaintPictureBox(target, empty, 0, 0);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Printer Error!: Invalid picture"}));
}

// Pages cut from the page table lay out in no more lines than the page has,
// and no line is wider than the line width: also where a paragraph's last
// word carries its line feed, or a chapter's last word the page-break code.
TEST(PageDrawTest, RenderedPagesFitThePagesPaginationCounted)
{
    const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,", "well-known"};
    auto makeBook = [&](const char* paragraphEnd, const char* chapterEnd) {
        std::string book;
        for (int i = 0; i < 3000; ++i) {
            book += words[(i * 7 + i / 5) % 10];
            book += i % 211 == 210 ? chapterEnd : i % 37 == 36 ? paragraphEnd : " ";
        }
        return book;
    };
    struct Case {
        const char* name;
        std::string book;
    };
    const Case cases[] = {
        {"break tokens", makeBook(". \n ", ". \n ")},
        {"line ends and page breaks on the words", makeBook(".\n   ", ".\x86 \n  \n  \n  \n  \n Chapter ")},
    };
    const double lineWidth = 3000;
    for (const Case& c : cases) {
        clsReindex engine;
        engine.SetWidthTables(FM());
        PageTable table;
        const int lines = 12;
        std::string text = c.book;
        engine.NewReindexFile(text, false, table, true, 0, lineWidth, lines, 240);
        ASSERT_GT(table.Numberpages, 20) << c.name;
        std::string drawnWords;
        for (int p = 1; p <= table.Numberpages; ++p) {
            PageFormat f = Format(engine::LaidOutPageText(text, table, p), lineWidth);
            f.TextGoesOn = p < table.Numberpages;
            f.LinesPerPage = lines;
            SurfaceRecording s;
            clsPrintPage page;
            page.OutputPage(f, s, FM());
            EXPECT_LE(page.LineCount(), lines) << c.name << ", page " << p;
            for (int i = 1; i <= page.LineCount(); ++i) {
                std::string line = clsPrintPage::Cleaned(page.Lines()[static_cast<size_t>(i)]);
                std::erase(line, '\n');
                EXPECT_LE(FM().WordWidth(false, false, modSubs::TrimRight(line)), lineWidth)
                    << c.name << ", page " << p << ", line " << i << ": " << line;
            }
            drawnWords += s.PrintedText();
        }
        // Every word is drawn once, in order.
        auto squash = [](const std::string& s) {
            std::string out;
            for (char ch : s) {
                const auto c = static_cast<unsigned char>(ch);
                if (c != ' ' && c != '\n' && !(c >= 0x80 && c <= 0x88))
                    out += ch;
            }
            return out;
        };
        EXPECT_EQ(squash(drawnWords), squash(c.book)) << c.name;
    }
}

} // namespace

#include <random>

namespace {

// Random books of short words, style codes, line ends, page breaks, chapter
// heads, double blanks and words that begin with a dash, cut into pages by
// the page table, with the paragraph indent on and off: the layout of no page
// needs more lines than the page has.
TEST(PageDrawTest, NoPageOfARandomBookNeedsMoreLinesThanItHas)
{
    const clsFontMetrics tables[] = {FM(), UnevenMetrics()};
    const char* pieces[] = {"word", "wellknown", "-dash", "a", "\n", "\x80" "bold", "bold\x81", "\x82" "it",
                            "it\x83", "end.\x86", "Chapter", "IX", "\x85", "\x97", "\x87" "under\x88"};
    std::mt19937 rng(4711);
    for (int round = 0; round < 80; ++round) {
        std::string book;
        const int words = 400 + static_cast<int>(rng() % 1500);
        for (int i = 0; i < words; ++i) {
            book += pieces[rng() % std::size(pieces)];
            book += rng() % 12 == 0 ? " \n " : rng() % 15 == 0 ? "  " : " ";
        }
        const clsFontMetrics& fm = tables[round % 2];
        const double lineWidth = 500 + rng() % 4000;
        const int lines = 1 + static_cast<int>(rng() % 25);
        clsReindex engine;
        engine.SetWidthTables(fm);
        PageTable table;
        std::string text = book;
        engine.NewReindexFile(text, false, table, true, 0, lineWidth, lines, 240);
        for (int p = 1; p <= table.Numberpages; ++p) {
            PageFormat f = Format(engine::LaidOutPageText(text, table, p), lineWidth);
            f.TextGoesOn = p < table.Numberpages;
            f.LinesPerPage = static_cast<int16_t>(lines);
            f.Indent = round % 3 == 0 ? 0 : -1;
            f.StartBold = table.BoldIndex[p] ? -1 : 0;
            f.StartItalic = table.ItalicIndex[p] ? -1 : 0;
            SurfaceRecording s;
            clsPrintPage page;
            page.LayOut(f, s, fm);
            ASSERT_LE(page.LineCount(), lines) << "round " << round << ", page " << p << " of "
                                               << table.Numberpages << ": " << f.Text;
        }
    }
}

} // namespace
