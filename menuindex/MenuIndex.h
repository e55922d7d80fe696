#pragma once
// The game list text ("TITLE=", "INFO=", "GFX=", "DIR=" lines) and the MenuX ".xdi" menu index.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace menuindex {

// One game; a key that never appeared stays an empty text.
struct MenuEntry {
  std::string title;
  std::string dir;
  std::string gfx;
  std::string info;
  bool operator==(const MenuEntry&) const = default;
};

// The next line of `text` from `cursor`, or nullopt at the end. A line ends at CR, LF or NUL; the CRs,
// LFs and blanks after it are skipped, so empty lines vanish and the next line loses its leading
// blanks (the first line of the text keeps them). Lines starting with ';' are skipped as comments.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t& cursor);

// The text after the first "=" less the blanks right after it; the whole line when it has no "=".
std::string_view ValueOf(std::string_view line);

// The entries in input order. The text ends at its first NUL. Keys match as case-insensitive
// prefixes in the order TITLE, INFO, GFX, DIR; lines before the first TITLE are ignored.
std::vector<MenuEntry> ParseMenuList(std::string_view text);

// The whole index file for `entries`. Throws std::length_error when a record or the count cannot be
// expressed in the format's 32-bit words.
std::string BuildMenuIndex(const std::vector<MenuEntry>& entries);

}  // namespace menuindex
