/*
 * Translates the disc file system between raw little-endian bytes and records, and supplies the
 * sector arithmetic and name order around it. When reading, DecodeDirEntry turns table bytes into
 * a TDirEntry whose name is stored through SetName, and TChildIndex groups a flat list of entries
 * by parent folder. When writing, PlaceEntry picks a position, EncodeDirEntry fills it and
 * AfterEntry gives the next running length. The free functions keep no state between calls;
 * TEntryNames does, in the block it is filling.
 */
#include "core/XdvdfsLayout.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "platform/ByteOrder.h"

bool TDirEntry::IsFolder() const {
  return (Attributes & xdvdfs::kAttrDirectory) != 0;
}

// Goes by the stored length, not the first zero byte, so a name with a zero inside comes back
// whole.
std::string_view TDirEntry::NameBytes() const {
  return Name ? std::string_view(Name.get(), NameLength) : std::string_view();
}

const char* TDirEntry::NameText() const {
  return Name ? Name.get() : "";
}

void TDirEntry::SetName(std::string_view bytes, TEntryNames* names) {
  bytes = bytes.substr(0, xdvdfs::kMaxNameLength);
  if (names) {
    Name = names->Add(bytes);
  } else {
    std::shared_ptr<char[]> own(new char[bytes.size() + 1]);
    std::memcpy(own.get(), bytes.data(), bytes.size());
    own[bytes.size()] = 0;
    // The aliasing constructor shares ownership of the array, so it is still freed with delete[]
    // when the last copy goes.
    Name = std::shared_ptr<const char>(own, own.get());
  }
  NameLength = static_cast<uint8_t>(bytes.size());
}

std::shared_ptr<const char> TEntryNames::Add(std::string_view bytes) {
  bytes = bytes.substr(0, xdvdfs::kMaxNameLength);
  // The extra byte is the terminator: with 6 bytes left, a 5-byte name fits and a 6-byte one
  // starts a new block. A fresh block holds any name, since none needs more than 256 bytes.
  if (!FBlock || kBlockSize - FUsed < bytes.size() + 1) {
    FBlock = std::shared_ptr<char[]>(new char[kBlockSize]);
    FUsed = 0;
  }
  char* at = FBlock.get() + FUsed;
  std::memcpy(at, bytes.data(), bytes.size());
  at[bytes.size()] = 0;
  FUsed += bytes.size() + 1;
  // Points at the name but co-owns the whole block, which is why replacing or resetting FBlock
  // leaves earlier names valid.
  return std::shared_ptr<const char>(FBlock, at);
}

void TEntryNames::Clear() {
  FBlock.reset();
  FUsed = 0;
}

namespace xdvdfs {

TChildIndex::TChildIndex(const std::vector<TDirEntry>& entries) : FEntries(entries), FOrder(entries.size()) {
  std::iota(FOrder.begin(), FOrder.end(), uint32_t{0});
  // Stability keeps list order within a folder: ParentIds 0, 1, 0, 2 give the order 0, 2, 1, 3.
  std::stable_sort(FOrder.begin(), FOrder.end(),
                   [&](uint32_t a, uint32_t b) { return entries[a].ParentId < entries[b].ParentId; });
}

std::span<const uint32_t> TChildIndex::Children(int32_t folderId) const {
  const auto first = std::partition_point(FOrder.begin(), FOrder.end(),
                                          [&](uint32_t i) { return FEntries[i].ParentId < folderId; });
  // From first on, the ids are folderId or greater, so equality holds and then fails, as
  // partition_point needs. This relies on ParentId not changing after the index is built.
  const auto last =
      std::partition_point(first, FOrder.end(), [&](uint32_t i) { return FEntries[i].ParentId == folderId; });
  return {FOrder.data() + (first - FOrder.begin()), static_cast<size_t>(last - first)};
}

std::string SizeText(uint64_t bytes) {
  constexpr uint64_t MiB = 1 << 20;
  return bytes % MiB == 0 && bytes > 0 ? std::to_string(bytes / MiB) + " MiB"
                                       : std::to_string(bytes) + " bytes";
}

int64_t SectorsFor(int64_t bytes) {
  if (bytes <= 0) return 0;
  // 2048 bytes give 4095 / 2048 = 1 sector, 2049 give 4096 / 2048 = 2.
  return (bytes + kSectorSize - 1) / kSectorSize;
}

uint64_t RoundUpToSector(uint64_t offset) {
  return (offset + kSectorSize - 1) / kSectorSize * kSectorSize;
}

uint64_t AlignTo4(uint64_t offset) {
  return (offset + 3) & ~uint64_t{3};
}

uint64_t SectorOffset(uint32_t sector) {
  return static_cast<uint64_t>(sector) * kSectorSize;
}

uint64_t DiscBlockFor(uint64_t sector, uint64_t descriptorBlock) {
  // The descriptor is image sector 32, so its disc block fixes the shift: sector 100 with the
  // descriptor at 198176 is block 198244.
  return sector + descriptorBlock - kDescriptorSector;
}

bool RangeInside(uint64_t offset, uint64_t length, uint64_t fileSize) {
  // Testing offset first keeps the subtraction from wrapping; offset + length could overflow. An
  // empty range at the very end counts as inside.
  return offset <= fileSize && length <= fileSize - offset;
}

uint64_t ReadableLength(uint64_t offset, uint64_t length, uint64_t fileSize) {
  if (offset >= fileSize) return 0;
  return std::min(length, fileSize - offset);
}

bool HasBothMagics(std::span<const uint8_t> sector) {
  if (sector.size() < kSectorSize) return false;
  // The second magic ends at 2028 + 20 = 2048, the sector's last byte, so the size check above
  // covers both comparisons.
  return std::memcmp(sector.data() + kMagicOffset1, kMagic.data(), kMagic.size()) == 0 &&
         std::memcmp(sector.data() + kMagicOffset2, kMagic.data(), kMagic.size()) == 0;
}

std::optional<TVolumeDescriptor> DecodeVolumeDescriptor(std::span<const uint8_t> sector) {
  if (!HasBothMagics(sector)) return std::nullopt;
  TVolumeDescriptor d;
  d.RootSector = LoadLE32(sector.data() + kRootSectorOffset);
  d.RootSize = LoadLE32(sector.data() + kRootSizeOffset);
  d.FileTime = LoadLE64(sector.data() + kFileTimeOffset);
  return d;
}

void EncodeVolumeDescriptor(const TVolumeDescriptor& d, std::span<uint8_t> out) {
  if (out.size() < kSectorSize) throw std::length_error("volume descriptor needs a whole sector");
  std::memset(out.data(), 0, kSectorSize);
  std::memcpy(out.data() + kMagicOffset1, kMagic.data(), kMagic.size());
  StoreLE32(out.data() + kRootSectorOffset, d.RootSector);
  StoreLE32(out.data() + kRootSizeOffset, d.RootSize);
  StoreLE64(out.data() + kFileTimeOffset, d.FileTime);
  std::memcpy(out.data() + kMagicOffset2, kMagic.data(), kMagic.size());
}

std::optional<TDirEntry> DecodeDirEntry(std::span<const uint8_t> table, size_t pos, TEntryNames* names) {
  // pos is compared first because the unsigned subtraction would wrap for a position past the end.
  // The name check further down relies on the 14 header bytes established here.
  if (pos > table.size() || table.size() - pos < kEntryHeaderSize) return std::nullopt;
  const uint8_t* p = table.data() + pos;
  TDirEntry e;
  e.LeftOffset = LoadLE16(p);
  if (e.LeftOffset == kEndOfSector) return std::nullopt;
  e.NameLength = p[13];
  // Tables padded with zeros instead of 0xFF would otherwise read as runs of nameless entries.
  if (e.NameLength == 0) return std::nullopt;
  if (table.size() - pos - kEntryHeaderSize < e.NameLength) return std::nullopt;
  e.RightOffset = LoadLE16(p + 2);
  e.StartSector = LoadLE32(p + 4);
  e.FileSize = LoadLE32(p + 8);
  e.Attributes = p[12];
  e.SetName(std::string_view(reinterpret_cast<const char*>(p + kEntryHeaderSize), e.NameLength), names);
  return e;
}

uint64_t AfterEntry(uint64_t pos, size_t nameLength) {
  return AlignTo4(pos + EntryBytes(nameLength));
}

uint64_t PlaceEntry(uint64_t pos, size_t nameLength) {
  const uint64_t used = pos % kSectorSize;
  // At 2030 a 4-byte name ends exactly at 2048 and stays; a 5-byte name would end at 2049 and
  // moves to 2048. Padding is left out of the test because sectors are multiples of 4, so it
  // cannot cross the boundary.
  if (used + EntryBytes(nameLength) > kSectorSize) return RoundUpToSector(pos);
  return pos;
}

size_t EntryBytes(size_t nameLength) {
  return kEntryHeaderSize + nameLength;
}

void EncodeDirEntry(const TDirEntry& e, std::span<uint8_t> table, size_t pos) {
  const size_t n = e.NameLength;
  if (n == 0) throw std::length_error("directory entry without a name");
  // Includes the padding, so the table needs room for that too: a 5-byte name at 0 takes 19 bytes
  // and one pad byte, ending at 20.
  const size_t end = static_cast<size_t>(AfterEntry(pos, n));
  if (pos > table.size() || end > table.size()) throw std::length_error("directory entry beyond its table");
  uint8_t* p = table.data() + pos;
  StoreLE16(p, e.LeftOffset);
  StoreLE16(p + 2, e.RightOffset);
  StoreLE32(p + 4, e.StartSector);
  StoreLE32(p + 8, e.FileSize);
  p[12] = e.Attributes;
  p[13] = static_cast<uint8_t>(n);
  std::memcpy(p + kEntryHeaderSize, e.NameBytes().data(), n);
  std::memset(p + EntryBytes(n), kPadByte, end - pos - EntryBytes(n));
}

namespace {
uint8_t FoldToUpper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}
}  // namespace

int CompareNames(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The unsigned cast puts bytes from 0x80 up after ASCII even where char is signed. Folding
    // upwards also matters to the order: "ab" sorts before "a_", because B is 0x42 and the
    // underscore 0x5F.
    const uint8_t x = FoldToUpper(static_cast<uint8_t>(a[i]));
    const uint8_t y = FoldToUpper(static_cast<uint8_t>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameName(std::string_view a, std::string_view b) {
  return CompareNames(a, b) == 0;
}

}  // namespace xdvdfs
