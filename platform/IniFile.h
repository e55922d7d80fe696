#pragma once
// One INI file with the profile rules of the system's files: section and key names match without regard
// to case (the first match wins), values are trimmed, lines starting with ";" are comments, a write
// replaces a key in place or appends it to its section (or to a new section), and every other line stays.
// CR LF and LF both read; a line that is not valid UTF-8 is read as cp1252 (line by line, so one such
// line changes no other); UTF-8 is written, with the line ends the file had. A value that is not
// valid UTF-8 is written as private-use characters that read back as its bytes (BytesToUtf8).
// Nothing reaches the disk before UpdateFile().
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TIniFile {
 public:
  // A missing file is an empty one. An unreadable file throws "Cannot open file ...".
  explicit TIniFile(std::string path);
  // An empty file whose UpdateFile writes the whole file anew at `path`, whatever stands there.
  static TIniFile Fresh(std::string path);

  const std::string& FileName() const { return FPath; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal, or hexadecimal after "0x" or "$", with an optional sign; anything else (or out of range) is def.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  int64_t ReadInt64(const std::string& section, const std::string& key, int64_t def) const;
  // Read as an integer: any value other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Line breaks inside a value become blanks (a value can never add lines to the file).
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteInt64(const std::string& section, const std::string& key, int64_t value);
  // "1" or "0".
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // True when the section holds at least one key.
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSectionKeys(const std::string& section) const;
  // Every section of that name, with its lines.
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

  // Writes the file when something changed: a temporary file beside it, renamed over it. On failure
  // throws "Unable to write to %s" and the old file is unchanged.
  void UpdateFile();
  bool Modified() const { return FModified; }

  // Parses a profile integer; false when text is not one.
  static bool ParseInt64(const std::string& text, int64_t& out);

 private:
  // One header and the lines up to the next; the first block holds the lines before any header.
  struct Block {
    bool hasHeader = false;
    std::string name;    // as written, trimmed
    std::string folded;  // for matching
    std::vector<std::string> lines;
  };
  const Block* FindBlock(const std::string& section) const;
  Block* FindBlock(const std::string& section);
  void Reindex();

  std::string FPath;
  std::vector<Block> FBlocks;
  std::unordered_map<std::string, size_t> FFirst;  // folded section name -> its first block
  bool FCrlf = false;
  bool FModified = false;
};
