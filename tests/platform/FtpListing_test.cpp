/*
 * Checks how one line of an FTP directory listing becomes a TFtpListItem, how a whole listing
 * becomes a list of them, and which listed names are accepted as a single path component. The year
 * 2026 is passed to the parser as an argument, so a line showing a time instead of a year gives
 * the same date whenever the tests run. A line without the shape of an item is refused, while an
 * item with an impossible date is kept with its date fields at zero. The last test covers turning
 * a timeout in seconds into milliseconds.
 */
#include "platform/FtpClient.h"

#include <gtest/gtest.h>

namespace {

// One listing line with the fields expected from it. Hour and Minute stay 0 where the line shows a
// year in place of a time.
struct TLineCase {
  const char* Line;
  const char* Name;
  uint64_t Size;
  TFtpItemType Type;
  int Year, Month, Day, Hour, Minute;
};

TEST(FtpListing, ParsesUnixAndDosLines) {
  // The sizes 5000000000 and 4294967296 (2 to the power 32) do not fit in 32 bits, so they show
  // that the size is kept in 64. On the 12-hour clock 12:50AM is 0:50 and 01:05PM is 13:05.
  const TLineCase cases[] = {
      {"-rw-r--r--   1 root     root           15 Dec 21 00:50 bin.dat", "bin.dat", 15, TFtpItemType::File,
       2026, 12, 21, 0, 50},
      {"drwxr-xr-x   1 XBOX     XBOX            0 Mar  4  2004 Halo 2", "Halo 2", 0, TFtpItemType::Directory,
       2004, 3, 4, 0, 0},
      {"-rw-r--r--   1 xbox xbox 5000000000 Jan 02 2005 big.iso", "big.iso", 5000000000ull,
       TFtpItemType::File, 2005, 1, 2, 0, 0},
      {"lrwxrwxrwx   1 u g 7 Jul 01 12:30 link -> /E/target", "link", 7, TFtpItemType::Link, 2026, 7, 1, 12,
       30},
      // no group column
      {"-rw-r--r-- 1 owner 1234 Feb 28 23:59 a b.txt", "a b.txt", 1234, TFtpItemType::File, 2026, 2, 28, 23,
       59},
      // owner named like a month is not taken for the date
      {"-rw-r--r-- 1 Jan 99 42 Nov 11 2011 x", "x", 42, TFtpItemType::File, 2011, 11, 11, 0, 0},
      {"12-21-26  12:50AM       <DIR>          Some Game", "Some Game", 0, TFtpItemType::Directory, 2026, 12,
       21, 0, 50},
      {"01-02-1999  01:05PM           4294967296 disc.iso", "disc.iso", 4294967296ull, TFtpItemType::File,
       1999, 1, 2, 13, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    TFtpListItem item;
    // ASSERT ends the whole test at the first refused line, since the fields compared below would
    // mean nothing.
    ASSERT_TRUE(ParseFtpListLine(c.Line, item, 2026));
    EXPECT_EQ(item.Name, c.Name);
    EXPECT_EQ(item.Size, c.Size);
    EXPECT_EQ(item.ItemType, c.Type);
    EXPECT_EQ(item.Year, c.Year);
    EXPECT_EQ(item.Month, c.Month);
    EXPECT_EQ(item.Day, c.Day);
    EXPECT_EQ(item.Hour, c.Hour);
    EXPECT_EQ(item.Minute, c.Minute);
  }
}

// A date out of range is no date (shown empty), never a wrong one; the item itself is kept.
TEST(FtpListing, DatesOutOfRangeAreEmpty) {
  // One part out of range empties the whole date: 02-30-26 has a valid month and year, yet these
  // come out as 0 too.
  const char* bad[] = {
      "99-99-99  99:99 <DIR> Game",
      "13-01-26  10:00AM 5 month13",
      "02-30-26  10:00AM 5 feb30",
      "02-29-25  10:00AM 5 notleap",
      "00-10-26  10:00AM 5 month0",
      "12-21-26  13:00PM 5 pm13",
      "12-21-26  00:30AM 5 am0",
      "12-21-26  12:60AM 5 minute60",
      "12-21-26  24:00 5 hour24",
      "-rw-r--r-- 1 u g 5 Dec 32 00:50 day32",
      "-rw-r--r-- 1 u g 5 Dec 00 00:50 day0",
      "-rw-r--r-- 1 u g 5 Feb 30 2004 feb30",
      "-rw-r--r-- 1 u g 5 Dec 21 25:00 hour25",
      "-rw-r--r-- 1 u g 5 Dec 21 12:61 minute61",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    TFtpListItem item;
    ASSERT_TRUE(ParseFtpListLine(line, item, 2026));
    EXPECT_FALSE(item.Name.empty());
    EXPECT_EQ(item.Year, 0);
    EXPECT_EQ(item.Month, 0);
    EXPECT_EQ(item.Day, 0);
    EXPECT_EQ(item.Hour, 0);
    EXPECT_EQ(item.Minute, 0);
  }
  TFtpListItem leap;
  ASSERT_TRUE(ParseFtpListLine("02-29-2004  11:59PM 5 leap", leap, 2026));
  // Folds the date into one number: 2004 * 10000 + 2 * 100 + 29 = 20040229.
  EXPECT_EQ(leap.Year * 10000 + leap.Month * 100 + leap.Day, 20040229);
  EXPECT_EQ(leap.Hour, 23);
}

TEST(FtpListing, KeepsPermissionsAndLinkTarget) {
  TFtpListItem item;
  ASSERT_TRUE(ParseFtpListLine("lrwxr-x--- 1 u g 7 Jul 01 12:30 link -> /E/t", item, 2026));
  EXPECT_EQ(item.OwnerPermissions + item.GroupPermissions + item.OtherPermissions, "rwxr-x---");
  EXPECT_EQ(item.LinkTarget, "/E/t");
}

TEST(FtpListing, SkipsWhatIsNoItem) {
  // An unknown month name (Dez) refuses the line, unlike a known month with an impossible day. A
  // missing name, a missing time and a size too large for uint64_t refuse it as well.
  for (const char* line :
       {"total 12", "", "   ", "-rw-r--r-- 1 u g 12 Dez 21 00:50 x", "drwxr-xr-x 1 u g 0 Dec 21 00:50",
        "hello world", "12-21-26 <DIR> x", "-rw-r--r-- 1 u g 99999999999999999999999 Dec 21 00:50 huge"}) {
    TFtpListItem item;
    EXPECT_FALSE(ParseFtpListLine(line, item, 2026)) << line;
  }
}

TEST(FtpListing, WholeListingKeepsDotEntriesAndOrder) {
  auto items = ParseFtpListing(
      "total 3\r\ndrwxr-xr-x 2 u g 0 Jan 01 2020 .\r\ndrwxr-xr-x 2 u g 0 Jan 01 2020 ..\r\n"
      "-rw-r--r-- 1 u g 3 Jan 01 2020 z\r\n-rw-r--r-- 1 u g 4 Jan 01 2020 a\n",
      2026);
  // Five lines give four items because "total 3" is none. The count must hold before the items are
  // indexed.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].Name, ".");
  EXPECT_EQ(items[1].Name, "..");
  EXPECT_EQ(items[2].Name, "z");
  EXPECT_EQ(items[3].Name, "a");
}

TEST(FtpListing, SafeNamesAreOneComponent) {
  for (const char* ok : {"a", "default.xbe", "...", "a b", "x\\y", ".hidden"}) {
    EXPECT_TRUE(IsSafeListedName(ok)) << ok;
  }
  // The explicit length 3 keeps the NUL inside the string; built from the bare literal it would
  // end after "a".
  for (std::string bad : {std::string(""), std::string("."), std::string(".."), std::string("../x"),
                          std::string("a/b"), std::string("/etc"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(IsSafeListedName(bad)) << bad;
    EXPECT_THROW(CheckSafeListedName(bad), EZevroError);
  }
  try {
    CheckSafeListedName("../x");
    FAIL();
  } catch (const EZevroError& e) {
    EXPECT_NE(std::string(e.what()).find("\"../x\""), std::string::npos);
  }
}

TEST(FtpListing, TimeoutSettingToMilliseconds) {
  EXPECT_EQ(FtpConnectTimeoutMs(-1), 0);
  EXPECT_EQ(FtpConnectTimeoutMs(0), 0);
  EXPECT_EQ(FtpConnectTimeoutMs(1), 1000);
  EXPECT_EQ(FtpConnectTimeoutMs(30), 30000);
  // 2147483 * 1000 still fits in a 32-bit int, whose maximum is 2147483647. One second more gives
  // 2147484000, which throws instead of wrapping round.
  EXPECT_EQ(FtpConnectTimeoutMs(2147483), 2147483000);
  EXPECT_THROW(FtpConnectTimeoutMs(2147484), EZevroError);
}

}  // namespace
