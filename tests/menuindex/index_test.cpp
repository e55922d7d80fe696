/*
 * Checks the bytes BuildMenuIndex writes, once against a file laid out by hand and once by reading
 * the records back.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/XdiReader.h"
#include "menuindex/MenuIndex.h"

using menuindex::BuildMenuIndex;
using menuindex::MenuEntry;
using menuindex::ParseMenuList;

namespace {

// Takes two hex digits per byte; blanks and line ends may stand only between pairs.
std::string FromHex(const char* hex) {
  std::string out;
  for (const char* p = hex; *p;) {
    if (*p == ' ' || *p == '\n') {
      ++p;
      continue;
    }
    out.push_back(char(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

// TITLE=A, DIR=B, GFX=c.png, INFO=d, laid out by hand from the format's table.
std::string GoldenOneEntry() {
  // 24 header bytes and 256 zero bytes put the first record at 280. Its length 56h is 86, which
  // gives the 366 bytes checked below.
  std::string header = FromHex("58444977 01000000 03000000 01000000 00000000 00000000");
  std::string record = FromHex(
      "56000000 00000000 01000000 2c000000 2e000000 2f000000 3d000000 ffffffff"
      " ffffffff 4b000000 54000000 41 00 00 42");
  // Continues the B that ends the hex: the text starts at 2Fh = 47 of the record and takes 1 + 12
  // + 1 bytes, so the next one starts at 61 = 3Dh.
  record += "\\default.xbe";
  record.push_back('\0');
  record += "sshot\\c.png";
  record.append(3, '\0');
  record += "q-vorden";
  record.push_back('\0');
  record += "d";
  record.push_back('\0');
  return header + std::string(256, '\0') + record;
}

TEST(BuildMenuIndex, MatchesTheHandBuiltFile) {
  std::string golden = GoldenOneEntry();
  ASSERT_EQ(golden.size(), 366u);
  EXPECT_EQ(BuildMenuIndex(ParseMenuList("TITLE=A\r\nDIR=B\r\nGFX=c.png\r\nINFO=d\r\n")), golden);
}

TEST(BuildMenuIndex, ReadsBackRecordByRecord) {
  const std::vector<MenuEntry> entries = {
      {"Halo", "Halo", "halo.png", "A shooter"},
      {"", "", "", ""},  // a key missing from an entry is an empty text
      {"Long title   ", "Games/With Space", "icon1.png", "info = with = signs"},
      {std::string(3000, 'x'), "d", "g", std::string(5000, 'i')},
  };
  std::string bytes = BuildMenuIndex(entries);
  EXPECT_EQ(WordAt(bytes, 12), entries.size());
  // the second record starts exactly at 280 plus the first record's length
  EXPECT_EQ(WordAt(bytes, 280), 78u + 4 + 4 + 8 + 9);
  // The first record is 103 bytes long, so the second starts at 383; with four empty texts it has
  // the bare 78 bytes.
  EXPECT_EQ(WordAt(bytes, 280 + WordAt(bytes, 280)), 78u);
  auto back = ReadBackIndex(bytes);
  // The loop indexes both lists, so a wrong count must end the test here.
  ASSERT_EQ(back.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(back[i].title, entries[i].title) << i;
    EXPECT_EQ(back[i].dir, entries[i].dir) << i;
    EXPECT_EQ(back[i].gfx, entries[i].gfx) << i;
    EXPECT_EQ(back[i].info, entries[i].info) << i;
  }
}

}  // namespace
