// The text each printed page carries: the page's own share of the book, as
// the screen shows it, in every layout. Read back from the recording printer
// half-sheet by half-sheet and put together in page order, the printed
// letters are the book's letters, each once.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>

#include "PrintFixture.h"
#include "printing/Imposition.h"
#include "support/NestedStylesBook.h"

namespace {

// The letters of a text: blanks, line feeds and the markup codes left out.
std::string Letters(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c != ' ' && c != booktext::kLineFeed && !(u >= 0x80 && u <= 0x88))
            out.push_back(c);
    }
    return out;
}

// A word of `length` letters that never repeats a letter pair soon, so a
// letter printed twice or left out shows.
std::string LongWord(size_t length)
{
    std::string word;
    for (size_t i = 0; word.size() < length; ++i)
        word.push_back(static_cast<char>('a' + (i * 7 + i / 26) % 26));
    return word;
}

std::string Prose(int paragraphs)
{
    std::string text;
    for (int i = 1; i <= paragraphs; ++i) {
        if (i > 1)
            text += booktext::kBreakToken;
        text += "Paragraph " + std::to_string(i) + " tells of the \x80quiet harbour\x81 and the boats that sail " +
                "out before dawn, returning late with their nets full.";
    }
    return text;
}

// Where two texts part, with a little of each from there: a failure stays readable.
std::string Difference(const std::string& printed, const std::string& book)
{
    size_t at = 0;
    while (at < printed.size() && at < book.size() && printed[at] == book[at])
        ++at;
    if (at == printed.size() && at == book.size())
        return "";
    return "at letter " + std::to_string(at) + ": printed \"" + printed.substr(at, 12) + "\", book \"" +
           book.substr(at, 12) + "\"";
}

enum class Layout { OneSide, TwoUp, Booklet };

const char* Name(Layout l) { return l == Layout::OneSide ? "one side" : l == Layout::TwoUp ? "two-up" : "booklet"; }

// Chooses the layout in the dialog; footer numbers are kept off the pages.
void Choose(frmPrintBook& d, Layout layout)
{
    d.txtNumberFrom->setText("100000");
    switch (layout) {
    case Layout::OneSide:
        d.optFullPage->setChecked(true);
        d.optOneSide->setChecked(true);
        break;
    case Layout::TwoUp:
        d.optDuplex->setChecked(true);
        d.optTwoUp->setChecked(true);
        break;
    case Layout::Booklet:
        d.optDuplex->setChecked(true);
        d.optBooklet->setChecked(true);
        break;
    }
}

// Opens the dialog on text, chooses the layout and prints.
frmPrintBook& PrintIn(PrintFixture& f, const std::string& text, Layout layout)
{
    frmPrintBook& d = f.Open(text);
    Choose(d, layout);
    d.cmdPrint_Click();
    return d;
}

// The letters printed for each book page, read from the sheets in the order
// the layout places the pages; a page printed twice (two-up) must carry the
// same letters both times.
std::map<int32_t, std::string> PrintedPages(const RecordingPrintDevice& device, Layout layout, int32_t count,
                                            double paperWidth)
{
    imposition::Plan plan;
    const imposition::Positions anywhere;
    if (layout == Layout::OneSide)
        plan = imposition::PlanNormal(1, count, count, false, 0, 0, 0, 100000);
    else if (layout == Layout::TwoUp)
        plan = imposition::PlanTwoUp(1, count, count, anywhere, 100000);
    else
        plan = imposition::PlanBooklet(1, count, count, true, anywhere, 100000);
    std::map<int32_t, std::string> pages;
    size_t side = 0;
    for (const imposition::Placement& at : plan) {
        std::string letters;
        if (side < device.sheets.size())
            for (const auto& t : device.sheets[side].texts) {
                const bool leftHalf = t.x < paperWidth / 2;
                if (layout == Layout::OneSide || leftHalf == (at.half == 0))
                    letters += Letters(t.text);
            }
        if (at.page >= 1 && at.page <= count) {
            auto [it, fresh] = pages.emplace(at.page, letters);
            EXPECT_TRUE(fresh || it->second == letters) << "page " << at.page << " differs between its copies";
        } else {
            EXPECT_EQ(letters, "") << "a page beyond the book carries text";
        }
        if (at.endsSide)
            ++side;
    }
    return pages;
}

// The lines a printed page holds in the dialog's settings.
int32_t PrintedLinesPerPage()
{
    PrintFixture probe;
    const int32_t lines = probe.Open("A line.").LinesPerPage();
    probe.Close();
    return lines;
}

} // namespace

TEST(PrintedText, EveryLetterOfTheBookIsPrintedOnceInEveryLayout)
{
    struct Book {
        const char* what;
        std::string text;
        bool onePage;
    };
    const Book books[] = {
        {"a one-page book", "Hello, small world.", true},
        {"a long word cut across pages", "It starts " + LongWord(6000) + " and ends here.", false},
        {"ordinary prose", Prose(60), false},
    };
    for (const Book& book : books) {
        for (const Layout layout : {Layout::OneSide, Layout::TwoUp, Layout::Booklet}) {
            SCOPED_TRACE(std::string(book.what) + ", " + Name(layout));
            PrintFixture f;
            frmPrintBook& d = PrintIn(f, book.text, layout);
            const int32_t count = d.Pages().Numberpages;
            ASSERT_GE(count, 1);
            EXPECT_EQ(count == 1, book.onePage);
            const std::map<int32_t, std::string> pages = PrintedPages(f.device, layout, count, f.device.Width());
            std::string printed;
            for (int32_t p = 1; p <= count; ++p) {
                const auto it = pages.find(p);
                ASSERT_NE(it, pages.end()) << "page " << p;
                // Only a page that starts past the end of the text (a last
                // page the text just filled) has nothing to print.
                const bool hasText = d.Pages().StartOf(p) <= static_cast<int32_t>(book.text.size());
                EXPECT_EQ(it->second.empty(), !hasText) << "page " << p;
                printed += it->second;
            }
            EXPECT_EQ(Difference(printed, Letters(book.text)), "");
        }
    }
}

// Sections of one-line paragraphs around the printed page's length, a
// page-break code behind each (between line ends, or glued to the next
// section after an empty line): where a section fills its page exactly,
// the code behind it starts no page of its own. Every printed page carries
// letters, in every layout, and every letter is printed once.
TEST(PrintedText, APageBreakBehindAFullPagePrintsNoEmptyPage)
{
    const int32_t lines = PrintedLinesPerPage();
    ASSERT_GT(lines, 3);
    std::string text;
    int section = 0;
    for (const bool glued : {false, true}) {
        for (const int32_t count : {lines - 2, lines - 1, lines, lines + 1, 2 * lines - 1, 2 * lines, 2 * lines + 1}) {
            if (section++ > 0)
                text += glued ? " \n  \n \x86" : " \n \x86 \n ";
            for (int32_t line = 1; line <= count; ++line)
                text += (line > 1 ? " \n " : "") + std::string("Line ") + std::to_string(section) + "." +
                        std::to_string(line);
        }
    }
    for (const Layout layout : {Layout::OneSide, Layout::TwoUp, Layout::Booklet}) {
        SCOPED_TRACE(Name(layout));
        PrintFixture f;
        frmPrintBook& d = PrintIn(f, text, layout);
        const int32_t count = d.Pages().Numberpages;
        const std::map<int32_t, std::string> pages = PrintedPages(f.device, layout, count, f.device.Width());
        std::string printed;
        for (int32_t p = 1; p <= count; ++p) {
            const auto it = pages.find(p);
            ASSERT_NE(it, pages.end()) << "page " << p;
            const bool hasText = d.Pages().StartOf(p) <= static_cast<int32_t>(text.size());
            EXPECT_EQ(it->second.empty(), !hasText) << "page " << p << " of " << count;
            printed += it->second;
        }
        EXPECT_EQ(Difference(printed, Letters(text)), "");
    }
}

// A book whose last line falls at the foot of a page prints that page last,
// whatever ends the text behind its last word (a page-break code in each
// form it takes, blanks, line ends, empty lines), in every layout: the last
// page carries the book's last words, and no page of the book is printed
// without text (with its number alone).
TEST(PrintedText, WhateverEndsTheTextNoPrintedPageIsEmpty)
{
    const int32_t lines = PrintedLinesPerPage();
    ASSERT_GT(lines, 3);
    std::string text;
    for (int32_t line = 1; line < 2 * lines; ++line)
        text += "Line " + std::to_string(line) + " \n ";
    text += "The end.";
    for (const std::string end : {"\x86", "\x86 \n ", " \n \x86", " \n \x86 \n ", " ", " \n ", " \n  \n  \n "}) {
        for (const Layout layout : {Layout::OneSide, Layout::TwoUp, Layout::Booklet}) {
            SCOPED_TRACE(std::string(Name(layout)) + ", ending \"" + end + "\"");
            PrintFixture f;
            frmPrintBook& d = PrintIn(f, text + end, layout);
            ASSERT_EQ(d.Pages().Numberpages, 2);
            const std::map<int32_t, std::string> pages = PrintedPages(f.device, layout, 2, f.device.Width());
            ASSERT_EQ(pages.size(), 2u);
            EXPECT_NE(pages.at(1), "");
            EXPECT_NE(pages.at(2).find("Theend."), std::string::npos) << pages.at(2);
        }
    }
}

// A book whose styles nest many levels deep and stay open across many pages,
// its blocks ending inside open stretches (bold off, the centring code, bold
// on in one word), printed on one side and two-up: no printed page holds more
// lines than a page has, and every letter is printed once.
TEST(PrintedText, PagesOfNestedStylesPrintNoMoreLinesThanAPageHas)
{
    const int32_t lines = PrintedLinesPerPage();
    const std::string book = NestedStylesBook(90, 40000, 90);
    for (const Layout layout : {Layout::OneSide, Layout::TwoUp}) {
        SCOPED_TRACE(Name(layout));
        PrintFixture f;
        frmPrintBook& d = PrintIn(f, book, layout);
        const int32_t count = d.Pages().Numberpages;
        ASSERT_GT(count, 20);
        // Each printed line stands at a height of its own on its half-sheet,
        // one line's pitch below the line before: the lines from the first
        // printed to the last fit on a page.
        for (size_t side = 0; side < f.device.sheets.size(); ++side) {
            std::set<double> heights[2];
            for (const RecordingPrintDevice::Text& t : f.device.sheets[side].texts)
                heights[layout == Layout::TwoUp && t.x >= f.device.Width() / 2 ? 1 : 0].insert(t.y);
            for (const std::set<double>& half : heights) {
                if (half.size() < 2)
                    continue;
                double pitch = *half.rbegin() - *half.begin();
                for (auto it = std::next(half.begin()); it != half.end(); ++it)
                    pitch = std::min(pitch, *it - *std::prev(it));
                const double spanned = std::round((*half.rbegin() - *half.begin()) / pitch) + 1;
                EXPECT_LE(spanned, lines) << "sheet side " << side + 1;
            }
        }
        const std::map<int32_t, std::string> pages = PrintedPages(f.device, layout, count, f.device.Width());
        std::string printed;
        for (const auto& [page, letters] : pages)
            printed += letters;
        EXPECT_EQ(Difference(printed, Letters(book)), "");
    }
}
