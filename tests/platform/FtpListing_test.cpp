#include "platform/FtpClient.h"

#include <gtest/gtest.h>

namespace {

struct TLineCase {
  const char* Line;
  const char* Name;
  uint64_t Size;
  TFtpItemType Type;
  int Year, Month, Day, Hour, Minute;
};

TEST(FtpListing, ParsesUnixAndDosLines) {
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

TEST(FtpListing, KeepsPermissionsAndLinkTarget) {
  TFtpListItem item;
  ASSERT_TRUE(ParseFtpListLine("lrwxr-x--- 1 u g 7 Jul 01 12:30 link -> /E/t", item, 2026));
  EXPECT_EQ(item.OwnerPermissions + item.GroupPermissions + item.OtherPermissions, "rwxr-x---");
  EXPECT_EQ(item.LinkTarget, "/E/t");
}

TEST(FtpListing, SkipsWhatIsNoItem) {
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
  EXPECT_EQ(FtpConnectTimeoutMs(2147483), 2147483000);
  EXPECT_THROW(FtpConnectTimeoutMs(2147484), EZevroError);
}

}  // namespace
