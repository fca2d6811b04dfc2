#include <gtest/gtest.h>

#include "support/EngineFixtures.h"
#include "core/cSharedLogging.h"
#include "engine/clsPrintPage.h"

namespace {

struct Picture {
    int32_t box, index;
    float left;
    int32_t line;
    bool operator==(const Picture&) const = default;
};

struct PictureLog : clsPrintPage::Events {
    std::vector<Picture> seen;
    void AddImage(int32_t p, int32_t i, float l, int32_t n) override { seen.push_back({p, i, l, n}); }
};

// Lays text out on lines of the given width ("a" 100 twips, blank 50).
std::vector<std::string> Layout(const std::string& text, double lineWidth, int16_t indent = -1,
                                int16_t linesPerPage = 20, PictureLog* log = nullptr)
{
    static const clsFontMetrics fm = RecordedMetrics();
    SurfaceRecording surface;
    PageFormat f;
    f.Text = text;
    f.LineWidth = lineWidth;
    f.LeftX = 400;
    f.Indent = indent;
    f.LinesPerPage = linesPerPage;
    f.PageBox = 3;
    clsPrintPage page;
    page.SetEvents(log);
    page.LayOut(f, surface, fm);
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= page.LineCount() && i < static_cast<int32_t>(page.Lines().size()); ++i)
        lines.push_back(page.Lines()[static_cast<size_t>(i)]);
    return lines;
}

using Lines = std::vector<std::string>;
const std::string A20(20, 'a');
const std::string A21(21, 'a');

TEST(PageLayoutTest, BreaksWordsIntoLines)
{
    struct Case {
        const char* name;
        std::string text;
        double width;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"empty slice", "", 1000, {}},
        {"exact fit stays", "aaaa aaaa aaaa", 900, {"aaaa aaaa", "aaaa"}},
        {"leading break token skipped", " \n aaaa bbbb", 2000, {"   aaaa bbbb"}},
        {"two break tokens", " \n  \n aaaa", 2000, {"\n", "   aaaa"}},
        {"paragraph end keeps its line feed", "aa \n bb", 2000, {"aa\n", "   bb"}},
        // The code closes the page there: text behind it starts a page, on a
        // line without the indent.
        {"page break ends the line", "aa bb\x86 cc", 2000, {"aa bb", "cc"}},
        // A word that ends its line but does not fit there takes its own line.
        {"paragraph end too wide", "aa bb cc\n dd", 700, {"aa bb", "cc\n", "   dd"}},
        {"page break too wide", "aa bb cc\x86 dd", 700, {"aa bb", "cc", "dd"}},
        {"bare line feed never moves", "aa bb \n dd", 520, {"aa bb\n", "   dd"}},
        {"twenty letters never split", "b " + A20 + " c", 1000, {"b", A20, "c"}},
        {"21 letters barely too wide", "b " + A21 + " c d", 2050, {"b", A21, "c d"}},
        // The 15 letters left are not split again.
        {"long word in pieces", std::string(35, 'a'), 1000, {std::string(10, 'a'), std::string(10, 'a'),
                                                            std::string(15, 'a')}},
        {"after the hyphen", "aa well-known bb", 900, {"aa well-", "known bb"}},
        {"leading hyphen kept", "aa -known bb", 1000, {"aa -known", "bb"}},
        {"too wide after the indent", "x \n " + A20 + " y", 1500, {"x\n", "", A20, "y"}},
        {"markers removed", "a[npn=r]b [NPN=R]c [npn=d]d[NPN=D]", 5000, {"ab [NPN=R]c d"}},
        {"chapter heading", " \n Chapter 7 \n text", 5000, {"   \x84\x80   Chapter 7\x81\n", "   text"}},
        {"CHAPTER IX heading", " \n CHAPTER IX \n x", 5000, {"   \x84\x80   CHAPTER IX\x81\n", "   x"}},
        {"chapter mid paragraph", "aa Chapter 7 \n x", 5000, {"aa Chapter 7\n", "   x"}},
        {"two words after chapter", " \n Chapter One Two \n x", 5000, {"   Chapter One Two\n", "   x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Layout(c.text, c.width), c.lines) << c.name;
    // The paragraph's first line keeps its blanks here and loses them when
    // drawn without the indent; it is measured with them either way, as
    // pagination counts it.
    EXPECT_EQ(Layout("x \n aaaa bbbb", 900, 0), (Lines{"x\n", "   aaaa", "bbbb"}));
    EXPECT_EQ(Layout("x \n aaaa bbbb", 900, -1), (Lines{"x\n", "   aaaa", "bbbb"}));
}

TEST(PageLayoutTest, PictureTagsRaiseAddImageAndTakeAWordsPlace)
{
    ScriptedHost host;
    host.AddPicture(480);
    host.AddPicture(480);
    HostScope scope(host);
    PictureLog log;
    EXPECT_EQ(Layout("[IMG=0] aa \n bb [IMG=1] cc [IMG=2]", 5000, -1, 20, &log),
              (Lines{"\n  aa\n", "   bb  \n  cc  \n"}));
    EXPECT_EQ(log.seen, (std::vector<Picture>{{3, 0, 400.0f, 0}, {3, 1, 400.0f, 1}}));
}

TEST(PageLayoutTest, AFullLineStoreKeepsCountingAndLogs)
{
    cSharedLogging::Instance().ResetForTests();
    // One line a page: the store holds 11 lines; 14 were made.
    const std::string text = "a \n b \n c \n d \n e \n f \n g \n h \n i \n j \n k \n l \n m \n n";
    static const clsFontMetrics fm = RecordedMetrics();
    SurfaceRecording surface;
    PageFormat f;
    f.Text = text;
    f.LineWidth = 5000;
    f.LinesPerPage = 1;
    clsPrintPage page;
    page.OutputPage(f, surface, fm);
    EXPECT_EQ(page.LineCount(), 14);
    // Drawing changed the stored line in place (no indent, no line feed).
    EXPECT_EQ(page.Lines()[11], "k");
    // Lines beyond the store are skipped when drawn: eleven drawn lines.
    EXPECT_EQ(std::count_if(surface.prints.begin(), surface.prints.end(), [](auto& p) { return p.endLine; }), 11);
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "Subscript out of range (9) in PrintSentences of module clsPrintPage");
}

} // namespace

#include <random>

namespace {

// Slices of words, hyphens, line ends, style and page-break codes and words
// wider than a line, in both width tables: the stored lines hold the slice's
// letters, each once and in order, whatever the width, the indent and the
// page's length.
TEST(PageLayoutTest, EverySliceIsLaidOutWholeAndInOrder)
{
    const clsFontMetrics tables[] = {RecordedMetrics(), UnevenMetrics()};
    const char* pieces[] = {"word", "well-known", "-dash", " \n ", "\x80", "\x81", "\x82", "\x83", "\x86",
                            "equiva-", "Chapter", "IX", "  "};
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        std::string slice;
        const int parts = 5 + static_cast<int>(rng() % 60);
        for (int i = 0; i < parts; ++i) {
            if (rng() % 9 == 0)
                slice += std::string(21 + rng() % 120, static_cast<char>('a' + rng() % 3));
            else
                slice += pieces[rng() % std::size(pieces)];
            if (round % 5 != 4)
                slice += rng() % 3 ? " " : "";
        }
        SurfaceRecording surface;
        PageFormat f;
        f.Text = slice;
        f.TextGoesOn = round % 2 == 0;
        f.LineWidth = 400 + rng() % 3000;
        f.Indent = round % 3 != 0 ? -1 : 0;
        f.LinesPerPage = static_cast<int16_t>(200);
        clsPrintPage page;
        page.LayOut(f, surface, tables[round % 2]);
        std::string laid;
        for (int32_t i = 1; i <= page.LineCount(); ++i)
            laid += DrawnLetters(page.Lines()[static_cast<size_t>(i)]);
        ASSERT_EQ(laid, DrawnLetters(slice)) << "round " << round << ": \"" << slice << "\"";
    }
}

} // namespace

#include "platform/LibraryForm.h"

namespace {

TEST(PageLayoutTest, StubFormKnowsNoHeadingsAndLogsItsOwnNames)
{
    rt::SetLibraryForm(LibraryForm::Older);
    cSharedLogging::Instance().ResetForTests();
    const auto lines = Layout(" \n Chapter 7 \n text", 5000);
    SurfaceRecording surface;
    surface.failMeasuring = true;
    clsPrintPage page;
    PageFormat f;
    f.Text = "aa";
    f.LineWidth = 1000;
    f.LinesPerPage = 5;
    page.OutputPage(f, surface, RecordedMetrics());
    const std::string logged = cSharedLogging::Instance().CurrentAction();
    rt::SetLibraryForm(LibraryForm::Current);
    EXPECT_EQ(lines, (Lines{"   Chapter 7\n", "   text"}));
    EXPECT_EQ(logged, "Invalid procedure call or argument(5) in sub newprintline of module clsPrintPage");
}

} // namespace
