// The pages pagination makes of a few generated books, in the measures of
// one-page and of two-page mode, kept in tests/fixtures/engine/
// pagination-output.txt together with the kept tables' rules number
// (KeptLayouts::kLayoutRules) they were made under. A reopened book takes the
// table its last pagination made when the key, which holds that number,
// matches: pages that change while the number stays would show a kept table
// made by other rules. The test fails then and says what to do.
//
// With QUIRELLE_WRITE_PAGINATION_OUTPUT set the test writes the record afresh
// instead of comparing, and refuses to while the pages differ from the record
// under an unchanged rules number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineFixtures.h"
#include "engine/KeptLayouts.h"
#include "engine/clsReindex.h"
#include "formats/BookText.h"
#include "support/Fixtures.h"

namespace {

const char* kRecordFile = "engine/pagination-output.txt";
const char* kRegenerate =
    "QUIRELLE_WRITE_PAGINATION_OUTPUT=1 build/tests/test_engine --gtest_filter='PaginationOutput.*'";

// The numbers of a fixed seed; std::mt19937's sequence is the same everywhere.
class Draw {
public:
    explicit Draw(uint32_t seed) : engine_(seed) {}
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }

private:
    std::mt19937 engine_;
};

// Words of every kind the engine tells apart: short and long, hyphenated,
// beginning with a dash, with punctuation and the typographic characters.
const char* const kWords[] = {
    "a", "I", "of", "to", "the", "and", "sea", "shore,", "wind.", "harbour", "lighthouse", "keeper's",
    "well-known", "North-East", "storm-tossed", "-dash", "mid-September,", "extraordinarily",
    "incomprehensibilities", "\x93quoted\x94", "wait\x85", "then\x97now", "Mr.", "1874;", "(aside)",
};

std::string Word(Draw& draw)
{
    // Now and then a word wider than any line, cut into pieces.
    if (draw.OneIn(211))
        return std::string(70 + draw.Below(60), static_cast<char>('m' + draw.Below(3)));
    return kWords[draw.Below(sizeof kWords / sizeof *kWords)];
}

// Paragraphs of prose joined by break tokens, now and then an empty line.
std::string Prose(uint32_t seed, int words)
{
    Draw draw(seed);
    std::string text;
    int paragraph = 0;
    for (int i = 0; i < words; ++i) {
        if (i > 0) {
            if (paragraph <= 0) {
                text += booktext::kBreakToken;
                if (draw.OneIn(5))
                    text += booktext::kBreakToken;
                text += "  ";
                paragraph = 8 + static_cast<int>(draw.Below(60));
            }
            text += ' ';
        }
        text += Word(draw);
        --paragraph;
    }
    return text;
}

// Prose whose words open and close bold, italics and underlining, across
// pages too, with centred lines and page breaks.
std::string Styled(uint32_t seed, int words)
{
    Draw draw(seed);
    std::string text;
    bool open[3] = {};
    const char on[3] = {booktext::kBoldOn, booktext::kItalicOn, booktext::kUnderlineOn};
    const char off[3] = {booktext::kBoldOff, booktext::kItalicOff, booktext::kUnderlineOff};
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += draw.OneIn(17) ? std::string(booktext::kBreakToken) : std::string(" ");
        std::string word = Word(draw);
        for (int s = 0; s < 3; ++s) {
            if (draw.OneIn(open[s] ? 40 : 90)) {
                if (open[s])
                    word += off[s];
                else
                    word.insert(0, 1, on[s]);
                open[s] = !open[s];
            }
        }
        if (draw.OneIn(150))
            word = booktext::kCentre + word;
        if (draw.OneIn(400))
            word += booktext::kPageBreak;
        text += word;
    }
    return text;
}

// Short lines: a break token after every few words, and a last word without
// a blank after it.
std::string ShortLines(uint32_t seed, int words)
{
    Draw draw(seed);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += draw.OneIn(3) ? std::string(booktext::kBreakToken) : std::string(" ");
        text += Word(draw);
    }
    return text + " endofthebookwithoutanyblankafteritatall";
}

// Prose whose words wider than a line hold the page-break code, at their end
// (as a text file's chapter break leaves it) or inside; the page-break code
// glued to a dash and a word behind it; the code as a word of its own in
// front of a line end (as a "[pb]" of a text leaves it), now and then where
// the text before it has filled its page; and a last word wider than a line
// with no blank after it.
std::string Breaks(uint32_t seed, int words)
{
    Draw draw(seed);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += draw.OneIn(12) ? std::string(booktext::kBreakToken) : std::string(" ");
        std::string word = Word(draw);
        if (draw.OneIn(40)) {
            word = std::string(100 + draw.Below(200), static_cast<char>('m' + draw.Below(3)));
            word.insert(draw.OneIn(2) ? word.size() : draw.Below(static_cast<uint32_t>(word.size())), 1,
                        booktext::kPageBreak);
        } else if (draw.OneIn(60)) {
            word += std::string(1, booktext::kPageBreak) + "-" + Word(draw);
        } else if (draw.OneIn(30)) {
            word = booktext::kPageBreak + std::string(booktext::kBreakToken) + word;
        }
        text += word;
    }
    return text + " " + std::string(400, 'z');
}

// A text that opens with the page-break code, then sections of prose lines
// each closed by a word wider than a line with the code glued to its end.
// 231 letters 'm' are three whole pieces of a one-page line, so there the
// code is a piece of its own, and where the pieces fill a page it opens the
// next one.
std::string Sections(uint32_t seed, int sections)
{
    Draw draw(seed);
    std::string text = std::string(1, booktext::kPageBreak) + std::string(booktext::kBreakToken);
    for (int section = 0; section < sections; ++section) {
        const int lines = 1 + static_cast<int>(draw.Below(30));
        for (int line = 0; line < lines; ++line) {
            const int words = 3 + static_cast<int>(draw.Below(12));
            for (int word = 0; word < words; ++word)
                text += (word > 0 ? " " : "") + std::string(kWords[draw.Below(sizeof kWords / sizeof *kWords)]);
            text += booktext::kBreakToken;
        }
        text += std::string(231, 'm') + booktext::kPageBreak + std::string(booktext::kBreakToken);
    }
    return text + "The end.";
}

struct Book {
    const char* name;
    std::string text;
};

struct Mode {
    const char* name;
    int32_t firstPage; // two-page mode keeps page 1 for the cover
    double lineWidth;
    int32_t linesPerPage;
};

// Page count, then each page's start with the styles open there.
std::string PagesOf(const PageTable& t)
{
    std::string line = std::to_string(t.Numberpages) + " pages:";
    for (int32_t p = 1; p <= t.Numberpages; ++p) {
        const auto at = static_cast<size_t>(p);
        line += " " + std::to_string(t.PageIndex[at]);
        if (t.BoldIndex[at])
            line += 'b';
        if (t.ItalicIndex[at])
            line += 'i';
        if (t.UnderlineIndex[at])
            line += 'u';
    }
    return line;
}

// The pages of every book in both modes, one line each.
std::vector<std::string> MadePages()
{
    const Book books[] = {
        {"prose", Prose(1, 2500)},
        {"styled", Styled(2, 2500)},
        {"short-lines", ShortLines(3, 1200)},
        {"breaks", Breaks(4, 2500)},
        {"sections", Sections(5, 120)},
    };
    const Mode modes[] = {{"one-page", 1, 5200, 24}, {"two-page", 2, 3600, 19}};
    std::vector<std::string> lines;
    for (const Book& book : books) {
        for (const Mode& mode : modes) {
            clsReindex engine;
            engine.SetWidthTables(UnevenMetrics());
            PageTable table;
            table.Numberpages = mode.firstPage;
            std::string text = book.text;
            engine.NewReindexFile(text, true, table, true, 0, mode.lineWidth, mode.linesPerPage, 240);
            lines.push_back(std::string(book.name) + " " + mode.name + ": " + PagesOf(table));
        }
    }
    return lines;
}

struct Record {
    int64_t rules = -1;
    std::vector<std::string> pages;
};

Record ReadRecord(const std::string& bytes)
{
    Record record;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("layout-rules ", 0) == 0)
            record.rules = std::stoll(line.substr(13));
        else
            record.pages.push_back(line);
    }
    return record;
}

std::string WrittenRecord(const std::vector<std::string>& pages)
{
    std::string out = "# The pages of the generated books of tests/engine/PaginationOutputTest.cpp,\n"
                      "# one line per book and page mode: the page count, then each page's start\n"
                      "# with b, i and u for the styles open there. Written by:\n# " +
                      std::string(kRegenerate) + "\n";
    out += "layout-rules " + std::to_string(KeptLayouts::kLayoutRules) + "\n";
    for (const std::string& line : pages)
        out += line + "\n";
    return out;
}

TEST(PaginationOutput, TheKeptPagesChangeOnlyWithTheRulesNumber)
{
    const std::vector<std::string> made = MadePages();
    const Record kept = ReadRecord(FixtureBytes(kRecordFile));
    const bool changed = made != kept.pages;
    const bool sameRules = kept.rules == KeptLayouts::kLayoutRules;

    if (const char* write = std::getenv("QUIRELLE_WRITE_PAGINATION_OUTPUT"); write && *write) {
        ASSERT_FALSE(changed && sameRules) << "pagination output changed: bump KeptLayouts::kLayoutRules "
                                              "(engine/KeptLayouts.h) before writing the record again";
        std::ofstream(FixturePath(kRecordFile), std::ios::binary) << WrittenRecord(made);
        GTEST_SKIP() << "wrote " << FixturePath(kRecordFile);
    }

    ASSERT_FALSE(kept.pages.empty()) << FixturePath(kRecordFile);
    ASSERT_TRUE(sameRules) << "KeptLayouts::kLayoutRules is " << KeptLayouts::kLayoutRules << " but "
                           << kRecordFile << " was made under " << kept.rules
                           << ": regenerate the fixture with " << kRegenerate;
    EXPECT_FALSE(changed) << "pagination output changed: bump KeptLayouts::kLayoutRules (engine/KeptLayouts.h) "
                             "and regenerate the fixture with "
                          << kRegenerate;
    for (size_t i = 0; i < std::max(made.size(), kept.pages.size()); ++i)
        EXPECT_EQ(i < made.size() ? made[i] : "", i < kept.pages.size() ? kept.pages[i] : "") << "line " << i + 1;
}

// The books reach what the record is meant to pin: several pages in both
// modes, pages that open in each style, page breaks and cut long words.
TEST(PaginationOutput, TheBooksReachEveryRuleTheRecordPins)
{
    const std::vector<std::string> made = MadePages();
    ASSERT_EQ(made.size(), 10u);
    for (const std::string& line : made)
        EXPECT_GT(std::stoi(line.substr(line.find(": ") + 2)), 10) << line;
    const std::string& styled = made[2];
    for (const char* style : {"b", "i", "u"})
        EXPECT_NE(styled.find(style), std::string::npos) << style;
    const std::string text = Styled(2, 2500);
    EXPECT_NE(text.find(booktext::kPageBreak), std::string::npos);
    std::istringstream words(Prose(1, 2500));
    size_t longest = 0;
    for (std::string word; words >> word;)
        longest = std::max(longest, word.size());
    EXPECT_GE(longest, 70u) << "a word wider than a line";
    const std::string breaks = Breaks(4, 2500);
    std::istringstream breakWords(breaks);
    size_t longBreaks = 0;
    for (std::string word; breakWords >> word;)
        longBreaks += word.size() >= 100 && word.find(booktext::kPageBreak) != std::string::npos;
    EXPECT_GT(longBreaks, 10u) << "the page-break code in words wider than a line";
    EXPECT_NE(breaks.find(std::string(1, booktext::kPageBreak) + "-"), std::string::npos)
        << "the page-break code glued to a dash";
    EXPECT_NE(breaks.find(std::string(1, booktext::kPageBreak) + std::string(booktext::kBreakToken)),
              std::string::npos)
        << "the page-break code as a word of its own";
    // Pages that the page-break code opens: the text's first in both modes,
    // and in one-page mode one behind the pieces of a word that filled the
    // page before.
    const std::string sections = Sections(5, 120);
    auto codeOpened = [&](const std::string& line) {
        std::vector<int64_t> starts;
        std::istringstream in(line.substr(line.find("pages:") + 6));
        for (std::string start; in >> start;)
            starts.push_back(std::stoll(start));
        return std::count_if(starts.begin() + 1, starts.end(), [&](int64_t start) {
            return start >= 1 && sections[static_cast<size_t>(start - 1)] == booktext::kPageBreak;
        });
    };
    ASSERT_EQ(sections[0], booktext::kPageBreak);
    EXPECT_GT(codeOpened(made[8]), 0) << made[8];
}

} // namespace
