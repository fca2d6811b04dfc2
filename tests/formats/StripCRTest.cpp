#include <gtest/gtest.h>

#include "engine/EngineHost.h"
#include "engine/ReaderOptions.h"
#include "formats/clsStripCR.h"
#include "platform/LibraryForm.h"

namespace {

const std::string T = " \n "; // break token

class StripCRTest : public ::testing::Test {
protected:
    void SetUp() override { ResetReaderOptions(); }
    void TearDown() override
    {
        ResetReaderOptions();
        rt::SetLibraryForm(LibraryForm::Current);
        engine::SetHost(nullptr);
    }
    std::string Run(const std::string& text) { return clsStripCR().Reformat(text, false); }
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
    Options().UnderScores = true;
    EXPECT_EQ(Run("_word_"), "\x82word\x83");
    EXPECT_EQ(Run("a _single"), "a \x82single");
    const std::string far = "_" + std::string(200, 'x') + "_ _y_";
    EXPECT_EQ(Run(far), "_" + std::string(200, 'x') + "_ \x82y\x83");
    const std::string near = "_" + std::string(199, 'x') + "_";
    EXPECT_EQ(Run(near), "\x82" + std::string(199, 'x') + "\x83");
    Options().UnderScores = false;
    EXPECT_EQ(Run("_word_"), "_word_");
}

TEST_F(StripCRTest, OlderFormPairsEveryUnderscoreAndKeepsAsterisks)
{
    Options().UnderScores = true;
    rt::SetLibraryForm(LibraryForm::Older);
    const std::string far = "_" + std::string(300, 'x') + "_";
    EXPECT_EQ(Run(far), "\x82" + std::string(300, 'x') + "\x83");
    EXPECT_EQ(Run("a *** b"), "a *** b");
}

TEST_F(StripCRTest, ReformatOffKeepsEveryLineEnd)
{
    Options().Reformat = false;
    EXPECT_EQ(Run("one\ntwo,\nthree"), "one" + T + "two," + T + "three");
    Options().ExtraParagraphLine = true;
    EXPECT_EQ(Run("one\ntwo"), "one" + T + T + "two");
}

TEST_F(StripCRTest, SmartQuotesOpenAndClose)
{
    Options().SmartQuotes = true;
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
    struct Recorder : engine::IEngineHost {
        std::vector<std::string> lines;
        int ImageCount() const override { return 0; }
        const engine::PictureBox* Image(int) const override { return nullptr; }
        void ShowOnStatus(const std::string& t) override { lines.push_back(t); }
        void ShowMessage(const std::string&, const std::string&) override {}
    } host;
    engine::SetHost(&host);
    const std::string text = "One.\nTwo -- three...\n\"x\"";
    EXPECT_EQ(clsStripCR().Reformat(text, true), clsStripCR().Reformat(text, false));
    ASSERT_FALSE(host.lines.empty());
    EXPECT_EQ(host.lines.front(), "Standardising end of line markers");
    EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), "Pondering the meaning of life"), host.lines.end());
}

} // namespace
