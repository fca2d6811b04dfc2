/*
 * Checks how cSharedDateSubs derives the date pattern, separator, field order, decimal mark, month
 * names and truth words from a probe source, which is either the FakeProbe below or the process
 * locale reached through the runtime. It then checks the formatting and $token$ expansion built on
 * those results. The object also reports what it found to the logging trail once, and the last two
 * tests read that report back from a temporary log file, in the current and the older library
 * form. Tests that touch logging or the library form reset them before finishing.
 */
#include "core/cSharedDateSubs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cSharedLogging.h"
#include "platform/DateValue.h"
#include "platform/LibraryForm.h"
#include "platform/RtError.h"
#include "platform/Variant.h"
#include "support/ErrorOf.h"
#include "support/FakeClock.h"
#include "support/Lists.h"
#include "support/TempDir.h"
#include "support/UseLocale.h"

namespace {

// A system described by what its conversions give.
class FakeProbe : public IDateProbeSource {
public:
    // DateText returns this text for any date, so each case sets it to the layout it wants parsed.
    std::string probeText = "25/12/2001";
    double pointNumber = 2.29;   // what "2.29" converts to
    // When this is set, CurrencyFromText raises type mismatch instead of returning pointNumber.
    bool numberFails = false;
    // MonthAbbreviation reads this list 1-based, taking month 1 from element 0.
    std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string yes = "True", no = "False";

    std::string DateText(double) override { return probeText; }
    double CurrencyFromText(const std::string&) override
    {
        if (numberFails) rt::Raise(rt::errTypeMismatch);
        return pointNumber;
    }
    std::string MonthAbbreviation(int month) override { return months[static_cast<size_t>(month - 1)]; }
    std::string BooleanText(bool value) override { return value ? yes : no; }
};

// Flushes the trail to log.txt and strips everything up to the first ", " on each CRLF line, so
// only the reported texts are compared.
std::vector<std::string> TrailLines(const TempDir& dir)
{
    cSharedLogging::Instance().WriteActionsToLog();
    std::vector<std::string> lines;
    for (const std::string& line : CrLfLines(ReadBytes(dir.file("log.txt")))) {
        const size_t comma = line.find(", ");
        lines.push_back(comma == std::string::npos ? line : line.substr(comma + 2));
    }
    return lines;
}

} // namespace

TEST(DateSubs, ProbeTextsGiveThePatternsAndFields)
{
    struct Case {
        const char* probe;
        const char* pattern;
        const char* full;
        const char* separator;
        // These are the 1-based positions of each field in the probe text. For "2001-12-25", year
        // is 1, month is 2 and day is 3.
        int year, month, day;
    };
    // The full pattern always runs day, month name, year with the probe's separator. A two-digit
    // year ("25.12.01") gives YY only in the short pattern. Text that is no date ("Christmas")
    // falls back to MM/DD/YY with "/".
    const std::vector<Case> cases = {
        {"25/12/2001", "DD/MM/YYYY", "DD/MMM/YYYY", "/", 3, 2, 1},
        {"12/25/2001", "MM/DD/YYYY", "DD/MMM/YYYY", "/", 3, 1, 2},
        {"25.12.2001", "DD.MM.YYYY", "DD.MMM.YYYY", ".", 3, 2, 1},
        {"25.12.01", "DD.MM.YY", "DD.MMM.YYYY", ".", 3, 2, 1},
        {"2001-12-25", "YYYY-MM-DD", "DD-MMM-YYYY", "-", 1, 2, 3},
        {"2001/25/12", "YYYY/DD/MM", "DD/MMM/YYYY", "/", 1, 3, 2},
        {"Christmas", "MM/DD/YY", "DD/MMM/YYYY", "/", 3, 1, 2},
    };
    for (const Case& c : cases) {
        FakeProbe probe;
        probe.probeText = c.probe;
        cSharedDateSubs subs(&probe);
        EXPECT_EQ(subs.DateFormatString(), c.pattern) << c.probe;
        EXPECT_EQ(subs.LocalDateFormat(), c.pattern) << c.probe;
        EXPECT_EQ(subs.FullDateFormatString(), c.full) << c.probe;
        EXPECT_EQ(subs.FullDateFormatPlusTimeString(), std::string(c.full) + " HH:MM") << c.probe;
        EXPECT_EQ(subs.DateSeparator(), c.separator) << c.probe;
        EXPECT_EQ(subs.SysDateYearField(), c.year) << c.probe;
        EXPECT_EQ(subs.SysDateMonthField(), c.month) << c.probe;
        EXPECT_EQ(subs.SysDateDayField(), c.day) << c.probe;
    }
}

TEST(DateSubs, DecimalMarkMonthNamesAndTruthWords)
{
    struct Case {
        double pointNumber;
        bool fails;
        bool comma;
    };
    // If "2.29" converts to 229, the point was read as a thousands mark, so the comma is the
    // decimal mark. A conversion that fails is also counted as comma.
    for (const Case c : {Case{2.29, false, false}, Case{229, false, true}, Case{0, true, true}}) {
        FakeProbe probe;
        probe.pointNumber = c.pointNumber;
        probe.numberFails = c.fails;
        cSharedDateSubs subs(&probe);
        EXPECT_EQ(subs.CommaThousandSeparator(), c.comma) << c.pointNumber;
    }

    FakeProbe english;
    cSharedDateSubs en(&english);
    // English names from the probe mean no translation is needed. The truth words and month names
    // come back upper-cased.
    EXPECT_FALSE(en.TranslateMonthNames());
    EXPECT_EQ(en.TrueStr(), "TRUE");
    EXPECT_EQ(en.FalseStr(), "FALSE");
    EXPECT_EQ(en.ShortMonthNames(12), "DEC");
    EXPECT_EQ(en.EnglishMonthNames(5), "MAY");
    EXPECT_EQ(en.FullEnglishMonthNames(9), "September");
    // Indexes 0 and 13 give an empty text, while -1 and 14 raise error 9.
    for (int edge : {0, 13}) {
        EXPECT_EQ(en.ShortMonthNames(edge), "");
        EXPECT_EQ(en.FullEnglishMonthNames(edge), "");
    }
    for (int bad : {-1, 14})
        EXPECT_EQ(ErrorOf([&] { en.ShortMonthNames(bad); }), 9) << "index " << bad;

    FakeProbe german;
    // Changing a single month name is enough for TranslateMonthNames to report true, and the short
    // name is returned upper-cased.
    german.months[2] = "M\xE4r"; // März, short
    german.yes = "Wahr";
    german.no = "Falsch";
    cSharedDateSubs de(&german);
    EXPECT_TRUE(de.TranslateMonthNames());
    EXPECT_EQ(de.ShortMonthNames(3), "M\xC4R");
    EXPECT_EQ(de.TrueStr(), "WAHR");
    EXPECT_EQ(de.FalseStr(), "FALSCH");
}

// The default constructor probes the process locale. Each UseLocale applies only within its own
// block, so the two locales do not mix.
TEST(DateSubs, ProcessLocaleIsProbedThroughTheRuntime)
{
    {
        UseLocale german("de_DE");
        cSharedDateSubs subs;
        EXPECT_TRUE(subs.CommaThousandSeparator());
        EXPECT_EQ(subs.DateFormatString(), "DD.MM.YY");
        EXPECT_EQ(subs.DateSeparator(), ".");
        EXPECT_EQ(subs.TrueStr(), "WAHR");
        EXPECT_TRUE(subs.TranslateMonthNames());
        EXPECT_EQ(subs.ShortFormatDate(rt::DateSerial(2008, 3, 5)), "05.03.08");
    }
    {
        UseLocale english("en_US");
        cSharedDateSubs subs;
        EXPECT_FALSE(subs.CommaThousandSeparator());
        EXPECT_EQ(subs.DateFormatString(), "MM/DD/YY");
        EXPECT_EQ(subs.SysDateMonthField(), 1);
        EXPECT_EQ(subs.SysDateDayField(), 2);
        EXPECT_EQ(subs.TrueStr(), "TRUE");
        EXPECT_EQ(subs.FalseStr(), "FALSE");
        EXPECT_FALSE(subs.TranslateMonthNames());
    }
}

TEST(DateSubs, FormattingAndTokens)
{
    UseLocale english("en_GB");
    FakeProbe probe;
    cSharedDateSubs subs(&probe);
    // FormatDate uses the full pattern with the probe's month abbreviations, and the time form
    // appends hours and minutes without seconds.
    const double when = rt::MakeDate({2008, 3, 5, 14, 7, 9});
    EXPECT_EQ(subs.FormatDate(when), "05/Mar/2008");
    EXPECT_EQ(subs.FormatDatePlusTime(when), "05/Mar/2008 14:07");
    EXPECT_EQ(subs.ShortFormatDate(when), "05/03/2008");
    // 1e7 lies outside the date range, so the result is empty and Overflow 6 is logged instead of
    // raised.
    EXPECT_EQ(subs.ShortFormatDate(1e7), ""); // out of the date range: logged, empty
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "Overflow (6) in ShortFormatDate of module cDateSubs");

    EXPECT_DOUBLE_EQ(subs.RemoveSeconds(rt::MakeDate({2001, 12, 25, 10, 11, 12})),
                     rt::MakeDate({2001, 12, 25, 10, 11, 0}));

    // clock.now fixes the moment that every token in the cases below is expanded from.
    FakeClock clock;
    clock.now = when; // a Wednesday
    struct Case {
        const char* in;
        const char* out;
    };
    // Tokens ignore case. $date$ gives year, month and day with no separators, and $TIME$ gives
    // dotted hours, minutes and seconds. $weekday$ and $DAY$ both give the short weekday name.
    // $7DAYSAGO$ is seven days before now in the short pattern. Text without a closing $ is left
    // as it is.
    const std::vector<Case> cases = {
        {"Backup_$date$_$TIME$", "Backup_20080305_14.07.09"},
        {"$weekday$ $DAY$", "Wed Wed"},
        {"$dd$-$MM$-$yy$ $Yyyy$ $year$", "05-03-08 2008 2008"},
        {"$MMM$ $month$", "Mar March"},
        {"$TODAY$ / $7DAYSAGO$", "05/03/2008 / 27/02/2008"},
        {"no tokens $here", "no tokens $here"},
    };
    for (const Case& c : cases) EXPECT_EQ(subs.ConvertMyDateVar(c.in), c.out) << c.in;
}

TEST(DateSubs, ProbeReportsOnceInTheTrail)
{
    TempDir dir;
    // The logger is reset and pointed at the temporary file, so the trail holds only this object's
    // report.
    cSharedLogging::Instance().ResetForTests();
    cSharedLogging::Instance().OverrideLogFilename(dir.file("log.txt"));
    FakeProbe probe;
    cSharedDateSubs subs(&probe);
    subs.TrueStr();
    subs.DateFormatString();
    EXPECT_EQ(subs.ConvertMyDateVar("plain"), "plain");
    // Several queries and a conversion together produce these five lines once, with no repeat per
    // call.
    EXPECT_EQ(TrailLines(dir), (std::vector<std::string>{
                                   "Date format: DD/MM/YYYY",
                                   "Full date format: DD/MMM/YYYY",
                                   "Full date format plus time: DD/MMM/YYYY HH:MM",
                                   "Date separator: /",
                                   "True string: TRUE False string: FALSE",
                               }));
    cSharedLogging::Instance().ResetForTests();
}

TEST(DateSubs, OlderFormWritesTheReportStraightToTheLog)
{
    TempDir dir;
    cSharedLogging::Instance().ResetForTests();
    cSharedLogging::Instance().OverrideLogFilename(dir.file("log.txt"));
    // In the older form the report is written straight to the file, leaving the current action
    // empty.
    rt::SetLibraryForm(LibraryForm::Older);
    FakeProbe probe;
    probe.probeText = "2001-12-25";
    cSharedDateSubs subs(&probe);
    EXPECT_EQ(subs.FalseStr(), "FALSE");
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), ""); // nothing went to the trail
    // The older log layout puts the text at column 15; read the file as it stands,
    // since a flush of the older trail would list its ring after the report.
    std::vector<std::string> lines;
    for (const std::string& line : CrLfLines(ReadBytes(dir.file("log.txt"))))
        lines.push_back(line.substr(std::min<size_t>(14, line.size())));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[lines.size() - 5], "Date format: YYYY-MM-DD");
    EXPECT_EQ(lines.back(), "True string: TRUE False string: FALSE");
    // The library form and the logger are global, so both are restored for later tests.
    rt::SetLibraryForm(LibraryForm::Current);
    cSharedLogging::Instance().ResetForTests();
}
