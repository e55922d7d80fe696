#pragma once
// A small disc-image writer for the disc tests: a tree of folders and files laid out from sector 33
// on, each table right before its children, every entry in the order given.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/XdvdfsLayout.h"
#include "platform/FileStream.h"
#include "support/XbeFixture.h"

struct TFixtureNode {
  std::string Name;
  bool Folder = false;
  std::string Data;                                     // a file's bytes
  std::vector<std::shared_ptr<TFixtureNode>> Children;  // a folder's entries
  // Set while writing.
  uint32_t Sector = 0;
  uint32_t Size = 0;
  // A folder whose entry points back at this table instead of its own (a cycle).
  TFixtureNode* PointAt = nullptr;

  TFixtureNode& File(const std::string& name, std::string data) {
    auto n = std::make_shared<TFixtureNode>();
    n->Name = name;
    n->Data = std::move(data);
    Children.push_back(n);
    return *this;
  }
  TFixtureNode& Dir(const std::string& name) {
    auto n = std::make_shared<TFixtureNode>();
    n->Name = name;
    n->Folder = true;
    Children.push_back(n);
    return *n;
  }
};

// Bytes a position p would hold in a test file: a pattern that differs per file and offset.
inline std::string PatternData(size_t size, uint8_t seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = char(uint8_t(i * 7 + seed + (i >> 11)));
  return s;
}

// A console executable whose certificate holds the title.
inline std::string XbeWithTitle(const std::string& ascii, size_t size = 4096) {
  std::u16string title;
  for (unsigned char c : ascii) title += char16_t(c);
  return MakeTestXbe({title, size, 0x180, 0x1000});
}

class TDiscImageWriter {
 public:
  // Writes the image and gives the number of sectors it holds.
  static uint32_t Write(const std::string& path, TFixtureNode& root) {
    uint32_t next = 33;
    Assign(root, next);
    std::vector<uint8_t> image(size_t(next) * 2048, 0);
    xdvdfs::TVolumeDescriptor d;
    d.RootSector = root.Sector;
    d.RootSize = root.Size;
    xdvdfs::EncodeVolumeDescriptor(d, std::span<uint8_t>(image.data() + 32 * 2048, 2048));
    Emit(root, image);
    TFileStream f = TFileStream::Create(path);
    f.Write(image.data(), image.size());
    return next;
  }

 private:
  static uint64_t TableLength(const TFixtureNode& n) {
    uint64_t pos = 0;
    for (auto& c : n.Children)
      pos = xdvdfs::AfterEntry(xdvdfs::PlaceEntry(pos, c->Name.size()), c->Name.size());
    return pos;
  }
  static void Assign(TFixtureNode& n, uint32_t& next) {
    uint64_t len = TableLength(n);
    if (len) {
      n.Sector = next;
      n.Size = uint32_t(xdvdfs::SectorsFor(int64_t(len)) * 2048);
      next += uint32_t(xdvdfs::SectorsFor(int64_t(len)));
    }
    for (auto& c : n.Children) {
      if (c->Folder) {
        Assign(*c, next);
      } else if (!c->Data.empty()) {
        c->Sector = next;
        c->Size = uint32_t(c->Data.size());
        next += uint32_t(xdvdfs::SectorsFor(int64_t(c->Data.size())));
      }
    }
  }
  static void Emit(TFixtureNode& n, std::vector<uint8_t>& image) {
    if (!n.Size) return;
    std::span<uint8_t> table(image.data() + size_t(n.Sector) * 2048, n.Size);
    std::fill(table.begin(), table.end(), xdvdfs::kPadByte);
    uint64_t pos = 0;
    for (auto& c : n.Children) {
      pos = xdvdfs::PlaceEntry(pos, c->Name.size());
      TDirEntry e;
      e.SetName(c->Name);
      e.Attributes = c->Folder ? xdvdfs::kAttrDirectory : xdvdfs::kAttrArchive;
      const TFixtureNode& target = c->PointAt ? *c->PointAt : *c;
      e.StartSector = target.Sector;
      e.FileSize = c->Folder ? target.Size : uint32_t(c->Data.size());
      xdvdfs::EncodeDirEntry(e, table, size_t(pos));
      pos = xdvdfs::AfterEntry(pos, c->Name.size());
      if (c->Folder) {
        Emit(*c, image);
      } else if (!c->Data.empty()) {
        std::copy(c->Data.begin(), c->Data.end(), image.begin() + size_t(c->Sector) * 2048);
      }
    }
  }
};
