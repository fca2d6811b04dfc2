#pragma once
// How the system writes dates, numbers and truth values, found out once per
// run by probing the runtime's own conversions (a fixed date to text, "2.29"
// to a number, True and False to text), and date formatting built on it.
//
// Date patterns use the runtime's tokens: DD, MM (minutes right after an
// hour token), MMM, MMMM, YY, YYYY, HH, SS; "/" is the date separator and
// ":" the time separator; other characters stand for themselves.
#include <array>
#include <string>

// Where the probe gets its answers: the runtime's conversions in the process
// locale unless a test installs its own.
class IDateProbeSource {
public:
    virtual ~IDateProbeSource() = default;
    // A date converted to text by the runtime's default conversion (the short date).
    virtual std::string DateText(double date) = 0;
    // A text converted to a currency value; fails when it is no number.
    virtual double CurrencyFromText(const std::string& text) = 0;
    // The locale's abbreviated month name, 1..12.
    virtual std::string MonthAbbreviation(int month) = 0;
    // The default text of True or False.
    virtual std::string BooleanText(bool value) = 0;
};

class cSharedDateSubs {
public:
    // The program-wide instance; the probe runs at its first use.
    static cSharedDateSubs& Instance();

    // source: not owned; nullptr uses the runtime's conversions.
    explicit cSharedDateSubs(IDateProbeSource* source = nullptr);

    bool TranslateMonthNames();
    // Month tables, indexes 0..13 (0 and 13 empty); other indexes fail with 9.
    std::string ShortMonthNames(int month);
    std::string EnglishMonthNames(int month);
    std::string FullEnglishMonthNames(int month);
    // True when "2.29" reads as 229: the point groups digits, the decimal mark is a comma.
    bool CommaThousandSeparator();
    // The same date and time with the seconds set to 0. Does not run the probe.
    double RemoveSeconds(double date) const;
    // Places (1..3) of year, month and day in the system's short date.
    int SysDateYearField();
    int SysDateMonthField();
    int SysDateDayField();
    std::string TrueStr();
    std::string FalseStr();
    std::string DateFormatString();
    std::string FullDateFormatString();
    std::string FullDateFormatPlusTimeString();
    std::string DateSeparator();

    // Dates formatted with FullDateFormatPlusTimeString, FullDateFormatString
    // and DateFormatString; an empty text when formatting fails.
    std::string FormatDatePlusTime(double DateToFormat);
    std::string FormatDate(double DateToFormat);
    std::string LocalDateFormat();
    std::string ShortFormatDate(double DateToFormat);

    // Expands $DATE$, $DAY$ ($WEEKDAY$), $MMM$, $DD$, $MM$, $MONTH$, $YY$,
    // $YEAR$ ($YYYY$), $TODAY$, $7DAYSAGO$ and $TIME$ (any case) with the
    // current date and time.
    std::string ConvertMyDateVar(std::string ConvString);

    // Formats a date with the runtime tokens above (the probe's separator for "/").
    std::string FormatWithPattern(double date, const std::string& pattern);

private:
    void InitDateSubs();
    void CheckInitialised();
    std::string ProbeText();
    std::string fDateSeparator();
    std::string fLocalDateFormatString();
    std::string fLocalFullDateFormat();
    std::string FormatGuarded(double date, const std::string& pattern, const char* procedure);
    std::string NameTable(const std::array<std::string, 14>& table, int month);
    IDateProbeSource& Source();

    IDateProbeSource* source_;
    bool initialised_ = false;
    bool translateMonthNames_ = false;
    std::array<std::string, 14> shortMonthNames_{};
    std::array<std::string, 14> englishMonthNames_{};
    std::array<std::string, 14> fullEnglishMonthNames_{};
    bool commaThousandSeparator_ = false;
    std::string trueStr_, falseStr_;
    std::string dateFormatString_, fullDateFormatString_, fullDateFormatPlusTimeString_;
    std::string dateSeparator_;
    int sysDateYearField_ = 0, sysDateMonthField_ = 0, sysDateDayField_ = 0;
};
