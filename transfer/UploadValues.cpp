/*
 * Turns byte and kilobyte counts into the size texts and bar positions of the upload display, with
 * the size texts all going through FormatFixed2.
 */
#include "transfer/UploadValues.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace upload {

std::string FormatFixed2(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "0.00";
  std::string s(buf, end);
  // A small negative such as -0.001 rounds to "-0.00", so the sign is dropped here.
  if (s == "-0.00") s = "0.00";
  return s;
}

std::string KbText(double bytes) {
  return FormatFixed2(bytes / 1024.0) + " Kb";
}
std::string MbText(double bytes) {
  return FormatFixed2(bytes / 1048576.0) + " Mb";
}
std::string MbTextOfKb(double kb) {
  return FormatFixed2(kb / 1024.0) + " Mb";
}

int64_t RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is round-to-nearest-even unless changed.
  return static_cast<int64_t>(std::nearbyint(value));
}

int64_t BarPercent(double done, double total) {
  const double hundredth = total / 100.0;
  // The negated test turns away a NaN total along with zero and negative ones.
  if (!(hundredth > 0)) return -1;
  return RoundHalfEven(done / hundredth);
}

}  // namespace upload
