/*
 * Holds an INI file in memory as blocks of text lines, one block per header, and writes it back on
 * request. Reads parse the lines afresh each time and writes edit them directly, which is how
 * comments and unknown lines survive. FBlocks starts with a block without a header, and several
 * methods count on it being there. FFirst holds positions in FBlocks, so it must be rebuilt when
 * blocks are removed. FModified records whether UpdateFile has anything to write.
 */
#include "platform/IniFile.h"

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace {

// Settings and job files are small; a bigger file is not one of ours.
constexpr uint64_t kMaxIniBytes = 64u << 20;

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  const size_t a = s.find_first_not_of(ws);
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

// The name of a section header line, or false when the line is not one.
bool HeaderName(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  const size_t close = t.find(']');
  if (close == std::string::npos) return false;
  // Text after the bracket is ignored: "[ Main ] x" gives "Main".
  name = Trim(t.substr(1, close - 1));
  return true;
}

// Splits a key line; false for comments, blank lines and lines without "=".
bool KeyLine(const std::string& line, std::string& key, std::string& value) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == ';') return false;
  // The first "=" splits, so "a=b=c" is key "a" with value "b=c".
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

// Each break character becomes one blank, so the length stays the same and CR LF leaves two
// blanks.
std::string OneLine(const std::string& value) {
  std::string v = value;
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  return v;
}

// How section and key names match: trimmed, without regard to case, and with line breaks as the blanks
// a write turns them into, so a name read from the file is written back where it was read.
std::string MatchName(const std::string& name) {
  return FoldCase(OneLine(Trim(name)));
}

}  // namespace

// The path is set only after construction, so a file already standing there is not read.
TIniFile TIniFile::Fresh(std::string path) {
  TIniFile ini(std::string{});
  ini.FPath = std::move(path);
  return ini;
}

TIniFile::TIniFile(std::string path) : FPath(std::move(path)) {
  FBlocks.emplace_back();
  struct stat st {};
  // The lone block without a header and the empty index already form a valid empty file.
  if (::stat(FPath.c_str(), &st) != 0) return;  // missing: empty
  auto f = TFileStream::OpenRead(FPath);
  const uint64_t size = f.Size();
  if (size > kMaxIniBytes) ThrowFileError("open", FPath, EFBIG);
  std::string data(size, '\0');
  data.resize(f.Read(data.data(), data.size()));
  while (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
  size_t start = 0;
  std::string name;
  while (start < data.size()) {
    size_t nl = data.find('\n', start);
    // A last line without a line end still counts, while a final line end adds no empty line.
    if (nl == std::string::npos) nl = data.size();
    std::string line = data.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      // One CR LF line is enough to have the whole file written with CR LF.
      FCrlf = true;
    }
    // Line by line, so one line in another code page changes no other.
    if (!IsValidUtf8(line)) line = Cp1252ToUtf8(line);
    if (HeaderName(line, name)) {
      Block b;
      b.hasHeader = true;
      b.name = name;
      b.folded = MatchName(name);
      b.lines.push_back(std::move(line));
      FBlocks.push_back(std::move(b));
    } else {
      FBlocks.back().lines.push_back(std::move(line));
    }
    start = nl + 1;
  }
  Reindex();
}

// emplace keeps an existing entry, so of several sections with one name the first wins.
void TIniFile::Reindex() {
  FFirst.clear();
  for (size_t i = 0; i < FBlocks.size(); ++i)
    if (FBlocks[i].hasHeader) FFirst.emplace(FBlocks[i].folded, i);
}

// The pointer is good only until FBlocks next grows or shrinks.
const TIniFile::Block* TIniFile::FindBlock(const std::string& section) const {
  const auto it = FFirst.find(MatchName(section));
  return it == FFirst.end() ? nullptr : &FBlocks[it->second];
}

TIniFile::Block* TIniFile::FindBlock(const std::string& section) {
  return const_cast<Block*>(std::as_const(*this).FindBlock(section));
}

namespace {

// The line of key in a block (the header is line 0), or -1.
long KeyIndex(const std::vector<std::string>& lines, const std::string& key) {
  const std::string want = MatchName(key);
  std::string k, v;
  for (size_t i = 1; i < lines.size(); ++i)
    if (KeyLine(lines[i], k, v) && k.size() == want.size() && MatchName(k) == want) return long(i);
  return -1;
}

}  // namespace

// A key that is present with nothing after "=" gives an empty string, not def. Utf8ToBytes undoes
// the BytesToUtf8 of WriteString.
std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  const Block* b = FindBlock(section);
  const long i = b ? KeyIndex(b->lines, key) : -1;
  if (i < 0) return def;
  std::string k, v;
  KeyLine(b->lines[size_t(i)], k, v);
  return Utf8ToBytes(v);
}

// The sign comes before the base mark, so "-$10" is -16. A bare sign, "0x" or "$" is refused, and
// out is untouched on failure.
bool TIniFile::ParseInt64(const std::string& text, int64_t& out) {
  const std::string t = Trim(text);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  int base = 10;
  if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= t.size()) return false;
  // 128 bits leave room for one more digit: v is at most 2^63 before each step, and 16 times that
  // still fits.
  unsigned __int128 v = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * base + d;
    // One above INT64_MAX is let through because it is the magnitude of INT64_MIN; the test after
    // the loop refuses it without a minus sign.
    if (v > (unsigned __int128)INT64_MAX + 1) return false;
  }
  if (!neg && v > (unsigned __int128)INT64_MAX) return false;
  // Negated in 128 bits, since +2^63 does not fit an int64_t.
  out = neg ? int64_t(-(__int128)v) : int64_t(v);
  return true;
}

int64_t TIniFile::ReadInt64(const std::string& section, const std::string& key, int64_t def) const {
  int64_t v;
  return ParseInt64(ReadString(section, key, ""), v) ? v : def;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int64_t v;
  // A number beyond int, such as 3000000000, gives def rather than a truncated value.
  if (!ParseInt64(ReadString(section, key, ""), v) || v < INT_MIN || v > INT_MAX) return def;
  return int(v);
}

// Words such as "true" are not numbers and give def.
bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Replacing a key rewrites its whole line as "key=value", so blanks around the old "=" go and the
// key takes the caller's spelling.
void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string sec = OneLine(Trim(section));
  const std::string k = OneLine(Trim(key));
  // Bytes that are not UTF-8 (a path in another code page) are written in a form that reads back
  // as the same bytes, so the file stays UTF-8.
  const std::string line = k + "=" + OneLine(BytesToUtf8(value));
  Block* b = FindBlock(sec);
  if (!b) {
    Block& last = FBlocks.back();
    // Sets a new section off with one blank line, unless the text before it already ends in one.
    if (!last.lines.empty() && !Trim(last.lines.back()).empty()) last.lines.push_back("");
    Block nb;
    nb.hasHeader = true;
    nb.name = sec;
    nb.folded = MatchName(sec);
    nb.lines = {"[" + sec + "]", line};
    FBlocks.push_back(std::move(nb));
    FFirst.emplace(FBlocks.back().folded, FBlocks.size() - 1);
    FModified = true;
    return;
  }
  const long i = KeyIndex(b->lines, k);
  if (i >= 0) {
    // Writing the value already there leaves the file unmodified, so UpdateFile need not touch the
    // disk.
    if (b->lines[size_t(i)] != line) {
      b->lines[size_t(i)] = line;
      FModified = true;
    }
    return;
  }
  // After the section's last non-blank line, so a blank separator line stays before the next header.
  size_t at = b->lines.size();
  while (at > 1 && Trim(b->lines[at - 1]).empty()) --at;
  // at never drops below 1, so the header stays first. With header, "a=1" and a blank line, at
  // goes from 3 to 2 and the key lands before the blank.
  b->lines.insert(b->lines.begin() + long(at), line);
  FModified = true;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteInt64(const std::string& section, const std::string& key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const {
  return !ReadSectionKeys(section).empty();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  const Block* b = FindBlock(section);
  return b && KeyIndex(b->lines, key) >= 0;
}

// A repeated section is listed once, at its first place. The lookup cannot miss, as every block
// with a header has its name in FFirst.
std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < FBlocks.size(); ++i)
    if (FBlocks[i].hasHeader && FFirst.at(FBlocks[i].folded) == i) out.push_back(FBlocks[i].name);
  return out;
}

std::vector<std::string> TIniFile::ReadSectionKeys(const std::string& section) const {
  std::vector<std::string> out;
  const Block* b = FindBlock(section);
  if (!b) return out;
  std::string k, v;
  for (size_t i = 1; i < b->lines.size(); ++i)
    if (KeyLine(b->lines[i], k, v)) out.push_back(k);
  return out;
}

// Starts after the first block, which must stay. All blocks of the name go, or a later duplicate
// would take the erased one's place; the rest move up, hence the Reindex.
void TIniFile::EraseSection(const std::string& section) {
  const std::string f = MatchName(section);
  const auto gone = std::remove_if(FBlocks.begin() + 1, FBlocks.end(),
                                   [&](const Block& b) { return b.hasHeader && b.folded == f; });
  if (gone == FBlocks.end()) return;
  FBlocks.erase(gone, FBlocks.end());
  Reindex();
  FModified = true;
}

// Removes the first matching line only; a later duplicate of the key is then the one reads find.
void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  Block* b = FindBlock(section);
  const long i = b ? KeyIndex(b->lines, key) : -1;
  if (i < 0) return;
  b->lines.erase(b->lines.begin() + i);
  FModified = true;
}

void TIniFile::UpdateFile() {
  if (!FModified) return;
  namespace fs = std::filesystem;
  const auto fail = [this]() -> void { throw EZevroError("Unable to write to " + FPath); };

  // A linked file is written where the link points, and the link stays.
  std::error_code ec;
  fs::path target = FPath;
  // Renaming a new file over the link would replace the link itself, so its target is resolved
  // first.
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(target, ec);
    if (ec) fail();
  }
  std::string data;
  const char* eol = FCrlf ? "\r\n" : "\n";
  for (const auto& b : FBlocks)
    for (const auto& l : b.lines) {
      // Every line gets an end, so a last line that had none gains one.
      data += l;
      data += eol;
    }

  try {
    TReplacingFile::WriteWhole(target.string(), data);
  } catch (const EZevroError&) {
    fail();
  }
  // Cleared only after a successful write, so a failed one can be tried again.
  FModified = false;
}
