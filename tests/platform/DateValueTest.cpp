/*
 * Checks date serials as whole days counted from day zero, times as fractions of a day, month 13
 * rolling into the next year, and splitting a serial back into its parts.
 */
#include "platform/DateValue.h"

#include <gtest/gtest.h>

TEST(DateValue, SerialsMatchTheRuntime)
{
    EXPECT_DOUBLE_EQ(rt::DateSerial(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(rt::DateSerial(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(rt::DateSerial(2000, 1, 1), 36526.0);
    EXPECT_DOUBLE_EQ(rt::DateSerial(2000, 13, 1), rt::DateSerial(2001, 1, 1));
    EXPECT_DOUBLE_EQ(rt::TimeSerial(12, 0, 0), 0.5);
    const rt::DateParts p = rt::SplitDate(rt::MakeDate({2026, 12, 12, 14, 5, 9}));
    EXPECT_EQ(p.year, 2026);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 12);
    EXPECT_EQ(p.hour, 14);
    EXPECT_EQ(p.minute, 5);
    EXPECT_EQ(p.second, 9);
    EXPECT_EQ(rt::Weekday(rt::DateSerial(2026, 12, 12)), 7); // a Saturday
}
