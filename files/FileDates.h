#pragma once
// The conversion of a file time to a date value, shared by the date members
// and the listings.
#include <ctime>

namespace filedates {
// Seconds since the epoch (universal) as a local date value, the fraction of
// the second dropped; 0 when the conversion fails.
double FileTimeToDate(time_t seconds);
} // namespace filedates
