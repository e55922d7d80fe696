/*
 * Turns sizes, counts and times into display text and rounds progress values. The size texts scale
 * their argument and then share FormatFixed2, so rounding and the sign of zero are settled in one
 * place.
 */
#include "platform/NumberText.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

std::string FormatFixed2(double value) {
  char buf[64];
  // to_chars never looks at the C locale, unlike printf.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "0.00";
  std::string text(buf, end);
  // A small negative value such as -0.001 rounds to "-0.00"; the sign is dropped here.
  if (text == "-0.00") text = "0.00";
  return text;
}

std::string FormatMB(double mb) {
  return FormatFixed2(mb) + " MB";
}

std::string FormatMb(double mb) {
  return FormatFixed2(mb) + " Mb";
}

std::string KbText(double bytes) {
  return FormatFixed2(bytes / 1024.0) + " Kb";
}

std::string MbText(double bytes) {
  return FormatMb(bytes / 1048576.0);
}

std::string MbTextOfKb(double kb) {
  return FormatMb(kb / 1024.0);
}

std::string FormatThousands(int64_t value) {
  // Negating the lowest int64_t would overflow, so 1 is added first and given back in unsigned
  // arithmetic: -5 becomes 4 + 1.
  std::string digits = std::to_string(value < 0 ? -(value + 1) + 1ULL : uint64_t(value));
  std::string out;
  const int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[i];
    const int left = n - 1 - i;
    // left counts the digits still to come: "1234567" gets commas with 6 and with 3 left.
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return value < 0 ? "-" + out : out;
}

int64_t RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is round-to-nearest-even unless changed.
  const int old = std::fegetround();
  if (old != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(value);
  if (old != FE_TONEAREST) std::fesetround(old);
  return static_cast<int64_t>(r);
}

int64_t BarPercent(double done, double total) {
  const double hundredth = total / 100.0;
  // Written as a negation so that NaN is turned away along with zero and negative totals.
  if (!(hundredth > 0)) return -1;
  return RoundHalfEven(done / hundredth);
}

std::string ClockText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char buf[64];
  // 3725 seconds gives 1, 62 % 60 = 2 and 5, so "01:02:05".
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}
