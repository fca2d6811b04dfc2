#include <gtest/gtest.h>

#include "core/cSharedLogging.h"
#include "engine/clsFontMetrics.h"
#include "platform/ParallelFor.h"
#include "platform/SurfaceRecording.h"

namespace {

TEST(FontMetricsTest, MeasuresEveryCharacterButTheLineFeedInFourStyles)
{
    SurfaceRecording surface;
    clsFontMetrics fm;
    fm.MakeArrays(surface, "Arial", 12);
    EXPECT_EQ(surface.widthMeasurements, 4 * 254);
    EXPECT_FLOAT_EQ(fm.CharWidth(false, false, "a"), 100);
    EXPECT_FLOAT_EQ(fm.CharWidth(true, false, "a"), 120);
    EXPECT_FLOAT_EQ(fm.CharWidth(false, true, "a"), 110);
    EXPECT_FLOAT_EQ(fm.CharWidth(true, true, "a"), 130);
    EXPECT_FLOAT_EQ(fm.CharWidth(false, false, " "), 50);
    EXPECT_FLOAT_EQ(fm.CharWidth(true, true, "\n"), 0);
    EXPECT_FLOAT_EQ(fm.WordWidth(false, false, "ab\ncd"), 400);
    EXPECT_FLOAT_EQ(fm.WordWidth(false, false, ""), 0);
    // A character the code page cannot hold counts as the widest one.
    EXPECT_FLOAT_EQ(fm.WordWidth(false, false, std::string("a\0", 2)), 200);
    EXPECT_FLOAT_EQ(fm.Widest(), 100);
    // The surface is left drawing bold italic without underline.
    EXPECT_TRUE(surface.FontBold());
    EXPECT_TRUE(surface.FontItalic());
    EXPECT_FALSE(surface.FontUnderline());
    // It never sets the font name or size itself.
    for (const auto& call : surface.calls) {
        EXPECT_EQ(call.rfind("FontName", 0), std::string::npos);
        EXPECT_EQ(call.rfind("FontSize", 0), std::string::npos);
    }
}

TEST(FontMetricsTest, RebuildsOnlyForAnotherNameOrSingleSize)
{
    struct Step {
        const char* name;
        double size;
        int measurements; // after the step
    };
    const Step steps[] = {{"Arial", 12, 1016}, {"Arial", 12, 1016}, {"Arial", 12.0000001, 1016},
                          {"arial", 12.0000001, 2032}, {"arial", 14, 3048}};
    SurfaceRecording surface;
    clsFontMetrics fm;
    for (const Step& s : steps) {
        fm.MakeArrays(surface, s.name, s.size);
        EXPECT_EQ(surface.widthMeasurements, s.measurements) << s.name << " " << s.size;
    }
}

// Tables are measured as they are asked for, each once for a name and size.
TEST(FontMetricsTest, TablesAreMeasuredAsTheyAreAskedFor)
{
    using T = clsFontMetrics;
    struct Step {
        double size;
        uint8_t asked;
        int measurements; // after the step
        uint8_t measured;
    };
    const Step steps[] = {
        {12, T::kPlain, 254, T::kPlain},
        {12, T::kBold, 508, T::kPlain | T::kBold},     // the plain one stays
        {12, T::kBold, 508, T::kPlain | T::kBold},     // nothing new
        {12, T::kAllTables, 1016, T::kAllTables},
        {13, T::kItalic, 1524, T::kPlain | T::kItalic}, // another size starts again
    };
    SurfaceRecording surface;
    clsFontMetrics fm;
    for (const Step& s : steps) {
        fm.MakeArrays(surface, "Arial", s.size, s.asked);
        EXPECT_EQ(surface.widthMeasurements, s.measurements) << s.size << " " << int(s.asked);
        EXPECT_EQ(fm.Measured(), s.measured) << s.size << " " << int(s.asked);
    }
    EXPECT_FLOAT_EQ(fm.CharWidth(false, true, "a"), 110);
    EXPECT_FLOAT_EQ(fm.Widest(), 100);
    EXPECT_FLOAT_EQ(fm.Table(false, true)[0], 100);
    EXPECT_TRUE(surface.FontBold());
    EXPECT_TRUE(surface.FontItalic());
}

TEST(FontMetricsTest, ATextReadsTheTablesOfTheStylesItsCodesSwitchOn)
{
    using T = clsFontMetrics;
    const std::pair<std::string, uint8_t> cases[] = {
        {"", T::kPlain},
        {"plain words\n", T::kPlain},
        {"the \x81" "closing codes\x83 alone", T::kPlain},
        {"a \x80" "bold\x81 word", T::kPlain | T::kBold},
        {"an \x82" "italic\x83 word", T::kPlain | T::kItalic},
        {"\x80" "bold\x81 and \x82" "italic\x83 apart", T::kAllTables},
        {"\x82" "italic\x83 before \x80" "bold\x81", T::kAllTables},
    };
    for (const auto& [text, tables] : cases)
        EXPECT_EQ(T::TablesFor(text), tables) << text;

    // A long text, looked through in pieces beside worker threads: the codes
    // far apart, or one of them only in its last byte.
    std::string text(rt::kLongText + 5 * 1024 * 1024, 'a');
    EXPECT_EQ(T::TablesFor(text), T::kPlain);
    text.back() = '\x82';
    EXPECT_EQ(T::TablesFor(text), T::kPlain | T::kItalic);
    text[3 * 1024 * 1024] = '\x80';
    EXPECT_EQ(T::TablesFor(text), T::kAllTables);
    EXPECT_EQ(T::TablesFor(text, false, true), T::kAllTables);
    text.back() = 'a';
    EXPECT_EQ(T::TablesFor(text), T::kPlain | T::kBold);
    EXPECT_EQ(T::TablesFor(text, true, false), T::kPlain | T::kBold);

    // A page that opens inside a style reads its tables.
    EXPECT_EQ(T::TablesFor("plain words", true, false), T::kPlain | T::kBold);
    EXPECT_EQ(T::TablesFor("plain words", false, true), T::kPlain | T::kItalic);
    EXPECT_EQ(T::TablesFor("an \x82" "italic\x83 word", true, false), T::kAllTables);
}

TEST(FontMetricsTest, BoldItalicTableIsChosenWithBothFlags)
{
    // Widths depend on the style the surface is in at each measurement.
    SurfaceRecording surface([](unsigned char, bool bold, bool italic) { return bold && italic ? 7 : 1; });
    clsFontMetrics fm;
    fm.MakeArrays(surface, "X", 10);
    EXPECT_FLOAT_EQ(fm.WordWidth(true, true, "abc"), 21);
    EXPECT_FLOAT_EQ(fm.WordWidth(true, false, "abc"), 3);
}

TEST(FontMetricsTest, AFailingSurfaceKeepsFormerWidthsAndIsLogged)
{
    cSharedLogging::Instance().ResetForTests();
    SurfaceRecording surface;
    clsFontMetrics fm;
    fm.MakeArrays(surface, "Arial", 12);
    surface.failMeasuring = true;
    fm.MakeArrays(surface, "Arial", 13);
    EXPECT_FLOAT_EQ(fm.CharWidth(false, false, "a"), 100);
    EXPECT_EQ(fm.FontSize(), 13.0f);
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "Invalid procedure call or argument (5) in MakeArrays of module clsFontMetrics");
    // CharWidth of an empty text is logged and gives the widest width.
    EXPECT_FLOAT_EQ(fm.CharWidth(false, false, ""), 100);
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "Invalid procedure call or argument (5) in CharWidth of module clsFontMetrics");
}

} // namespace

// Tables of whole 64ths (as a font's advances are) are also given in 64ths,
// whose whole-number sums are the float sums to the bit; a table with any
// other width, or widths so wide that a short word's float sum could round,
// is not.
TEST(FontMetricsTest, TablesOfWhole64thsSumExactlyAsWholeNumbers)
{
    struct Case {
        const char* name;
        double (*width)(unsigned char c);
        bool exact;
    };
    const Case cases[] = {
        {"twips", [](unsigned char c) { return 15.0 * (4 + c % 9); }, true},
        {"64ths", [](unsigned char c) { return 15.0 * (4 + c % 9) + (c % 64) / 64.0; }, true},
        {"tenths", [](unsigned char c) { return 15.0 * (4 + c % 9) + (c == 'q' ? 0.1 : 0); }, false},
        {"too wide", [](unsigned char c) { return c == 'w' ? 12000.0 : 150.0; }, false},
    };
    for (const Case& tc : cases) {
        SurfaceRecording surface([&](unsigned char c, bool bold, bool) { return tc.width(c) + (bold ? 1.5 : 0); });
        clsFontMetrics fm;
        fm.MakeArrays(surface, "Face", 10);
        for (bool bold : {false, true}) {
            const std::array<int32_t, 256>* units = fm.Sixtyfourths(bold, false);
            ASSERT_EQ(units != nullptr, tc.exact) << tc.name;
            if (!units)
                continue;
            const std::string word = "\xff\xfe\x7f\x3f\x40wwwwwwwwwwwwwwww ";
            ASSERT_LE(word.size(), clsFontMetrics::kExactRun);
            int32_t sum = 0;
            for (unsigned char c : word)
                sum += (*units)[c];
            EXPECT_EQ(static_cast<float>(sum) / 64, fm.WordWidth(bold, false, word)) << tc.name;
        }
    }
}
