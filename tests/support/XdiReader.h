/*
 * Walks an index from its 280-byte header through its records and rebuilds the entries. Each
 * record's length leads to the next, and its offsets, counted from the record's own start, lead to
 * its texts. The texts must lie packed in a fixed order, so each offset is also checked against
 * the lengths of the texts before it.
 */
#pragma once
// Reads an index back by walking its records by their lengths, checking every word against the texts
// it points to, so a writer fault shows as a failed expectation naming the record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "menuindex/MenuIndex.h"

namespace menuindex {
// Entries print as their four texts when an expectation fails.
inline void PrintTo(const MenuEntry& e, std::ostream* os) {
  *os << "{title " << ::testing::PrintToString(e.title) << ", dir " << ::testing::PrintToString(e.dir)
      << ", gfx " << ::testing::PrintToString(e.gfx) << ", info " << ::testing::PrintToString(e.info) << "}";
}
}  // namespace menuindex

// Reads four bytes as a little-endian word, highest byte first. at() throws past the end, so a cut
// index fails the test instead of reading beyond the string.
inline std::uint32_t WordAt(const std::string& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(b.at(off + i));
  return v;
}

// The NUL-ended text at `off`; fails the test when it runs past `limit`.
inline std::string TextAt(const std::string& b, std::size_t off, std::size_t limit) {
  std::size_t end = b.find('\0', off);
  EXPECT_NE(end, std::string::npos);
  EXPECT_LT(end, limit) << "text at " << off << " runs out of its record";
  return b.substr(off, end - off);
}

inline std::vector<menuindex::MenuEntry> ReadBackIndex(const std::string& b) {
  std::vector<menuindex::MenuEntry> out;
  EXPECT_GE(b.size(), 280u);
  // GoogleTest's ASSERT macros need a void function, so a failed size check returns by hand with
  // what was read so far.
  if (b.size() < 280) return out;
  EXPECT_EQ(b.substr(0, 4), "XDIw");
  EXPECT_EQ(WordAt(b, 4), 1u);
  EXPECT_EQ(WordAt(b, 8), 3u);
  EXPECT_EQ(WordAt(b, 16), 0u);
  EXPECT_EQ(WordAt(b, 20), 0u);
  EXPECT_EQ(b.substr(24, 256), std::string(256, '\0'));
  const std::uint32_t count = WordAt(b, 12);
  std::size_t p = 280;
  for (std::uint32_t n = 0; n < count; ++n) {
    SCOPED_TRACE("record " + std::to_string(n) + " at " + std::to_string(p));
    const std::uint32_t len = WordAt(b, p);
    EXPECT_LE(p + len, b.size());
    if (p + len > b.size()) return out;
    const std::size_t end = p + len;
    EXPECT_EQ(WordAt(b, p + 4), 0u);
    EXPECT_EQ(WordAt(b, p + 8), 1u);
    EXPECT_EQ(WordAt(b, p + 28), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(b, p + 32), 0xFFFFFFFFu);
    menuindex::MenuEntry e;
    e.title = TextAt(b, p + WordAt(b, p + 12), end);
    EXPECT_EQ(WordAt(b, p + 12), 44u);
    EXPECT_EQ(TextAt(b, p + WordAt(b, p + 16), end), "");
    // With a 4-byte title, 10-byte dir and 3-byte gfx the texts start at 44, 49, 50, 73, 85 and
    // 94.
    EXPECT_EQ(WordAt(b, p + 16), 45u + e.title.size());
    std::string exe = TextAt(b, p + WordAt(b, p + 20), end);
    EXPECT_EQ(WordAt(b, p + 20), 46u + e.title.size());
    const std::string tail = "\\default.xbe";
    EXPECT_TRUE(exe.size() >= tail.size() && exe.compare(exe.size() - tail.size(), tail.size(), tail) == 0)
        << exe;
    // For a text shorter than the tail the subtraction wraps, and substr then gives the whole
    // text.
    e.dir = exe.substr(0, exe.size() - tail.size());
    std::string shot = TextAt(b, p + WordAt(b, p + 24), end);
    EXPECT_EQ(WordAt(b, p + 24), 59u + e.title.size() + e.dir.size());
    EXPECT_EQ(shot.substr(0, 6), "sshot\\");
    e.gfx = shot.substr(6);
    const std::size_t gap = p + 66 + e.title.size() + e.dir.size() + e.gfx.size();
    EXPECT_EQ(b.substr(gap, 2), std::string(2, '\0'));
    EXPECT_EQ(TextAt(b, p + WordAt(b, p + 36), end), "q-vorden");
    EXPECT_EQ(WordAt(b, p + 36), gap + 2 - p);
    e.info = TextAt(b, p + WordAt(b, p + 40), end);
    EXPECT_EQ(WordAt(b, p + 40), gap + 11 - p);
    // The info's NUL must be the record's last byte.
    EXPECT_EQ(p + WordAt(b, p + 40) + e.info.size() + 1, end) << "record length";
    out.push_back(e);
    p = end;
  }
  EXPECT_EQ(p, b.size()) << "bytes after the last record";
  return out;
}
