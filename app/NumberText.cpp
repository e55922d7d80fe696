/*
 * Builds the number texts from std::to_chars and std::to_string on integers, neither of which
 * consults the locale.
 */
#include "app/NumberText.h"

#include <cfenv>
#include <charconv>
#include <cmath>

std::string FormatFixed2(double value) {
  char buf[64];
  // to_chars never looks at the C locale, unlike printf.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  if (res.ec != std::errc()) return "0.00";
  std::string text(buf, res.ptr);
  // A small negative value such as -0.001 rounds to "-0.00", so the sign is dropped here.
  if (text == "-0.00") text = "0.00";
  return text;
}

std::string FormatMB(double mb) {
  return FormatFixed2(mb) + " MB";
}

std::string FormatMb(double mb) {
  return FormatFixed2(mb) + " Mb";
}

std::string FormatThousands(int64_t value) {
  // Adding 1 before negating avoids overflow at the lowest int64_t: the negation gives
  // 9223372036854775807 and the unsigned 1 makes it 9223372036854775808.
  std::string digits = std::to_string(value < 0 ? -(value + 1) + 1ULL : uint64_t(value));
  std::string out;
  int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[i];
    int left = n - 1 - i;
    // For 1234567 the commas follow 1 (six digits left) and 4 (three left).
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return value < 0 ? "-" + out : out;
}

double RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is round-to-nearest-even unless changed.
  int old = std::fegetround();
  if (old != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  double r = std::nearbyint(value);
  if (old != FE_TONEAREST) std::fesetround(old);
  return r;
}
