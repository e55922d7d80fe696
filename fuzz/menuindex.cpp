// tollan on a fuzzed game list: the index it writes is read back record by record and must hold the
// entries the parser found, in order.
#include <cstring>
#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "menuindex/MenuIndex.h"
#include "menuindex/Tollan.h"

namespace {

uint32_t Word(const std::string& b, size_t at) {
  FUZZ_CHECK(at + 4 <= b.size());
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + i]);
  return v;
}

// The text of a record that starts at `at` after `offset` bytes, up to its NUL.
std::string Text(const std::string& b, size_t record, uint32_t offset, size_t end) {
  FUZZ_CHECK(record + offset <= end);
  const size_t nul = b.find('\0', record + offset);
  FUZZ_CHECK(nul != std::string::npos && nul < end);
  return b.substr(record + offset, nul - record - offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetScratch();
  const std::string list = fuzz::WriteFile("games.ini", data, size);
  const std::string index = fuzz::At("menu.xdi");
  std::ostringstream out;
  const int rc = menuindex::RunTollan({list, index}, out);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<menuindex::MenuEntry> entries = menuindex::ParseMenuList(text);
  if (rc != 0) {
    FUZZ_CHECK(entries.empty());
    return 0;
  }
  FUZZ_CHECK(!entries.empty());

  const std::string b = fuzz::ReadFile(index);
  FUZZ_CHECK(b.size() >= 24 + 256 && b.compare(0, 4, "XDIw") == 0 && Word(b, 12) == entries.size());
  size_t at = 24 + 256;
  for (const menuindex::MenuEntry& e : entries) {
    const uint32_t length = Word(b, at);
    FUZZ_CHECK(at + length <= b.size());
    const size_t end = at + length;
    const std::string title = Text(b, at, Word(b, at + 12), end);
    const std::string dir = Text(b, at, Word(b, at + 20), end);
    const std::string gfx = Text(b, at, Word(b, at + 24), end);
    const std::string info = Text(b, at, Word(b, at + 40), end);
    // The texts hold no NUL (the list ends at its first one), so each reads back whole.
    FUZZ_CHECK(title == e.title && dir == e.dir + "\\default.xbe" && gfx == "sshot\\" + e.gfx &&
               info == e.info);
    at = end;
  }
  FUZZ_CHECK(at == b.size());
  return 0;
}
