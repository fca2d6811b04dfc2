#include "core/cSharedDateSubs.h"

#include <cmath>
#include <cstdio>

#include "core/cSharedLogging.h"
#include "platform/ReplaceAll.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"
#include "platform/RtError.h"
#include "platform/Variant.h"

namespace {

// Year, month and day of this date have distinct digit groups ("2001", "12", "25"), so each field
// can be located in the probe text by searching for its digits.
const double kProbeDate = rt::DateSerial(2001, 12, 25);

// Copied into the English tables at indexes 1..12 by InitDateSubs, leaving 0 and 13 empty.
const char* const kEnglishMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kFullEnglishMonths[12] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};

// The runtime's own conversions in the process locale.
class RuntimeProbeSource : public IDateProbeSource {
public:
    std::string DateText(double date) override { return rt::CStr(rt::Variant::FromDate(date)); }
    double CurrencyFromText(const std::string& text) override
    {
        // Rounds the parsed number to four decimal places, as a currency value holds; "2.29" gives
        // 229 where the point only groups digits.
        return std::nearbyint(rt::ParseNumber(text) * 10000.0) / 10000.0;
    }
    std::string MonthAbbreviation(int month) override { return rt::MonthName(month, true); }
    std::string BooleanText(bool value) override { return value ? rt::TrueWord() : rt::FalseWord(); }
};

// Decides the names failures are logged under, whether initialisation runs inside a guard, and
// which log call records the probe results.
bool Older()
{
    return rt::CurrentLibraryForm() == LibraryForm::Older;
}

// Procedure and module names under which failures are recorded: the older
// library form logs lower-case names under its module's name.
std::string Proc(const char* name)
{
    // In the older form, "fDateSeparator" is recorded as "fdateseparator".
    return Older() ? cp1252::ToLower(name) : std::string(name);
}

const char* Module()
{
    return Older() ? "mSHAREDGetDate" : "cDateSubs";
}

// 1-based character-code position, 0 when absent.
long Pos(const std::string& text, const char* sought)
{
    const size_t p = text.find(sought);
    // Pos("25/12/2001", "2001") is 7; Pos("25/12/2001", "1999") is 0.
    return p == std::string::npos ? 0 : static_cast<long>(p) + 1;
}

// Replaces every occurrence of token (any case); the value is asked for at
// each replacement.
template <class F>
void ReplaceToken(std::string& text, const std::string& token, F value)
{
    // Positions are 1-based and FindNoCase answers 0 when nothing is found, so 0 ends the loop.
    size_t start = 1;
    for (size_t p; (p = cp1252::FindNoCase(text, token, start)) != 0;) {
        const std::string v = value();
        text.replace(p - 1, token.size(), v);
        // Searching resumes just past the inserted text, so a replacement that contains the token
        // is not replaced again.
        start = p + v.size();
    }
}

std::string Digits(int value, int width)
{
    char buffer[16];
    // Zero-pads to width: value 5 gives "05" at width 2 and "5" at width 1.
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

} // namespace

cSharedDateSubs& cSharedDateSubs::Instance()
{
    // Built on the first call with no probe source, so it uses the runtime's own conversions.
    static cSharedDateSubs instance;
    return instance;
}

cSharedDateSubs::cSharedDateSubs(IDateProbeSource* source) : source_(source) {}

IDateProbeSource& cSharedDateSubs::Source()
{
    static RuntimeProbeSource runtime;
    // The runtime source is one shared static, used whenever no source was given.
    return source_ ? *source_ : runtime;
}

std::string cSharedDateSubs::ProbeText()
{
    return Source().DateText(kProbeDate);
}

void cSharedDateSubs::CheckInitialised()
{
    if (initialised_) return;
    // Only the older form runs initialisation inside a guard that records failures under
    // "checkinitialised".
    if (Older()) rt::Guard("checkinitialised", Module(), [this] { InitDateSubs(); });
    else InitDateSubs();
}

void cSharedDateSubs::InitDateSubs()
{
    // initialised_ is set only after every step has run; each step catches its own failure, so
    // initialisation always completes.
    if (initialised_) return;
    // Any failure of a step reads as a decimal comma and the next step follows.
    const auto step = [this](auto&& body) {
        try {
            body();
        } catch (...) {
            commaThousandSeparator_ = true;
        }
    };
    // Where "2.29" parses as 229, the point is a digit-grouping mark.
    step([&] { commaThousandSeparator_ = Source().CurrencyFromText("2.29") == 229; });
    step([&] {
        for (int m = 1; m <= 12; ++m) {
            fullEnglishMonthNames_[static_cast<size_t>(m)] = kFullEnglishMonths[m - 1];
            englishMonthNames_[static_cast<size_t>(m)] = kEnglishMonths[m - 1];
        }
    });
    for (int m = 1; m <= 12; ++m) {
        step([&] {
            const auto i = static_cast<size_t>(m);
            // Month abbreviations are compared in upper case, so a difference in case alone does
            // not mark the locale as needing translation.
            shortMonthNames_[i] = cp1252::ToUpper(Source().MonthAbbreviation(m));
            if (shortMonthNames_[i] != englishMonthNames_[i]) translateMonthNames_ = true;
        });
    }
    step([&] { dateFormatString_ = fLocalDateFormatString(); });
    step([&] { fullDateFormatString_ = fLocalFullDateFormat(); });
    // The full pattern must already be set; steps run in order, so this one relies on the previous
    // step.
    step([&] { fullDateFormatPlusTimeString_ = fullDateFormatString_ + " HH:MM"; });
    step([&] { dateSeparator_ = fDateSeparator(); });
    step([&] { trueStr_ = cp1252::ToUpper(Source().BooleanText(true)); });
    step([&] { falseStr_ = cp1252::ToUpper(Source().BooleanText(false)); });
    step([&] {
        const std::string lines[] = {
            "Date format: " + dateFormatString_,
            "Full date format: " + fullDateFormatString_,
            "Full date format plus time: " + fullDateFormatPlusTimeString_,
            "Date separator: " + dateSeparator_,
            "True string: " + trueStr_ + " False string: " + falseStr_,
        };
        for (const std::string& line : lines) {
            // The same five lines go to LogEvent in the older form and to AddAction otherwise.
            if (Older()) cSharedLogging::Instance().LogEvent(line);
            else cSharedLogging::Instance().AddAction(line);
        }
    });
    initialised_ = true;
}

std::string cSharedDateSubs::fDateSeparator()
{
    std::string separator = "/";
    std::string probe;
    // If the probe fails, probe stays empty and the separator stays "/".
    rt::Guard(Proc("fDateSeparator"), Module(), [&] { probe = ProbeText(); });
    // The first candidate found wins; "25.12.2001" yields ".".
    for (const char* candidate : {"/", ".", "-"}) {
        if (probe.find(candidate) != std::string::npos) {
            separator = candidate;
            break;
        }
    }
    return separator;
}

std::string cSharedDateSubs::fLocalDateFormatString()
{
    const std::string proc = Proc("fLocalDateFormatString");
    std::string probe, pattern;
    rt::Guard(proc, Module(), [&] { probe = ProbeText(); });
    // A probe without "2001" means a two-digit year, so the year is found by "01" instead;
    // "25.12.01" gives yearPos 7.
    long yearPos = Pos(probe, "2001");
    const bool shortYear = yearPos == 0;
    if (shortYear) yearPos = Pos(probe, "01");
    const long monthPos = Pos(probe, "12");
    const long dayPos = Pos(probe, "25");
    // Year first: "2001-12-25" gives positions 1, 6 and 9, so the pattern is YYYY/MM/DD, becoming
    // YYYY-MM-DD below.
    if (yearPos == 1) {
        sysDateYearField_ = 1;
        if (monthPos > yearPos && dayPos > monthPos) {
            pattern = "YYYY/MM/DD";
            sysDateMonthField_ = 2;
            sysDateDayField_ = 3;
        } else if (dayPos < monthPos) {
            pattern = "YYYY/DD/MM";
            sysDateMonthField_ = 3;
            sysDateDayField_ = 2;
        }
    } else {
        // Year last: "25/12/2001" has monthPos 4 after dayPos 1, giving DD/MM/YYYY; "12/25/2001"
        // gives MM/DD/YYYY.
        sysDateYearField_ = 3;
        if (monthPos > dayPos) {
            pattern = "DD/MM/YYYY";
            sysDateMonthField_ = 2;
            sysDateDayField_ = 1;
        } else {
            pattern = "MM/DD/YYYY";
            sysDateMonthField_ = 1;
            sysDateDayField_ = 2;
        }
    }
    // A point is checked before a dash; once every "/" has become ".", the dash replacement finds
    // nothing to change.
    if (probe.find('.') != std::string::npos) rt::ReplaceAll(pattern, "/", ".", true);
    if (probe.find('-') != std::string::npos) rt::ReplaceAll(pattern, "/", "-", true);
    if (shortYear) rt::ReplaceAll(pattern, "YYYY", "YY", true);
    return pattern;
}

std::string cSharedDateSubs::fLocalFullDateFormat()
{
    // Only the separator adapts to the locale; the order day, month name, year is fixed.
    std::string probe, pattern = "DD/MMM/YYYY";
    rt::Guard(Proc("fLocalFullDateFormat"), Module(), [&] { probe = ProbeText(); });
    if (probe.find('.') != std::string::npos) rt::ReplaceAll(pattern, "/", ".", true);
    if (probe.find('-') != std::string::npos) rt::ReplaceAll(pattern, "/", "-", true);
    return pattern;
}

// ---- properties ----

std::string cSharedDateSubs::NameTable(const std::array<std::string, 14>& table, int month)
{
    CheckInitialised();
    // Indexes outside 0..13 raise the runtime's subscript error instead of reading past the table.
    if (month < 0 || month > 13) rt::Raise(rt::errSubscript);
    return table[static_cast<size_t>(month)];
}

bool cSharedDateSubs::TranslateMonthNames() { CheckInitialised(); return translateMonthNames_; }
std::string cSharedDateSubs::ShortMonthNames(int month) { return NameTable(shortMonthNames_, month); }
std::string cSharedDateSubs::EnglishMonthNames(int month) { return NameTable(englishMonthNames_, month); }
std::string cSharedDateSubs::FullEnglishMonthNames(int month) { return NameTable(fullEnglishMonthNames_, month); }
bool cSharedDateSubs::CommaThousandSeparator() { CheckInitialised(); return commaThousandSeparator_; }
int cSharedDateSubs::SysDateYearField() { CheckInitialised(); return sysDateYearField_; }
int cSharedDateSubs::SysDateMonthField() { CheckInitialised(); return sysDateMonthField_; }
int cSharedDateSubs::SysDateDayField() { CheckInitialised(); return sysDateDayField_; }
std::string cSharedDateSubs::TrueStr() { CheckInitialised(); return trueStr_; }
std::string cSharedDateSubs::FalseStr() { CheckInitialised(); return falseStr_; }
std::string cSharedDateSubs::DateFormatString() { CheckInitialised(); return dateFormatString_; }
std::string cSharedDateSubs::FullDateFormatString() { CheckInitialised(); return fullDateFormatString_; }
std::string cSharedDateSubs::FullDateFormatPlusTimeString() { CheckInitialised(); return fullDateFormatPlusTimeString_; }
std::string cSharedDateSubs::DateSeparator() { CheckInitialised(); return dateSeparator_; }
// The same text as DateFormatString, a pattern rather than a formatted date.
std::string cSharedDateSubs::LocalDateFormat() { return DateFormatString(); }

double cSharedDateSubs::RemoveSeconds(double date) const
{
    rt::DateParts parts = rt::SplitDate(date);
    // Only seconds are cleared; the date, hours and minutes pass through SplitDate and MakeDate.
    parts.second = 0;
    return rt::MakeDate(parts);
}

// ---- formatting ----

std::string cSharedDateSubs::FormatWithPattern(double date, const std::string& pattern)
{
    // The runtime's date range: 1 January 100 to 31 December 9999.
    if (!(date >= -657434.0 && date < 2958466.0)) rt::Raise(rt::errOverflow);
    CheckInitialised();
    const rt::DateParts p = rt::SplitDate(date);
    std::string out;
    bool afterHour = false;
    size_t i = 0;
    // Counts how many characters, starting at i, equal c regardless of case.
    const auto run = [&](char c) {
        size_t n = 0;
        while (i + n < pattern.size() && cp1252::ToUpper(pattern[i + n]) == c) ++n;
        return n;
    };
    while (i < pattern.size()) {
        const char c = cp1252::ToUpper(pattern[i]);
        size_t n = 0;
        switch (c) {
        case 'Y':
            n = run('Y');
            // Three or more Ys print four digits; one or two print the last two: 2001 gives "2001"
            // or "01".
            out += n >= 3 ? Digits(p.year, 4) : Digits(p.year % 100, 2);
            // A longer run is consumed in pieces: "YYYYY" prints the four-digit year, then "01"
            // for the last Y.
            n = n >= 3 ? std::min<size_t>(n, 4) : std::min<size_t>(n, 2);
            break;
        case 'M':
            n = std::min<size_t>(run('M'), 4);
            // After an hour token, "MM" means minutes: in "HH.MM.SS" the "." leaves afterHour set,
            // so 14:05:09 gives "14.05.09".
            if (afterHour && n <= 2) out += Digits(p.minute, static_cast<int>(n));
            else if (n >= 4) out += rt::MonthName(p.month, false);
            else if (n == 3) out += rt::MonthName(p.month, true);
            else out += Digits(p.month, static_cast<int>(n));
            // Any token other than an hour clears afterHour, so "HH DD MM" prints the month.
            afterHour = false;
            break;
        case 'D':
            n = std::min<size_t>(run('D'), 2);
            out += Digits(p.day, static_cast<int>(n));
            afterHour = false;
            break;
        case 'H':
            n = std::min<size_t>(run('H'), 2);
            out += Digits(p.hour, static_cast<int>(n));
            afterHour = true;
            break;
        case 'N':
            n = std::min<size_t>(run('N'), 2);
            out += Digits(p.minute, static_cast<int>(n));
            afterHour = false;
            break;
        case 'S':
            n = std::min<size_t>(run('S'), 2);
            out += Digits(p.second, static_cast<int>(n));
            afterHour = false;
            break;
        case '/':
            n = 1;
            // "/" prints the probed separator, never a literal slash.
            out += dateSeparator_;
            break;
        default:
            n = 1;
            // Characters that are not tokens, ":" included, are copied unchanged, and afterHour is
            // kept.
            out += pattern[i];
            break;
        }
        i += n;
    }
    return out;
}

std::string cSharedDateSubs::FormatGuarded(double date, const std::string& pattern, const char* procedure)
{
    std::string out;
    // A false result from the guard, such as the overflow for an out-of-range date, makes the
    // answer empty.
    if (!rt::Guard(Proc(procedure), Module(), [&] { out = FormatWithPattern(date, pattern); }))
        return {};
    return out;
}

std::string cSharedDateSubs::FormatDate(double DateToFormat)
{
    // Initialises first so the stored pattern is filled before it is passed on.
    CheckInitialised();
    return FormatGuarded(DateToFormat, fullDateFormatString_, "FormatDate");
}

std::string cSharedDateSubs::FormatDatePlusTime(double DateToFormat)
{
    CheckInitialised();
    return FormatGuarded(DateToFormat, fullDateFormatPlusTimeString_, "FormatDatePlusTime");
}

std::string cSharedDateSubs::ShortFormatDate(double DateToFormat)
{
    CheckInitialised();
    return FormatGuarded(DateToFormat, dateFormatString_, "ShortFormatDate");
}

std::string cSharedDateSubs::ConvertMyDateVar(std::string ConvString)
{
    CheckInitialised();
    const auto now = [] { return rt::Clock().Now(); };
    // Aliases are rewritten first, so $WEEKDAY$ and $DAY$ (and $YYYY$ and $YEAR$) expand alike
    // below.
    ReplaceToken(ConvString, "$WEEKDAY$", [] { return std::string("$DAY$"); });
    ReplaceToken(ConvString, "$YYYY$", [] { return std::string("$YEAR$"); });
    if (cp1252::FindNoCase(ConvString, "$DAY$") != 0) {
        // The day name is taken once, so every $DAY$ gets the same text.
        const std::string day = rt::WeekdayName(rt::Weekday(now()), true);
        cSharedLogging::Instance().AddAction("Putting day name in: " + day);
        ReplaceToken(ConvString, "$DAY$", [&] { return day; });
    }
    // $DATE$ comes first; on 25 Dec 2001 it gives "20011225", and $MMM$ is replaced before $MM$
    // can match inside it.
    const struct {
        const char* token;
        const char* pattern;
    } formatted[] = {
        {"$DATE$", "YYYYMMDD"}, {"$MMM$", "MMM"}, {"$DD$", "DD"},     {"$MM$", "MM"},
        {"$MONTH$", "MMMM"},    {"$YY$", "YY"},   {"$YEAR$", "YYYY"},
    };
    // now() is read again for each replacement, so two tokens may see different instants.
    for (const auto& f : formatted)
        ReplaceToken(ConvString, f.token, [&] { return FormatWithPattern(now(), f.pattern); });
    ReplaceToken(ConvString, "$TODAY$", [&] { return ShortFormatDate(now()); });
    // Subtracting 7 from a date value goes back seven days.
    ReplaceToken(ConvString, "$7DAYSAGO$", [&] { return ShortFormatDate(now() - 7); });
    // The time uses points, and MM after HH prints minutes.
    ReplaceToken(ConvString, "$TIME$", [&] { return FormatWithPattern(now(), "HH.MM.SS"); });
    return ConvString;
}
