#pragma once
// Hand-made disc images for the reader's tests: a table writer that lays entries out by the format's
// placement rules, raw byte pokes for layouts no writer would make, and a small tree writer.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

struct TEntryDef {
  std::string Name;
  uint8_t Attributes = 0x20;
  uint32_t StartSector = 0;
  uint32_t Size = 0;
};

class TImageFixture {
 public:
  std::vector<uint8_t> Bytes;

  explicit TImageFixture(size_t sectors = 34);
  // The volume descriptor at sector 32, with either magic left out on request.
  void Descriptor(uint32_t rootSector, uint32_t rootSize, bool firstMagic = true, bool secondMagic = true);
  void Put(uint64_t offset, const std::string& bytes);
  void PutU16(uint64_t offset, uint16_t v);
  // Writes entries into a table at `sector` by the placement rules (0xFF fill); returns its size in
  // bytes, a whole number of sectors.
  uint32_t Table(uint32_t sector, const std::vector<TEntryDef>& entries);
  // One raw entry at an exact byte offset, no padding.
  void RawEntry(uint64_t offset, const TEntryDef& e, uint16_t left = 0);
  void Fill(uint64_t offset, uint64_t length, uint8_t value);
  std::string Save(const std::filesystem::path& path) const;
};

// A tree for the writer: a file when Folder is false (Data is its content).
struct TNode {
  std::string Name;
  bool Folder = false;
  std::string Data;
  std::vector<TNode> Children;
  uint8_t Attributes = 0;  // 0: 0x10 for folders, 0x20 for files
};
TNode File(std::string name, std::string data);
TNode Dir(std::string name, std::vector<TNode> children);

// A whole image of the tree: descriptor, then each folder's table, its files' data and its
// sub-folders, depth first. Empty folders get size 0 and sector 0.
TImageFixture WriteTree(const std::vector<TNode>& root);

// A fresh scratch folder under ZT_TEST_TMP, unique per test.
std::filesystem::path ScratchDir();
// A minimal executable: "XBEH", base 0x10000, certificate at 0x10180 (file offset 0x180), the title
// in UTF-16LE,
// padded with `pad` further zero bytes.
std::string MakeXbe(const std::u16string& title, size_t pad = 0);
