// The spare numeric functions: maxima and minima of optional values, the
// lowest value that is not zero, percentages, and money amounts read and
// written under a point and a comma locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrailFixture.h"
#include "core/cSharedDateSubs.h"
#include "platform/Variant.h"
#include "spare/cSharedMath.h"
#include "support/ErrorOf.h"
#include "support/UseLocale.h"

namespace {

using rt::Variant;

const Variant Null = Variant::Null();

std::string Show(const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Empty: return "Empty";
    case Variant::Type::Null: return "Null";
    case Variant::Type::Integer: return "int " + v.ToText();
    case Variant::Type::String: return "\"" + v.ToText() + "\"";
    default: return v.ToText();
    }
}

class MathTest : public TrailFixture {
protected:
    cSharedDateSubs subs; // probed in the locale of the test
    cSharedMath math{&subs};
};

} // namespace

TEST_F(MathTest, MaximaMinimaAndLowestNonZero)
{
    UseLocale en("en_US");
    struct Case {
        Variant a, b;
        const char* max;
        const char* min;
        const char* lowest;
    };
    const std::vector<Case> cases = {
        {3, 5, "5", "3", "3"},
        {5, 3, "5", "3", "3"},
        {0, 5, "5", "5", "5"},   // a first value of 0 gives the second
        {5, 0, "5", "0", "5"},   // a second value of 0 does not
        {0, 0, "0", "0", "0"},
        {0, 7, "7", "7", "7"},
        {-3, 2, "2", "-3", "-3"},
        {4, 4, "4", "4", "4"},
        {Null, Null, "int 0", "int 0", "Empty"},
        {Null, 7, "7", "7", "Empty"},
        {7, Null, "7", "7", "Empty"},
        {2.5, 2.25, "2.5", "2.25", "2.25"},
        {Variant("9"), Variant("10"), "\"9\"", "\"10\"", "\"10\""}, // two texts compare as texts
        {Variant("12"), 9, "\"12\"", "9", "9"},                     // a numeric text beside a number
    };
    for (const Case& c : cases) {
        const std::string label = Show(c.a) + ", " + Show(c.b);
        EXPECT_EQ(Show(math.SetToMax(c.a, c.b)), c.max) << label;
        EXPECT_EQ(Show(math.SetToMin(c.a, c.b)), c.min) << label;
        EXPECT_EQ(Show(math.LowestNonZero(c.a, c.b)), c.lowest) << label;
    }
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("cMath"), std::string::npos) << "nothing above is a failure: " << line;
}

TEST_F(MathTest, ValuesThatCannotBeComparedAreLoggedOrPassedOn)
{
    UseLocale en("en_US");
    EXPECT_EQ(Show(math.SetToMax(Variant("abc"), 5)), "\"abc\"");
    EXPECT_EQ(Show(math.SetToMin(Variant("abc"), 5)), "5");  // the test for 0 fails
    EXPECT_EQ(Show(math.SetToMin(5, Variant("abc"))), "5");  // the comparison fails
    EXPECT_EQ(ErrorOf([&] { math.LowestNonZero(Variant("abc"), 5); }), 13);
    EXPECT_TRUE(Logged("Type mismatch (13) in SetToMax of module cMath"));
    EXPECT_TRUE(Logged("Type mismatch (13) in SetToMin of module cMath"));
}

TEST_F(MathTest, Percentages)
{
    UseLocale en("en_US");
    struct Case {
        Variant a, b;
        float percentage, realPercent;
    };
    const std::vector<Case> cases = {
        {150, 100, 0.5f, 66.666664f},
        {50, 100, -0.5f, 200.0f},
        {7, 0, -1.0f, 0.0f},
        {0, 7, -1.0f, 0.0f},
        {200, 50, 3.0f, 25.0f},
        {Variant("150"), Variant("100"), 0.5f, 66.666664f},
        {Variant("abc"), 100, -1.0f, 0.0f}, // failures: p counts as 0, the percent as 0
        {Null, 100, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(math.Percentage(c.a, c.b), c.percentage) << Show(c.a) << ", " << Show(c.b);
        EXPECT_FLOAT_EQ(math.RealPercent(c.a, c.b), c.realPercent) << Show(c.a) << ", " << Show(c.b);
    }
    EXPECT_TRUE(Logged("Type mismatch (13) in Percentage of module cMath"));
    EXPECT_TRUE(Logged("Type mismatch (13) in RealPercent of module cMath"));
}

TEST_F(MathTest, MoneyUnderAPointAndACommaLocale)
{
    struct Case {
        const char* locale;
        const char* text;
        double amount;
    };
    const std::vector<Case> curCases = {
        {"en_US", "2.5", 2.5},
        {"en_US", "2,5", 2},          // the comma ends the number
        {"en_US", " 1 2 3.4 5 ", 123.45}, // blanks are skipped wherever they stand
        {"en_US", "12.34567", 12.3457},
        {"en_US", "-7.25 EUR", -7.25},
        {"en_US", "&HFF", 255},
        {"en_US", "&O17", 15},
        {"en_US", "1e3", 1000},
        {"en_US", "abc", 0},
        {"en_US", "", 0},
        {"en_US", "1e300", 0},        // beyond the currency range: logged, 0
        {"de_DE", "2,5", 2.5},
        {"de_DE", "2.5", 2.5},         // the point still reads as the decimal mark
        {"de_DE", "1,234,5", 1.234},   // every comma became a point; the second ends the number
    };
    for (const Case& c : curCases) {
        UseLocale locale(c.locale);
        cSharedDateSubs localSubs;
        cSharedMath m(&localSubs);
        EXPECT_DOUBLE_EQ(m.fCur(c.text).ToDouble(), c.amount) << c.locale << " " << c.text;
    }
    EXPECT_TRUE(Logged("Overflow (6) in fCur of module cMath"));

    struct FormatCase {
        const char* locale;
        Variant value;
        int decimals;
        const char* text;
    };
    const std::vector<FormatCase> formatCases = {
        {"en_US", 2.5, 2, "2.50"},
        {"en_US", 2.5, 9, "2.5000"},   // at most four decimals
        {"en_US", 2.5, 0, "3."},       // the mark stays; half goes away from zero
        {"en_US", 0.125, 2, "0.13"},
        {"en_US", 1.005, 2, "1.01"},
        {"en_US", -0.004, 2, "0.00"},
        {"en_US", -1234.5678, 3, "-1234.568"},
        {"en_US", 99.996, 2, "100.00"},
        {"en_US", 0.5, 4, "0.5000"},
        {"en_US", Variant("2.5"), 1, "2.5"},
        {"en_US", Variant("n/a"), 2, "n/a"},
        {"en_US", 2.5, -1, "2.5"},     // no pattern: the general number format
        {"de_DE", 2.5, 2, "2,50"},
        {"de_DE", 2.5, 0, "3,"},
        {"de_DE", Variant("2,5"), 3, "2,500"},
        {"de_DE", 1234.5, 1, "1234,5"},
        {"de_DE", 2.5, -1, "2,5"},
    };
    for (const FormatCase& c : formatCases) {
        UseLocale locale(c.locale);
        cSharedDateSubs localSubs;
        cSharedMath m(&localSubs);
        EXPECT_EQ(m.fFormat(c.value, static_cast<int16_t>(c.decimals)), c.text)
            << c.locale << " " << Show(c.value) << " " << c.decimals;
    }
    EXPECT_TRUE(Logged("Invalid procedure call or argument (5) in fFormat of module cMath"));
}
