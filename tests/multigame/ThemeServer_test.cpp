/*
 * Checks how a theme server's answers become addresses and names. A page is searched for a
 * redirect address, a list body is cut into theme names, and a name is put into an archive
 * address. The name rule is tested by itself at the end, since list rows that break it are dropped
 * without an error.
 */
#include "multigame/ThemeServer.h"
#include "multigame/ThemeName.h"

#include <gtest/gtest.h>

using namespace themes;

TEST(ThemeServer, RedirectPages) {
  struct Case {
    std::string page;
    // The address runs from the first "url=" to the next quote followed by >, and blanks or quotes
    // inside it are kept. An empty address counts as none.
    std::optional<std::string> url;
  } cases[] = {
      {"<meta http-equiv=\"refresh\" content=\"0; url=http://h/base/\">", "http://h/base/"},
      {"<frameset><frame src=\"x\" url=\"https://h/a\"> url=http://second/\">", "\"https://h/a"},
      {"x url= http://h/b \"> url=http://later/\">", " http://h/b "},
      {"URL=http://h/\">", std::nullopt},    // the marker is lower case
      {"<html>moved</html>", std::nullopt},  // no "url="
      {"url=http://h/ but never closed", std::nullopt},
      {"url=\">", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(FindRedirectUrl(c.page), c.url);
  }
}

TEST(ThemeServer, ListsAreTrimmedSplitAndVetted) {
  struct Case {
    std::string body;
    // Blanks are trimmed from the ends of the whole body, not from each row: "  Blue" on the first
    // row passes, while " trailing " between other rows is dropped.
    std::vector<std::string> names;
  } cases[] = {
      {"\r\n\r\n  Blue\r\nRed\r\nGreen\r\n\r\n", {"Blue", "Red", "Green"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb\n\n\nc", {"a", "b", "c"}},  // empty lines in the middle are no rows
      {"Deep Blue\r\n../x\r\na/b\r\nc:d\r\ne\\f\r\nx..y\r\ng*\r\n\"q\"\r\nh|i\r\n", {"Deep Blue"}},
      {"ok\r\n trailing \r\ntab\tin\r\nlast", {"ok", "last"}},
      {".\r\n..\r\n...", {}},
      {"", {}},
      {" \r\n\t\r\n", {}},
      {"Caf\xE9\r\nNa\xC3\xAFve",
       {"Caf\xC3\xA9", "Na\xC3\x83\xC2\xAFve"}},  // not UTF-8: read as Windows-1252
      {"Caf\xC3\xA9\r\nNa\xC3\xAFve", {"Caf\xC3\xA9", "Na\xC3\xAFve"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(ParseThemeList(c.body), c.names);
  }
}

TEST(ThemeServer, Addresses) {
  EXPECT_EQ(ThemeListUrl("http://h/base/"), "http://h/base/download/themes/themes.txt");
  EXPECT_EQ(ThemeListUrl("http://h/base"), "http://h/base/download/themes/themes.txt");
  // A raw # would start a URL fragment, so the name is percent-encoded: "a#1" becomes "a%231".
  EXPECT_EQ(ArchiveRedirectUrl("http://h/t", "Deep Blue"), "http://h/t/download/themes/Deep%20Blue.zip");
  EXPECT_EQ(ArchiveRedirectUrl("http://h/t/", "a#1"), "http://h/t/download/themes/a%231.zip");
}

TEST(ThemeName, Rule) {
  for (const char* good : {"Blue", "Deep Blue", "x.y", "Caf\xC3\xA9", "a-b_c (2)"})
    EXPECT_TRUE(IsValidThemeName(good)) << good;
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "c:d", "a*", "a?", "a\"b", "<a>", "a|b", " a",
                          "a ", "a\tb", "a\x7f"})
    EXPECT_FALSE(IsValidThemeName(bad)) << bad;
  EXPECT_EQ(InvalidThemeNameText("a/b"), "Invalid characters in filename: \"a/b\"");
}
