/*
 * Pins down the grammar of ParseMenuList with a table of small texts and the entries each must
 * give. One loop parses them and names the failing case with both lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menuindex/MenuIndex.h"

using menuindex::MenuEntry;
using menuindex::ParseMenuList;

namespace {

struct GrammarCase {
  const char* name;
  // A std::string, because some cases hold NUL bytes; their literals need the s suffix, or the
  // text would be cut at the first NUL.
  std::string text;
  std::vector<MenuEntry> want;  // title, dir, gfx, info
};

// Puts the entries on one line, so a tab or trailing blank shows between the bars of a failure
// message.
std::string Show(const std::vector<MenuEntry>& v) {
  std::string s;
  for (const auto& e : v) s += "[" + e.title + "|" + e.dir + "|" + e.gfx + "|" + e.info + "]";
  return s;
}

TEST(ParseMenuList, GrammarCases) {
  using namespace std::string_literals;
  // A TITLE line opens an entry and the other keys fill the entry last opened, so keys before the
  // first title are lost. Keys match as prefixes: "TITLES=b" opens a second entry and
  // "DIRECTORY=d" sets dir. A blank before a key is skipped on later lines but not on the very
  // first, while a tab is skipped on neither. A NUL ends the whole text, even in the middle of a
  // line.
  const std::vector<GrammarCase> cases = {
      {"crlf", "TITLE=A\r\nINFO=d\r\nGFX=c.png\r\nDIR=B\r\n", {{"A", "B", "c.png", "d"}}},
      {"lf", "TITLE=A\nINFO=d\nGFX=c.png\nDIR=B\n", {{"A", "B", "c.png", "d"}}},
      {"cr alone, no final end", "TITLE=A\rINFO=d\rGFX=c.png\rDIR=B", {{"A", "B", "c.png", "d"}}},
      {"blank lines between entries",
       "TITLE=A\r\n\r\n\r\nTITLE=B\n\n",
       {{"A", "", "", ""}, {"B", "", "", ""}}},
      {"blanks after = skipped, trailing kept", "TITLE=   Game   \r\n", {{"Game   ", "", "", ""}}},
      {"tab after = kept", "TITLE=\tGame\n", {{"\tGame", "", "", ""}}},
      {"first line with a leading blank matches nothing", " TITLE=x\n", {}},
      {"the same line later does", "[menu]\n TITLE=x\n", {{"x", "", "", ""}}},
      {"leading tab is never eaten", "TITLE=a\n\tTITLE=x\n", {{"a", "", "", ""}}},
      {"leading line end gives an empty first line", "\r\nTITLE=x\n", {{"x", "", "", ""}}},
      {"later = belong to the value", "TITLE=t\nINFO=a=b\n", {{"t", "", "", "a=b"}}},
      {"TITLE without = is its own value", "TITLE\n", {{"TITLE", "", "", ""}}},
      {"comment line", ";TITLE=x\nTITLE=y\n", {{"y", "", "", ""}}},
      {"comment after blanks", "TITLE=y\n   ;DIR=z\n", {{"y", "", "", ""}}},
      {"keys ignore case and match as prefixes",
       "title=a\nDIRECTORY=d\nGfx=g\nInfos=i\nTITLES=b\n",
       {{"a", "d", "g", "i"}, {"b", "", "", ""}}},
      {"repeated key overwrites", "TITLE=a\nDIR=x\nDIR=y\n", {{"a", "y", "", ""}}},
      {"empty value", "TITLE=\nDIR=\n", {{"", "", "", ""}}},
      {"stray keys before the first title", "DIR=x\nINFO=y\nGFX=z\nTITLE=a\n", {{"a", "", "", ""}}},
      {"embedded NUL ends the text", "TITLE=a\n\0TITLE=b\n"s, {{"a", "", "", ""}}},
      {"NUL inside a line ends it and the text", "TITLE=ab\0cd\nTITLE=e\n"s, {{"ab", "", "", ""}}},
      {"section headers are plain lines",
       "[Game1]\nTITLE=a\n[Game2]\nTITLE=b\n",
       {{"a", "", "", ""}, {"b", "", "", ""}}},
      {"8-bit bytes copied as they are", "TITLE=Caf\xe9\n", {{"Caf\xe9", "", "", ""}}},
      {"only comments", ";a\n;b\n", {}},
  };
  for (const auto& c : cases) {
    auto got = ParseMenuList(c.text);
    EXPECT_TRUE(got == c.want) << c.name << ": got " << Show(got) << " want " << Show(c.want);
  }
}

}  // namespace
