/*
 * Builds disc images in a byte vector that grows by whole zero-filled sectors when a write passes
 * its end, and saves them to disk. Put and Fill do the writing; Table places its entries first and
 * then writes each through RawEntry. WriteTree rests on these: WriteFolder hands out sector
 * numbers upwards from 33, recursing into sub-folders, and the descriptor is then pointed at the
 * root table. SaveSharedTableImage sets its sectors by hand instead.
 */
#include "support/ImageFixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/XdvdfsLayout.h"
#include "support/SharedTableImage.h"
#include "support/TestFolder.h"
#include "support/XbeFixture.h"

using namespace xdvdfs;

TImageFixture::TImageFixture(size_t sectors) : Bytes(sectors * kSectorSize, 0) {}

void TImageFixture::Fill(uint64_t offset, uint64_t length, uint8_t value) {
  // Growth goes to a whole sector: 10 bytes at offset 2048 of a one-sector image make it 4096
  // bytes long.
  if (Bytes.size() < offset + length) Bytes.resize(RoundUpToSector(offset + length), 0);
  std::memset(Bytes.data() + offset, value, length);
}

void TImageFixture::Put(uint64_t offset, const std::string& bytes) {
  if (Bytes.size() < offset + bytes.size()) Bytes.resize(RoundUpToSector(offset + bytes.size()), 0);
  std::memcpy(Bytes.data() + offset, bytes.data(), bytes.size());
}

void TImageFixture::PutU16(uint64_t offset, uint16_t v) {
  Put(offset, std::string{char(v & 0xFF), char(v >> 8)});
}

void TImageFixture::Descriptor(uint32_t rootSector, uint32_t rootSize, bool firstMagic, bool secondMagic) {
  std::vector<uint8_t> s(kSectorSize);
  EncodeVolumeDescriptor({rootSector, rootSize, 0}, s);
  // The magics are blanked after encoding, in the first and last 20 bytes of the sector (2028 + 20
  // = 2048).
  if (!firstMagic) std::memset(s.data(), 0, 20);
  if (!secondMagic) std::memset(s.data() + 2028, 0, 20);
  Put(kDescriptorOffset, std::string(s.begin(), s.end()));
}

void TImageFixture::RawEntry(uint64_t offset, const TEntryDef& e, uint16_t left) {
  std::string b(14, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    // Lowest byte first: a size of 2048 (0x800) is stored as 00 08 00 00.
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  b[0] = char(left & 0xFF);
  b[1] = char(left >> 8);
  put32(4, e.StartSector);
  put32(8, e.Size);
  b[12] = char(e.Attributes);
  b[13] = char(e.Name.size());
  Put(offset, b + e.Name);
}

uint32_t TImageFixture::Table(uint32_t sector, const std::vector<TEntryDef>& entries) {
  uint64_t pos = 0;
  std::vector<uint64_t> at;
  for (const auto& e : entries) {
    pos = PlaceEntry(pos, e.Name.size());
    at.push_back(pos);
    pos = AfterEntry(pos, e.Name.size());
  }
  const uint32_t size = static_cast<uint32_t>(RoundUpToSector(pos));
  const uint64_t base = SectorOffset(sector);
  // The fill covers the whole table, so it must come before the entries or it would wipe them.
  Fill(base, size, kPadByte);
  for (size_t i = 0; i < entries.size(); ++i) RawEntry(base + at[i], entries[i]);
  return size;
}

std::string TImageFixture::Save(const std::filesystem::path& path) const {
  WriteWholeFile(path, std::string(Bytes.begin(), Bytes.end()));
  return path.string();
}

TNode File(std::string name, std::string data) {
  return TNode{std::move(name), false, std::move(data), {}};
}
TNode Dir(std::string name, std::vector<TNode> children) {
  return TNode{std::move(name), true, {}, std::move(children)};
}

namespace {

uint32_t TableBytes(const std::vector<TNode>& entries) {
  uint64_t pos = 0;
  // The same steps as in Table, so the size is known before anything is written and equals what
  // Table returns for these names.
  for (const auto& e : entries) pos = AfterEntry(PlaceEntry(pos, e.Name.size()), e.Name.size());
  return static_cast<uint32_t>(RoundUpToSector(pos));
}

// Writes the folder whose table starts at `sector`; returns the next free sector.
uint32_t WriteFolder(TImageFixture& img, const std::vector<TNode>& entries, uint32_t sector) {
  const uint32_t size = TableBytes(entries);
  uint32_t next = sector + static_cast<uint32_t>(SectorsFor(size));
  std::vector<TEntryDef> defs;
  for (const auto& e : entries) {
    TEntryDef s{e.Name, e.Attributes ? e.Attributes : uint8_t(e.Folder ? 0x10 : 0x20), 0, 0};
    if (!e.Folder) {
      s.StartSector = next;
      s.Size = static_cast<uint32_t>(e.Data.size());
      img.Put(SectorOffset(next), e.Data);
      next += static_cast<uint32_t>(SectorsFor(e.Data.size()));
    }
    defs.push_back(s);
  }
  // Sub-folders follow all files of this folder, and each call returns the first sector behind its
  // whole subtree. With a one-sector table at 33 and a 3-byte file at 34, the first sub-folder
  // starts at 35.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].Folder || entries[i].Children.empty()) continue;
    defs[i].StartSector = next;
    defs[i].Size = TableBytes(entries[i].Children);
    next = WriteFolder(img, entries[i].Children, next);
  }
  // Written last, because the entries hold start sectors known only once files and sub-folders are
  // placed.
  if (size) img.Table(sector, defs);
  return next;
}

}  // namespace

TImageFixture WriteTree(const std::vector<TNode>& root) {
  TImageFixture img(33);
  const uint32_t end = WriteFolder(img, root, 33);
  img.Descriptor(33, TableBytes(root));
  if (img.Bytes.size() < SectorOffset(end)) img.Bytes.resize(SectorOffset(end), 0);
  return img;
}

std::string SaveSharedTableImage(const std::filesystem::path& path) {
  TImageFixture img(36);
  img.Descriptor(33, 2048);
  // Both folders name the one table at sector 34, and top.txt shares sector 35 with in.txt.
  img.Table(33, {{"a", 0x10, 34, 2048}, {"b", 0x10, 34, 2048}, {"top.txt", 0x20, 35, 3}});
  img.Table(34, {{"in.txt", 0x20, 35, 3}});
  img.Put(35 * 2048, "abc");
  return img.Save(path);
}

std::filesystem::path ScratchDir() {
  return TestCaseFolder("xiso");
}

std::string MakeXbe(const std::u16string& title, size_t pad) {
  return MakeTestXbe({title, 0x180 + 0x0C + 80 + 0x100, 0x180, 0, 0x11111111, 0x22222222}) +
         std::string(pad, '\0');
}
