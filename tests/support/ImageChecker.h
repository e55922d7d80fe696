#pragma once
// A test-side conformance checker for built images. Unlike the program's reader it follows the tree
// links the way the console does: from offset 0 of every table, left subtree, entry, right subtree.
// It checks that the walk meets every entry of the table exactly once and in name order, that every
// entry lies within its table, and that every table and file lies within the image without
// overlapping another.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/XdvdfsLayout.h"
#include "platform/ByteOrder.h"
#include "support/TempDir.h"

struct TCheckedEntry {
  std::string Path;  // "/"-joined stored names from the root
  bool IsFolder = false;
  uint32_t StartSector = 0;
  uint32_t Size = 0;
  uint8_t Attributes = 0;
  uint16_t RightOffset = 0;
  uint32_t Offset = 0;  // position in its table
};

struct TCheckedImage {
  std::vector<std::string> Problems;
  std::vector<TCheckedEntry> Entries;                     // in link order, folder by folder
  std::map<std::string, std::vector<std::string>> Order;  // folder path -> names in link order
  std::map<std::string, uint32_t> TableSize;              // folder path -> table bytes
  uint32_t RootSector = 0, RootSize = 0;
  uint64_t FileTime = 0;
  uint64_t VolumeSectors = 0;  // sector 16's volume size
  std::string Bytes;

  const TCheckedEntry* Find(const std::string& path) const {
    for (const auto& e : Entries)
      if (e.Path == path) return &e;
    return nullptr;
  }
  std::string Data(const TCheckedEntry& e) const {
    return Bytes.substr(static_cast<size_t>(e.StartSector) * 2048, e.Size);
  }
};

namespace checker_detail {

struct TExtent {
  uint64_t Begin, End;
  std::string What;
};

class TChecker {
 public:
  explicit TChecker(TCheckedImage& out) : R(out) {}

  void Run() {
    const std::string& b = R.Bytes;
    if (b.size() < 34 * 2048) return Fail("image shorter than 34 sectors");
    const auto* sector32 = reinterpret_cast<const uint8_t*>(b.data()) + 65536;
    auto d = xdvdfs::DecodeVolumeDescriptor({sector32, 2048});
    if (!d) return Fail("no volume descriptor at sector 32");
    R.RootSector = d->RootSector;
    R.RootSize = d->RootSize;
    R.FileTime = d->FileTime;
    R.VolumeSectors = LoadLE32(reinterpret_cast<const uint8_t*>(b.data()) + 32768 + 80);
    if (R.VolumeSectors * 2048 + 1048576 != b.size())
      Fail("volume size does not match the file less its tail");
    Extents.push_back({0, 33 * 2048, "head"});
    Table("", d->RootSector, d->RootSize);
    std::sort(Extents.begin(), Extents.end(), [](auto& x, auto& y) { return x.Begin < y.Begin; });
    for (size_t i = 1; i < Extents.size(); ++i)
      if (Extents[i].Begin < Extents[i - 1].End) Fail(Extents[i].What + " overlaps " + Extents[i - 1].What);
    for (const auto& x : Extents)
      if (x.End > R.VolumeSectors * 2048) Fail(x.What + " lies beyond the volume");
  }

 private:
  void Fail(const std::string& what) { R.Problems.push_back(what); }

  void Table(const std::string& folder, uint32_t sector, uint32_t size) {
    R.TableSize[folder] = size;
    R.Order[folder];
    if (size == 0) return;
    if (size % 2048 != 0) Fail(folder + ": table size not whole sectors");
    const uint64_t begin = uint64_t{sector} * 2048;
    if (begin + size > R.Bytes.size()) return Fail(folder + ": table beyond the file");
    Extents.push_back({begin, begin + size, "table of /" + folder});
    const auto* t = reinterpret_cast<const uint8_t*>(R.Bytes.data()) + begin;

    // Every entry as the entries lie, sector by sector (how the program's reader sees them).
    std::set<uint32_t> stored;
    for (uint32_t s = 0; s < size; s += 2048) {
      uint32_t pos = s;
      while (pos < s + 2048) {
        auto e = xdvdfs::DecodeDirEntry({t, size}, pos);
        if (!e) break;
        stored.insert(pos);
        pos = static_cast<uint32_t>(xdvdfs::AfterEntry(pos, e->NameLength));
      }
    }
    std::set<uint32_t> met;
    std::vector<TCheckedEntry> inOrder;
    Walk(folder, t, size, 0, met, inOrder, 0);
    if (met != stored) Fail(folder + ": the links do not meet every entry exactly once");
    for (size_t i = 1; i < inOrder.size(); ++i)
      if (xdvdfs::CompareNames(Last(inOrder[i - 1].Path), Last(inOrder[i].Path)) > 0)
        Fail(folder + ": " + inOrder[i].Path + " out of name order");
    for (const auto& e : inOrder) {
      R.Entries.push_back(e);
      R.Order[folder].push_back(Last(e.Path));
    }
    for (const auto& e : inOrder) {
      if (e.IsFolder) {
        if (e.Size != 0 && e.StartSector != 0) Table(e.Path, e.StartSector, e.Size);
      } else if (e.Size > 0) {
        const uint64_t from = uint64_t{e.StartSector} * 2048;
        Extents.push_back({from, from + xdvdfs::RoundUpToSector(e.Size), e.Path});
      }
    }
  }

  static std::string Last(const std::string& path) {
    const size_t s = path.rfind('/');
    return s == std::string::npos ? path : path.substr(s + 1);
  }

  void Walk(const std::string& folder, const uint8_t* t, uint32_t size, uint32_t pos, std::set<uint32_t>& met,
            std::vector<TCheckedEntry>& out, int depth) {
    if (depth > 100000 || pos + 14 > size) return Fail(folder + ": a link points outside its table");
    if (!met.insert(pos).second) return Fail(folder + ": an entry is reached twice");
    auto e = xdvdfs::DecodeDirEntry({t, size}, pos);
    if (!e) return Fail(folder + ": a link points at no entry");
    if (pos / 2048 != (pos + 14 + e->NameLength - 1) / 2048) Fail(folder + ": an entry crosses a sector");
    if (e->LeftOffset) Walk(folder, t, size, uint32_t{e->LeftOffset} * 4, met, out, depth + 1);
    TCheckedEntry c;
    c.Path = (folder.empty() ? "" : folder + "/") + std::string(e->NameBytes());
    c.IsFolder = e->IsFolder();
    c.StartSector = e->StartSector;
    c.Size = e->FileSize;
    c.Attributes = e->Attributes;
    c.RightOffset = e->RightOffset;
    c.Offset = pos;
    out.push_back(c);
    if (e->RightOffset) Walk(folder, t, size, uint32_t{e->RightOffset} * 4, met, out, depth + 1);
  }

  TCheckedImage& R;
  std::vector<TExtent> Extents;
};

}  // namespace checker_detail

inline TCheckedImage CheckImage(const std::string& imageFile) {
  TCheckedImage r;
  r.Bytes = ReadWholeFile(imageFile);
  checker_detail::TChecker(r).Run();
  return r;
}
