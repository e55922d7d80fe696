// Number texts are the same whatever the locale; bars round halves to even.
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cstdio>
#include <utility>

TEST(NumberText, Texts) {
  EXPECT_EQ(FormatMb(3.5), "3.50 Mb");
  // KbText takes bytes, so 1536 / 1024 gives 1.50; MbTextOfKb takes kilobytes and divides the same
  // way.
  EXPECT_EQ(KbText(1536), "1.50 Kb");
  EXPECT_EQ(MbTextOfKb(1536), "1.50 Mb");
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(0), "0");
  EXPECT_EQ(FormatThousands(-1234), "-1,234");
}

// The point stays a point whatever the locale says.
TEST(NumberText, TextsKeepThePointInAnyLocale) {
  // A destructor puts the locale back because GTEST_SKIP and a failed ASSERT return early, and a
  // locale left set would reach later tests in the process.
  struct TRestore {
    ~TRestore() { std::setlocale(LC_ALL, "C"); }
  } restore;
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/install-deps generates it)";
  // Shows that printf really writes a decimal comma now; without that the checks below would pass
  // and prove nothing.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.2f", 1.5);
  ASSERT_STREQ(probe, "1,50") << "the locale switch did not take";
  struct {
    double value;
    const char* text;
  } mb[] = {{0, "0.00 MB"},     {1234.5, "1234.50 MB"}, {0.004, "0.00 MB"}, {1048575.999, "1048576.00 MB"},
            {2.675, "2.67 MB"}, {-0.001, "0.00 MB"}};
  // FormatMB and FormatMb are two functions that differ in the unit's spelling. 2.675 lies just
  // below the tie in binary and gives 2.67, and -0.001 loses its minus sign.
  for (auto c : mb) EXPECT_EQ(FormatMB(c.value), c.text) << c.value;
  struct {
    double bytes;
    const char* kb;
    const char* mb;
  } sizes[] = {
      {0, "0.00 Kb", "0.00 Mb"},
      {1536, "1.50 Kb", "0.00 Mb"},
      {128, "0.12 Kb", "0.00 Mb"},  // 0.125 is an exact tie: nearest-even on the binary value
      {3221225472.0, "3145728.00 Kb", "3072.00 Mb"},
      {1048576 * 1.005, "1029.12 Kb", "1.00 Mb"},
  };
  for (auto c : sizes) {
    EXPECT_EQ(KbText(c.bytes), c.kb) << c.bytes;
    EXPECT_EQ(MbText(c.bytes), c.mb) << c.bytes;
  }
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
}

TEST(NumberText, RoundingHalvesToEvenInAnyRoundingMode) {
  struct {
    double value;
    int64_t rounded;
  } cases[] = {{0.5, 0},  {1.5, 2},    {2.5, 2},    {3.5, 4},    {-2.5, -2},
               {-0.5, 0}, {2.4999, 2}, {2.5001, 3}, {99.5, 100}, {100.5, 100}};
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
    // The rounding mode is state of the whole thread, so the result must not lean on it: 2.5 gives
    // 2 even under FE_UPWARD.
    std::fesetround(mode);
    for (auto c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value << " mode " << mode;
  }
  // Back to the default before the bar checks and later tests, which would otherwise run with
  // FE_DOWNWARD.
  std::fesetround(FE_TONEAREST);

  EXPECT_EQ(BarPercent(50, 100), 50);
  EXPECT_EQ(BarPercent(1, 200), 0);  // 0.5 -> 0
  EXPECT_EQ(BarPercent(3, 200), 2);  // 1.5 -> 2
  EXPECT_EQ(BarPercent(5, 0), -1);   // no total: the bar keeps its value
  EXPECT_EQ(BarPercent(5, 50), 10);  // totals below 100 still move the bar
}

// Hours are not wrapped at a day: 360000 / 3600 is shown as 100. A negative time is shown as zero.
TEST(NumberText, ClockTextsCountHoursMinutesAndSeconds) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "00:00:00"},    {1, "00:00:01"},     {59, "00:00:59"},      {60, "00:01:00"},
      {3725, "01:02:05"}, {86399, "23:59:59"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ClockText(seconds), text) << seconds;
}
