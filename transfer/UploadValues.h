#pragma once
// Number texts and bar values of the upload display. Texts use a point and no grouping whatever the
// user's locale; bars round to the nearest integer with halves to even.
#include <cstdint>
#include <string>

namespace upload {

// `value` with two decimals ("0.00"), round to nearest on the exact binary value.
std::string FormatFixed2(double value);
// bytes / 1024 as "0.00 Kb", bytes / 1048576 as "0.00 Mb"; `kb` / 1024 as "0.00 Mb".
std::string KbText(double bytes);
std::string MbText(double bytes);
std::string MbTextOfKb(double kb);
// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4).
int64_t RoundHalfEven(double value);
// `done` / (`total` / 100) rounded as above; nullopt-like -1 when `total` / 100 is not above 0, so
// the caller leaves the bar as it is.
int64_t BarPercent(double done, double total);

}  // namespace upload
