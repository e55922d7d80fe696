/*
 * Turns a game list into a binary menu index, all in memory. Parsing walks the text by a cursor,
 * line by line, and files each value under the entry opened last. Building then writes a fixed
 * head and one record per entry, each holding its own length and the offsets of its texts from the
 * record's start.
 */
#include "menuindex/MenuIndex.h"

#include <cstdint>
#include <stdexcept>

namespace menuindex {
namespace {

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n' || c == '\0';
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Only the line is folded, so `key` must be upper case.
bool StartsWithKey(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (AsciiUpper(line[i]) != key[i]) return false;
  return true;
}

void PutWord(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Field sizes beyond the four texts: 11 words, the NULs, "\default.xbe", "sshot\", "q-vorden".
constexpr std::uint64_t kRecordFixed = 78;
constexpr std::size_t kReservedSize = 256;

}  // namespace

std::optional<std::string_view> NextLine(std::string_view text, std::size_t& cursor) {
  for (;;) {
    if (cursor >= text.size() || text[cursor] == '\0') return std::nullopt;
    std::size_t start = cursor;
    std::size_t end = start;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    // A NUL is not skipped, so the next call stops on it.
    std::size_t next = end;
    while (next < text.size() && (text[next] == '\r' || text[next] == '\n' || text[next] == ' ')) ++next;
    cursor = next;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line[0] == ';') continue;
    return line;
  }
}

std::string_view ValueOf(std::string_view line) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return line;
  std::size_t v = eq + 1;
  while (v < line.size() && line[v] == ' ') ++v;
  return line.substr(v);
}

std::vector<MenuEntry> ParseMenuList(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<MenuEntry> entries;
  std::size_t cursor = 0;
  while (auto line = NextLine(text, cursor)) {
    std::string_view value = ValueOf(*line);
    if (StartsWithKey(*line, "TITLE")) {
      // Each TITLE opens a new entry, even a repeated one; a repeated INFO, GFX or DIR overwrites
      // the earlier value.
      entries.emplace_back();
      entries.back().title = value;
    } else if (entries.empty()) {
      continue;  // INFO, GFX or DIR before the first game belongs to none
    } else if (StartsWithKey(*line, "INFO")) {
      entries.back().info = value;
    } else if (StartsWithKey(*line, "GFX")) {
      entries.back().gfx = value;
    } else if (StartsWithKey(*line, "DIR")) {
      entries.back().dir = value;
    }
  }
  return entries;
}

std::string BuildMenuIndex(const std::vector<MenuEntry>& entries) {
  if (entries.size() > UINT32_MAX) throw std::length_error("too many entries");
  std::string out;
  out.append("XDIw", 4);
  PutWord(out, 1);
  PutWord(out, 3);
  PutWord(out, std::uint32_t(entries.size()));
  PutWord(out, 0);
  PutWord(out, 0);
  out.append(kReservedSize, '\0');
  for (const MenuEntry& e : entries) {
    const std::uint64_t lt = e.title.size(), ld = e.dir.size(), lg = e.gfx.size(), li = e.info.size();
    // Summed in 64 bits so the test below sees the true length. The text offsets written
    // afterwards are smaller, so they fit a word too.
    const std::uint64_t length = kRecordFixed + lt + ld + lg + li;
    if (length > UINT32_MAX) throw std::length_error("entry too long: " + e.title.substr(0, 40));
    auto w = [&](std::uint64_t v) { PutWord(out, std::uint32_t(v)); };
    w(length);
    w(0);
    w(1);
    // The offsets follow the order of the appends below; a change there must change them and
    // kRecordFixed. With a title of 4 bytes, dir 3, gfx 5 and no info, the length is 90: title at
    // 44, dir at 50, "sshot\" at 66, info at 89, where its NUL is the last byte.
    w(44);
    w(45 + lt);
    w(46 + lt);
    w(59 + lt + ld);
    w(0xFFFFFFFFu);
    w(0xFFFFFFFFu);
    w(68 + lt + ld + lg);
    w(77 + lt + ld + lg);
    out += e.title;
    out.push_back('\0');
    out.push_back('\0');
    out += e.dir;
    out.append("\\default.xbe", 12);
    out.push_back('\0');
    out.append("sshot\\", 6);
    out += e.gfx;
    out.push_back('\0');
    out.append(2, '\0');
    out.append("q-vorden", 8);
    out.push_back('\0');
    out += e.info;
    out.push_back('\0');
  }
  return out;
}

}  // namespace menuindex
