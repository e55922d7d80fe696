#pragma once
// Number texts for the window, the same whatever the user's locale: a point as decimal separator and
// no grouping, so "1234.50 MB" reads alike everywhere and tests can compare exact strings.
#include <cstdint>
#include <string>

// "0.00" form: two decimals, rounded like printf("%.2f") of the exact binary value.
std::string FormatFixed2(double value);
// "1234.50 MB" (job lists and totals).
std::string FormatMB(double mb);
// "1234.50 Mb" (the image browser's total).
std::string FormatMb(double mb);
// Whole number with "," between thousands ("1,234,567"); for the picture editor's size panel.
std::string FormatThousands(int64_t value);
// Halves to even (2.5 -> 2, 3.5 -> 4), for the progress bars that round that way.
double RoundHalfEven(double value);
