#pragma once
// Number texts and the rounding of bar values, the same whatever the user's locale: a point as the
// decimal separator and no grouping, so "1234.50 MB" reads alike everywhere and tests can compare
// exact strings.
#include <cstdint>
#include <string>

// "0.00" form: two decimals, rounded like printf("%.2f") of the exact binary value; never "-0.00".
std::string FormatFixed2(double value);
// "1234.50 MB" (job lists and totals).
std::string FormatMB(double mb);
// "1234.50 Mb" (the image browser's total).
std::string FormatMb(double mb);
// bytes / 1024 as "0.00 Kb", bytes / 1048576 as "0.00 Mb", kb / 1024 as "0.00 Mb".
std::string KbText(double bytes);
std::string MbText(double bytes);
std::string MbTextOfKb(double kb);
// Whole number with "," between thousands ("1,234,567"); for the picture editor's size panel.
std::string FormatThousands(int64_t value);
// "hh:mm:ss" of a number of seconds (elapsed and remaining times); hours above 99 keep all their
// digits ("100:00:00"), a negative count shows "00:00:00".
std::string ClockText(int64_t seconds);
// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4), whatever rounding mode is set.
int64_t RoundHalfEven(double value);
// done / (total / 100) rounded as above; -1 when total / 100 is not above 0, so the caller leaves
// the bar as it is.
int64_t BarPercent(double done, double total);
