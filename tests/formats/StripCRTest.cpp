#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "formats/clsStripCR.h"
#include "platform/LibraryForm.h"

namespace {

const std::string T = " \n "; // break token

std::vector<std::string> g_statusLines;
void RecordStatus(const std::string& text) { g_statusLines.push_back(text); }
// A load's report whose status lines are recorded, with the stop request given.
bookloaders::LoadReport Recorded(std::function<bool()> stopRequested = {})
{
    return {.Line = &RecordStatus, .StopRequested = std::move(stopRequested)};
}

class StripCRTest : public ::testing::Test {
protected:
    void TearDown() override { rt::SetLibraryForm(LibraryForm::Current); }
    std::string Run(const std::string& text) { return clsStripCR(options, Recorded()).Reformat(text, false); }
    ReformatOptions options;
};

struct Case {
    const char* name;
    std::string in;
    std::string out;
};

TEST_F(StripCRTest, JoinsWrappedLinesAndEndsParagraphs)
{
    const std::vector<Case> cases = {
        {"comma joins", "one,\r\ntwo", "one, two"},
        {"letter joins", "one\ntwo", "one two"},
        {"full stop ends", "One.\r\nTwo", "One." + T + "Two"},
        {"exclamation ends", "One!\nTwo", "One!" + T + "Two"},
        {"question ends", "One?\nTwo", "One?" + T + "Two"},
        {"empty line ends", "one\n\ntwo", "one" + T + "two"},
        {"blank line ends", "one\n   \ntwo", "one" + T + "two"},
        {"quote ends", "\"Hi\"\nthere", "\"Hi\"" + T + "there"},
        {"apostrophe ends", "the dogs'\nbones", "the dogs'" + T + "bones"},
        {"italic off ends", "a\x83 \nb", "a\x83" + T + "b"},
        {"two quotations split", "\"Yes\" \"No\"", "\"Yes\"" + T + "\"No\""},
        {"tab is one blank", "a\tb", "a b"},
        {"blank run is one blank", "a     b", "a b"},
        {"three hyphens", "a---b", "a\x97-b"},
        {"four full stops", "a....", "a\x85."},
        {"scene break", "x\n***\ny", "x * * * y"},
        {"nul cuts", std::string("keep\0lose", 9), "keep"},
        {"curly single quotes", "\x91it\x92s`", "'it's'"},
        {"curly double quotes", "\x93hi\x94", "\"hi\""},
        {"two apostrophes", "''hi''", "\"hi\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.in), c.out) << c.name;
}

TEST_F(StripCRTest, NoCarriageReturnOrGraveAccentSurvives)
{
    const std::string out = Run("a`b\x91\x92\r\nc\rd\r\r\n");
    for (char c : out) {
        EXPECT_NE(c, '\r');
        EXPECT_NE(c, '\x60');
        EXPECT_NE(c, '\x91');
        EXPECT_NE(c, '\x92');
    }
}

TEST_F(StripCRTest, UnderscoresBecomeItalicsWithinTwoHundredCharacters)
{
    options.UnderScores = true;
    EXPECT_EQ(Run("_word_"), "\x82word\x83");
    EXPECT_EQ(Run("a _single"), "a \x82single");
    const std::string far = "_" + std::string(200, 'x') + "_ _y_";
    EXPECT_EQ(Run(far), "_" + std::string(200, 'x') + "_ \x82y\x83");
    const std::string near = "_" + std::string(199, 'x') + "_";
    EXPECT_EQ(Run(near), "\x82" + std::string(199, 'x') + "\x83");
    options.UnderScores = false;
    EXPECT_EQ(Run("_word_"), "_word_");
}

TEST_F(StripCRTest, OlderFormPairsEveryUnderscoreAndKeepsAsterisks)
{
    options.UnderScores = true;
    rt::SetLibraryForm(LibraryForm::Older);
    const std::string far = "_" + std::string(300, 'x') + "_";
    EXPECT_EQ(Run(far), "\x82" + std::string(300, 'x') + "\x83");
    EXPECT_EQ(Run("a *** b"), "a *** b");
}

TEST_F(StripCRTest, ReformatOffKeepsEveryLineEnd)
{
    options.Reformat = false;
    EXPECT_EQ(Run("one\ntwo,\nthree"), "one" + T + "two," + T + "three");
    options.ExtraParagraphLine = true;
    EXPECT_EQ(Run("one\ntwo"), "one" + T + T + "two");
}

TEST_F(StripCRTest, SmartQuotesOpenAndClose)
{
    options.SmartQuotes = true;
    EXPECT_EQ(Run("say \"a\" or \"b\" now"), "say \x93" "a\x94 or \x93" "b\x94 now");
    // Inside a quotation, a quote after a blank opens again.
    EXPECT_EQ(Run("\"a \"b\" c"), "\x93" "a \x93" "b\x94 c");
}

TEST_F(StripCRTest, CentredSceneBreakStandsOnItsOwnLine)
{
    EXPECT_EQ(Run("end.\n\n\x84***\nNext"), "end." + T + " " + T + "\x84* * *" + T + " Next");
}

TEST_F(StripCRTest, DummyChangesNothingAndStatusLinesAreShown)
{
    g_statusLines.clear();
    const std::string text = "One.\nTwo -- three...\n\"x\"";
    clsStripCR strip(options, Recorded());
    EXPECT_EQ(strip.Reformat(text, true), strip.Reformat(text, false));
    ASSERT_FALSE(g_statusLines.empty());
    EXPECT_EQ(g_statusLines.front(), "Standardising end of line markers");
    EXPECT_NE(std::find(g_statusLines.begin(), g_statusLines.end(), "Pondering the meaning of life"), g_statusLines.end());
}

} // namespace

#include <algorithm>
#include <optional>
#include <random>

#include "formats/cSharedHTML_Replace.h"

namespace {

// The reformatter's steps read one by one, each a plain replace-all over the
// whole text, as the reference for the faster passes of clsStripCR (in the
// form of the library the test has set).
std::string ReformatStepByStep(std::string text, const ReformatOptions& o)
{
    auto rep = [&](const std::string& from, const std::string& to) { cHtml::MyReplace(text, from, to, false); };
    const std::string CR = "\r";
    if (o.UnderScores) {
        bool open = false;
        size_t openAt = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '_')
                continue;
            if (!open) {
                text[i] = '\x82';
                open = true;
                openAt = i;
            } else {
                if (i - openAt <= 200 || rt::CurrentLibraryForm() == LibraryForm::Older)
                    text[i] = '\x83';
                else
                    text[openAt] = '_';
                open = false;
            }
        }
    }
    cHtml::CutOffNull(text);
    rep("\r\n", CR);
    rep("\n", CR);
    rep("\t", "   ");
    while (text.find("  ") != std::string::npos)
        rep("  ", " ");
    for (const char* q : {"\x60", "\x91", "\x92"})
        rep(q, "'");
    rep("\x93", "\"");
    rep("\x94", "\"");
    rep("''", "\"");
    for (int i = 0; i <= 20; ++i) {
        const std::string b(static_cast<size_t>(i), ' ');
        for (const char* c : {"\"", "'", "\x83", "\x81", "\x88"})
            rep(c + b + CR, c + T);
        rep("\"" + b + "\"", "\"" + T + "\"");
    }
    for (const char* c : {".", "!", "?"})
        rep(c + CR, c + T);
    for (int i = 1; i <= 15; ++i)
        rep(CR + std::string(static_cast<size_t>(i), ' ') + CR, T);
    if (o.Reformat) {
        while (text.find("\r\r") != std::string::npos)
            rep("\r\r", T);
        rep(CR, " ");
    } else {
        rep(CR, T);
    }
    if (o.ExtraParagraphLine)
        rep(T, T + T);
    rep("--", "\x97");
    if (rt::CurrentLibraryForm() != LibraryForm::Older)
        rep("***", "* * *");
    rep("...", "\x85");
    rep(T + T + "\x84* * *", T + "\x84* * *");
    rep("\x84* * *", T + "\x84* * *" + T);
    if (o.SmartQuotes) {
        bool inside = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '"')
                continue;
            if (!inside) {
                text[i] = '\x93';
                inside = true;
            } else if (i >= 2 && text[i - 1] == ' ') {
                text[i] = '\x93';
            } else {
                text[i] = '\x94';
                inside = false;
            }
        }
    }
    return text;
}

// Random texts built from the characters every step looks for, in runs.
TEST_F(StripCRTest, GivesWhatTheStepsReadOneByOneGive)
{
    const char* pieces[] = {"word", " ", "  ", "     ", "\r\n", "\n", "\r", "\t", "\"", "'", "''", "`", "\x91",
                            "\x92", "\x93", "\x94", ".", "!", "?", "-", "--", "*", "...", "_", "\x81", "\x83",
                            "\x88", "\x84", "                      ", "\r\n   \r\n", " \r", "\" \"", "\"\"",
                            "\r \r", "\r\r", ". \r", "\x84***", "----", "****", "...."};
    std::mt19937 rng(31);
    for (int round = 0; round < 200; ++round) {
        rt::SetLibraryForm(round % 11 == 0 ? LibraryForm::Older : LibraryForm::Current);
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 300);
        for (int i = 0; i < n; ++i)
            text += pieces[rng() % std::size(pieces)];
        options = ReformatOptions();
        options.Reformat = round % 2 == 0;
        options.UnderScores = round % 3 == 0;
        options.SmartQuotes = round % 5 < 2;
        options.ExtraParagraphLine = round % 7 == 0;
        ASSERT_EQ(Run(text), ReformatStepByStep(text, options)) << "round " << round;
    }
}

// Books long enough to be reformatted in many pieces: the pieces' seams fall
// among ordinary words, growing lines (each LF a paragraph of its own) take the
// tail code path, and every option plays.
TEST_F(StripCRTest, LongBooksGiveWhatTheStepsGive)
{
    const char* pieces[] = {"word", "Word", " ", "  ", "\r\n", "\n", "\r", "\t", "\"", "'", "`", "\x92", "\x93",
                            ".", "!", "?", "--", "***", "...", "_", "\x83", "\x84", "\xE9t\xE9", "\r\n   \r\n",
                            "\n\n", ".\n", "12"};
    // No two letters together: the seams fall beside single letters.
    const char* sparse[] = {"a", " ", "\r\n", "\n", "\"", "'", ".", "-", "*", "\x83", "\r\n \r\n", "\t"};
    std::mt19937 rng(7);
    for (int round = 0; round < 8; ++round) {
        std::string text;
        while (text.size() < 300000) {
            if (round == 5)
                text += "ab.\n";
            else if (round >= 6)
                text += sparse[rng() % std::size(sparse)];
            else
                text += pieces[rng() % std::size(pieces)];
        }
        options = ReformatOptions();
        options.Reformat = round % 2 == 0;
        options.UnderScores = round == 1;
        options.SmartQuotes = round == 2;
        options.ExtraParagraphLine = round == 3;
        const std::string expected = ReformatStepByStep(text, options);
        const std::string got = Run(text);
        // Where they part, rather than two whole books.
        const size_t from = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
        ASSERT_EQ(got.substr(from < 40 ? 0 : from - 40, 80), expected.substr(from < 40 ? 0 : from - 40, 80))
            << "round " << round << ", at " << from;
        ASSERT_EQ(got.size(), expected.size()) << "round " << round;
        // Worker threads reformatting the later pieces ahead change nothing.
        clsStripCR spread(options, Recorded());
        spread.SetWorkers(1 + round % 4, 0);
        ASSERT_EQ(spread.Reformat(text, false), got) << "round " << round;
        // The first piece alone is how the whole book begins, where no
        // option pairs marks across the whole text.
        const std::optional<std::string> first = clsStripCR(options, Recorded()).FirstPiece(text);
        ASSERT_EQ(first.has_value(), !options.UnderScores && !options.SmartQuotes) << "round " << round;
        if (first) {
            EXPECT_GT(first->size(), 30000u) << "round " << round;
            EXPECT_EQ(got.substr(0, first->size()), *first) << "round " << round;
        }
    }
}

// A book of many pieces made in segments in parallel, several pieces to a
// segment or one, comes out as made on one thread: the text grows in every
// segment (each line a paragraph of its own), and a centred scene break
// falls here and there.
TEST_F(StripCRTest, ALongBookInSegmentsIsTheBookMadeOnOneThread)
{
    const char* pieces[] = {"word", " ", "\r\n", "\n", "\"", ".", "--", "...", "\r\n\r\n", "\x84***\n", "ab.\n"};
    std::mt19937 rng(12);
    std::string text;
    while (text.size() < 2500000)
        text += pieces[rng() % std::size(pieces)];
    clsStripCR alone(options, Recorded());
    alone.SetWorkers(0, 0);
    const std::string expected = alone.Reformat(text, false);
    EXPECT_GT(expected.size(), text.size() + text.size() / 8);
    for (const unsigned helpers : {1u, 2u, 7u}) {
        clsStripCR spread(options, Recorded());
        spread.SetWorkers(helpers, 0);
        EXPECT_TRUE(spread.Reformat(text, false) == expected) << helpers;
    }
}

// A stop asked for between the pieces ends the reformatting: on one thread,
// what was made is how the whole book begins, the pieces after the stop
// left out; with workers, every segment ends at its next piece, and the book
// comes out short of the whole.
TEST_F(StripCRTest, AStopBetweenPiecesEndsTheReformatting)
{
    const char* pieces[] = {"word", " ", "\r\n", "\n", "\"", ".", "--", "...", "\r\n\r\n", "ab.\n"};
    std::mt19937 rng(5);
    std::string text;
    while (text.size() < 2500000)
        text += pieces[rng() % std::size(pieces)];
    clsStripCR alone(options, Recorded());
    alone.SetWorkers(0, 0);
    const std::string whole = alone.Reformat(text, false);
    EXPECT_FALSE(alone.Stopped());

    for (const int stopAt : {1, 2, 10}) {
        int asks = 0;
        clsStripCR stopped(options, Recorded([&] { return ++asks == stopAt; }));
        stopped.SetWorkers(0, 0);
        const std::string made = stopped.Reformat(text, false);
        EXPECT_TRUE(stopped.Stopped()) << stopAt;
        EXPECT_EQ(asks, stopAt) << "asked once before each piece, and not after the stop";
        EXPECT_TRUE(whole.starts_with(made)) << stopAt;
        EXPECT_LT(made.size(), whole.size() / 2) << stopAt << ": the pieces after the stop were left out";
        if (stopAt == 1) {
            EXPECT_EQ(made, "");
        }
        if (stopAt == 2) {
            EXPECT_EQ(made, alone.FirstPiece(text).value()) << "the first piece alone";
        }
    }
    for (const unsigned helpers : {1u, 3u}) {
        bool asked = false;
        clsStripCR spread(options, Recorded([&] { return asked = true; }));
        spread.SetWorkers(helpers, 0);
        const std::string made = spread.Reformat(text, false);
        // The calling thread asks before each piece it takes on.
        EXPECT_EQ(spread.Stopped(), asked) << helpers;
        if (asked) {
            EXPECT_LT(made.size(), whole.size()) << helpers;
        }
    }
}

// A stop given while a helper thread is inside its segment ends that
// segment at its next piece: the helper makes no piece after the stop, and
// what was made is the piece it was on, far short of the segment. (Left to
// run, the stop would wait for every segment a helper had begun, made whole.)
TEST_F(StripCRTest, AStopEndsTheHelperThreadsAtTheirNextPiece)
{
    std::string text;
    while (text.size() < 6000000)
        text += "a line of a book that goes on\r\nand on.\r\n\r\n";
    clsStripCR alone(options, Recorded());
    alone.SetWorkers(0, 0);
    const std::string whole = alone.Reformat(text, false);

    // The helper waits at the first piece it makes until the caller, at its
    // first stop request, has seen it wait there, been told to stop and
    // stopped; then the helper goes on.
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    bool helperWaits = false;
    bool callerStopped = false;
    int madeBeforeStop = 0;
    int madeAfterStop = 0;
    int stopsAfterStop = 0;
    clsStripCR::SetPieceTurnForTests([&](bool stops) {
        std::unique_lock<std::mutex> held(lock);
        if (std::this_thread::get_id() == caller) {
            callerStopped = callerStopped || stops;
            changed.notify_all();
            return;
        }
        if (callerStopped) {
            ++(stops ? stopsAfterStop : madeAfterStop);
            return;
        }
        ++madeBeforeStop;
        helperWaits = true;
        changed.notify_all();
        changed.wait_for(held, std::chrono::seconds(20), [&] { return callerStopped; });
    });
    clsStripCR spread(options, Recorded([&] {
        std::unique_lock<std::mutex> held(lock);
        changed.wait_for(held, std::chrono::seconds(20), [&] { return helperWaits; });
        return true;
    }));
    spread.SetWorkers(1, 0);
    const std::string made = spread.Reformat(text, false);
    clsStripCR::SetPieceTurnForTests(nullptr);

    ASSERT_TRUE(helperWaits) << "no helper thread took on a segment";
    EXPECT_TRUE(spread.Stopped());
    EXPECT_EQ(madeBeforeStop, 1);
    EXPECT_EQ(madeAfterStop, 0);
    EXPECT_GE(stopsAfterStop, 1) << "the helper came to its next piece and stopped there";
    // A segment holds some twelve pieces; what was made is the one.
    EXPECT_LT(made.size(), whole.size() / 16);
}

// Short books are their own first piece; a NUL ends the book and its first
// piece alike; the piece is reformatted quietly.
TEST_F(StripCRTest, FirstPieceOfShortAndCutBooks)
{
    std::string longer;
    while (longer.size() < 200000)
        longer += "a line of a book\r\n";
    const struct {
        std::string text;
        bool whole;
    } cases[] = {{"", true},
                 {"One line.\r\nAnother\r\nline.\r\n\r\nNext.", true},
                 {std::string("Before\0after", 12), true},
                 {longer.substr(0, 70000) + std::string(1, '\0') + longer, false}};
    for (const auto& c : cases) {
        const std::string book = Run(c.text);
        g_statusLines.clear();
        const std::optional<std::string> first = clsStripCR(options, Recorded()).FirstPiece(c.text);
        ASSERT_TRUE(first.has_value());
        EXPECT_TRUE(g_statusLines.empty());
        EXPECT_EQ(c.whole ? book : book.substr(0, first->size()), *first);
    }
}

} // namespace
