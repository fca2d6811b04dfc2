/*
 * Converts between the runtime's date value and calendar parts through a day count from
 * 1970-01-01, shifted by 25569 to the value's 1899 origin. DateSerial and TimeSerial build the day
 * and time halves, MakeDate joins them, and SplitDate and Weekday read a value back.
 */
#include "platform/DateValue.h"

#include <cmath>

namespace rt {
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
long long DaysFromCivil(long long y, int m, int d)
{
    // Counts years from March, so the leap day ends a year and January and February belong to the
    // year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr long long kEpochOffset = 25569; // 1970-01-01 as a date value

} // namespace

double DateSerial(int year, int month, int day)
{
    // Months and days out of range roll over as the runtime's DateSerial does.
    long long y = year + (month - 1) / 12;
    int m = (month - 1) % 12;
    // Example: month 0 gives m = -1, wrapped to 11 with y one lower, which is December of the year
    // before.
    if (m < 0) { m += 12; --y; }
    return static_cast<double>(DaysFromCivil(y, m + 1, 1) + kEpochOffset + (day - 1));
}

double TimeSerial(int hour, int minute, int second)
{
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double MakeDate(const DateParts& p)
{
    const double day = DateSerial(p.year, p.month, p.day);
    const double time = TimeSerial(p.hour, p.minute, p.second);
    // The fraction counts forwards on negative days too, so it is subtracted: day -1 at 06:00
    // becomes -1.25.
    return day >= 0 ? day + time : day - time;
}

DateParts SplitDate(double date)
{
    DateParts p;
    const double whole = std::trunc(date);
    double frac = std::fabs(date - whole);
    long long secs = std::llround(frac * 86400.0);
    long long days = static_cast<long long>(whole);
    // Rounding can reach a whole day, such as 86399.6 seconds rounding to 86400, which is carried
    // into the day away from zero.
    if (secs >= 86400) { secs -= 86400; days += date >= 0 ? 1 : -1; }
    CivilFromDays(days - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>((secs / 60) % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

int Weekday(double date)
{
    const long long days = static_cast<long long>(std::floor(date));
    // 30 December 1899 was a Saturday (7).
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

} // namespace rt
