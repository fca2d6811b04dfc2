#pragma once
// The runtime's date value: days since 30 December 1899 as a double, the time
// of day as the fraction (negative dates count the fraction forwards too).

namespace rt {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
double MakeDate(const DateParts& parts);
DateParts SplitDate(double date);
// 1 = Sunday ... 7 = Saturday, as the runtime's Weekday.
int Weekday(double date);

} // namespace rt
