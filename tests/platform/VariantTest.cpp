/*
 * Tests how rt::Variant turns values into text, numbers, booleans and dates, how it prints them to
 * a file, and how it compares them. Each test fixes a locale with UseLocale, so the decimal mark,
 * date order and boolean words are known. Failures are caught by ErrorOf as numbers, which the
 * cases tie to their causes: 94 from Null, 13 from text that is no value, and 6 from a result
 * outside the target's range.
 */
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DateValue.h"
#include "platform/RtError.h"
#include "support/ErrorOf.h"
#include "support/UseLocale.h"

using rt::Variant;

TEST(Variant, ConversionsToText)
{
    UseLocale english("en_GB");
    const double christmas = rt::DateSerial(2001, 12, 25);
    struct Case {
        Variant value;
        std::string text;
    };
    // Doubles keep 15 significant digits, so 1/3 gives fifteen threes. Exponents take at least two
    // digits ("1.5E-05"). A float 0.1f prints as "0.1", not with its binary tail.
    const std::vector<Case> cases = {
        {Variant(), ""},
        {Variant(int16_t(-7)), "-7"},
        {Variant(123456), "123456"},
        {Variant(2.5), "2.5"},
        {Variant(1.0 / 3), "0.333333333333333"},
        {Variant(0.1f), "0.1"},
        {Variant(1e16), "1E+16"},
        {Variant(-1.5e-5), "-1.5E-05"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant("as is "), "as is "},
        {Variant::FromDate(christmas), "25/12/2001"},
        {Variant::FromDate(christmas + rt::TimeSerial(10, 11, 12)), "25/12/2001 10:11:12"},
        {Variant::FromDate(rt::TimeSerial(9, 5, 0)), "09:05:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::CStr(c.value), c.text);
    // An empty Variant converts to "", but Null has no text at all and fails with 94.
    EXPECT_EQ(ErrorOf([] { rt::CStr(Variant::Null()); }), 94);
}

TEST(Variant, ConversionsToNumbersAndBooleans)
{
    UseLocale english("en_US");
    struct Case {
        Variant value;
        double dbl;       // CDbl
        int error;        // of CDbl, 0 = none
    };
    // Hex text is read as a 32-bit signed number: "&HFFFF" stays 65535 while "&HFFFFFFFF" becomes
    // -1. True converts to -1.
    const std::vector<Case> cases = {
        {Variant(), 0, 0},
        {Variant(true), -1, 0},
        {Variant(" 12.5 "), 12.5, 0},
        {Variant("1,234.5"), 1234.5, 0},
        {Variant("-3E2"), -300, 0},
        {Variant("&H10"), 16, 0},
        {Variant("&HFFFF"), 65535, 0},
        {Variant("&HFFFFFFFF"), -1, 0},
        {Variant("12abc"), 0, 13},
        {Variant(""), 0, 13},
        {Variant("."), 0, 13},
        {Variant::Null(), 0, 94},
    };
    for (const Case& c : cases) {
        double got = 0;
        // The failure message shows the expected number as text, so a broken case names itself.
        EXPECT_EQ(ErrorOf([&] { got = rt::CDbl(c.value); }), c.error) << rt::CStr(Variant(c.dbl));
        if (c.error == 0) {
            EXPECT_DOUBLE_EQ(got, c.dbl);
        }
    }

    // Whole numbers round half to even.
    const std::vector<std::pair<double, int>> rounding = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {2.6, 3}, {-0.4, 0}};
    // CLng and CInt round the same way: 1.5 and 2.5 both give 2.
    for (const auto& [value, whole] : rounding) {
        EXPECT_EQ(rt::CLng(Variant(value)), whole) << value;
        EXPECT_EQ(rt::CInt(Variant(value)), whole) << value;
    }
    // Rounding comes before the range check: 32767.4 rounds to 32767 and fits, while 32767.5
    // rounds to 32768, one past the 16-bit limit, and fails with 6.
    EXPECT_EQ(rt::CInt(Variant("32767.4")), 32767);
    EXPECT_EQ(ErrorOf([] { rt::CInt(Variant(32767.5)); }), 6);
    EXPECT_EQ(ErrorOf([] { rt::CLng(Variant(3e9)); }), 6);
    EXPECT_EQ(rt::CLng(Variant(int16_t(12))), 12);

    // Any nonzero number is true. Text is trimmed and matched on "true"/"false" without regard to
    // case, or else read as a number.
    const std::vector<std::pair<Variant, bool>> truth = {
        {Variant(), false}, {Variant(0.0), false}, {Variant(-2), true}, {Variant(0.1), true},
        {Variant(" true "), true}, {Variant("FALSE"), false}, {Variant("0"), false}, {Variant("7"), true}};
    for (const auto& [value, expected] : truth) EXPECT_EQ(rt::CBool(value), expected) << rt::CStr(value);
    EXPECT_EQ(ErrorOf([] { rt::CBool(Variant("maybe")); }), 13);
    EXPECT_EQ(ErrorOf([] { rt::CBool(Variant::Null()); }), 94);
}

TEST(Variant, GermanLocaleReadsAndWritesCommaDecimals)
{
    UseLocale german("de_DE");
    EXPECT_EQ(rt::DecimalMark(), ',');
    // Under de_DE the point groups digits and the comma marks decimals.
    EXPECT_DOUBLE_EQ(rt::CDbl(Variant("2.29")), 229); // the point groups digits
    EXPECT_DOUBLE_EQ(rt::CDbl(Variant("2,5")), 2.5);
    EXPECT_EQ(rt::CStr(Variant(2.5)), "2,5");
    // The print form drops the leading zero and adds a trailing space, so -0.75 becomes "-,75 ".
    EXPECT_EQ(Variant(-0.75).PrintForm(), "-,75 ");
    EXPECT_TRUE(rt::CBool(Variant("wahr")));
    EXPECT_FALSE(rt::CBool(Variant("Falsch")));
    // CStr keeps "True" under every locale shown, while TrueWord and CBool use the German words.
    EXPECT_EQ(rt::CStr(Variant(true)), "True");
    EXPECT_EQ(rt::TrueWord(), "Wahr");
}

TEST(Variant, PrintToFileRules)
{
    UseLocale english("en_GB");
    struct Case {
        Variant value;
        std::string printed;
    };
    // Numbers print with a sign place (a space when positive) and a trailing space. Booleans,
    // dates and text print bare, and Null prints "Null" although CStr refuses it.
    const std::vector<Case> cases = {
        {Variant(5), " 5 "},
        {Variant(int16_t(-5)), "-5 "},
        {Variant(0), " 0 "},
        {Variant(2.25), " 2.25 "},
        {Variant(-0.5f), "-.5 "},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant::FromDate(rt::DateSerial(2001, 12, 25)), "25/12/2001"},
        {Variant(" text, unchanged "), " text, unchanged "},
        {Variant(), ""},
        {Variant::Null(), "Null"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.PrintForm(), c.printed);
}

TEST(Variant, ComparisonAndDateText)
{
    UseLocale english("en_US");
    EXPECT_LT(Compare(Variant("Apple"), Variant("apple")), 0); // capitals first
    EXPECT_GT(Compare(Variant("\x80"), Variant("z")), 0);      // euro sign after z
    EXPECT_LT(Compare(Variant(9), Variant(10.5)), 0);
    EXPECT_LT(Compare(Variant(99), Variant("1")), 0);          // a number before a text
    EXPECT_EQ(Compare(Variant(int16_t(2)), Variant(2.0)), 0);

    const double christmas = rt::DateSerial(2001, 12, 25);
    // Under en_US a date prints month first with a two-digit year. CDate also reads four-digit
    // years, times with AM/PM and the year-first form, and month 13 fails with 13.
    EXPECT_EQ(rt::CStr(Variant::FromDate(christmas)), "12/25/01");
    EXPECT_DOUBLE_EQ(rt::CDate(Variant("12/25/2001")), christmas);
    EXPECT_DOUBLE_EQ(rt::CDate(Variant("12/25/01 2:30:00 PM")), christmas + rt::TimeSerial(14, 30, 0));
    EXPECT_DOUBLE_EQ(rt::CDate(Variant("2001-12-25")), christmas);
    EXPECT_EQ(ErrorOf([] { rt::CDate(Variant("13/25/2001")); }), 13);
    // A date printed to a file reads back as the same date.
    EXPECT_DOUBLE_EQ(rt::CDate(Variant(Variant::FromDate(christmas).PrintForm())), christmas);
}
