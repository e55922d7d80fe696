#pragma once
// The console's disc file system as it lies on disc: the volume descriptor, directory entries, the
// placement rules inside a directory table, name order and sector arithmetic. Reader, builder and
// the transfer queue all go through here, so the byte rules live in one place. Everything is decoded
// explicitly as little-endian from byte spans; nothing casts a buffer onto a record.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Names of directory entries, zero-terminated, kept in blocks that the entries holding them share:
// a list of a million entries keeps its names in a few hundred blocks, not one allocation each, and
// an entry copied or moved out of its list keeps its name alive.
class TEntryNames {
 public:
  // A copy of `bytes` (at most 255 of them) followed by a zero byte.
  std::shared_ptr<const char> Add(std::string_view bytes);
  // Later names go to a new block; the old ones live as long as entries hold them.
  void Clear();

 private:
  static constexpr size_t kBlockSize = 64 * 1024;
  std::shared_ptr<char[]> FBlock;
  size_t FUsed = 0;
};

// One directory entry as read, plus where it sits in the tree. The record itself is 40 bytes; its
// name lies in a shared block (TEntryNames) and is always zero-terminated, even for 255 bytes.
struct TDirEntry {
  uint16_t LeftOffset = 0;   // 4-byte units from the table's start; 0 = none
  uint16_t RightOffset = 0;  // same units
  uint32_t StartSector = 0;  // image sector of a file's data or a sub-folder's table
  uint32_t FileSize = 0;     // file bytes, or the sub-folder's table size in bytes
  uint8_t Attributes = 0;
  uint8_t NameLength = 0;
  std::shared_ptr<const char> Name;  // the stored bytes, then a zero byte (unset: no name yet)
  int32_t ParentId = 0;              // id of the folder whose table holds the entry; root = 0
  int32_t FolderId = 0;              // folder with a table: its id (>= 1); folder without one: -1; file: 0

  bool IsFolder() const;
  // The stored name bytes, exactly NameLength of them (may hold bytes a path must not).
  std::string_view NameBytes() const;
  // The same bytes, zero-terminated.
  const char* NameText() const;
  // Stores the bytes (at most 255) as Name/NameLength: in `names` when given (the entries of one
  // list), else in an allocation of the entry's own.
  void SetName(std::string_view bytes, TEntryNames* names = nullptr);
};

namespace xdvdfs {

// The entries of a flat list (reading order, folder ids as the reader gives them) grouped by the
// folder that holds them, each group in list order. Built once, it lets a walk over the tree look at
// every entry once instead of scanning the whole list for every folder. The list must outlive it.
class TChildIndex {
 public:
  explicit TChildIndex(const std::vector<TDirEntry>& entries);
  // Positions in the list of the entries whose ParentId is `folderId`, in list order.
  std::span<const uint32_t> Children(int32_t folderId) const;

 private:
  const std::vector<TDirEntry>& FEntries;
  std::vector<uint32_t> FOrder;  // positions, sorted by ParentId, list order kept within one
};

inline constexpr uint32_t kSectorSize = 2048;
inline constexpr uint64_t kDescriptorSector = 32;
inline constexpr uint64_t kDescriptorOffset = kDescriptorSector * kSectorSize;  // 65536
inline constexpr std::string_view kMagic = "MICROSOFT*XBOX*MEDIA";              // 20 bytes, no NUL
inline constexpr size_t kMagicOffset1 = 0;
inline constexpr size_t kMagicOffset2 = 2028;
inline constexpr size_t kRootSectorOffset = 20;
inline constexpr size_t kRootSizeOffset = 24;
inline constexpr size_t kFileTimeOffset = 28;

// On a pressed game disc the game area begins at this block and the descriptor lies 32 blocks in;
// a disc written from an image has the descriptor at block 32.
inline constexpr uint64_t kPressedDiscGameArea = 198144;
inline constexpr uint64_t kPressedDiscDescriptorBlock = 198176;

inline constexpr size_t kEntryHeaderSize = 14;
inline constexpr uint16_t kEndOfSector = 0xFFFF;  // a left offset of this value ends a sector's entries
inline constexpr uint8_t kPadByte = 0xFF;
inline constexpr size_t kMaxNameLength = 255;

inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr uint8_t kAttrNormal = 0x80;

// ---- limits of a tree --------------------------------------------------------------------------

// How large a tree this program reads and builds; no game comes near them. The builder refuses a
// tree beyond them before it writes anything, and the reader stops where one is passed and names
// the folder it could not read whole, so every image the builder writes reads back whole.
inline constexpr int kMaxTreeDepth = 255;                     // folders below the root
inline constexpr size_t kMaxTreeEntries = size_t(1) << 20;    // entries of a whole tree
inline constexpr uint32_t kMaxTableBytes = 16u << 20;         // one folder's table (the builder's: 256 KiB)
inline constexpr uint64_t kMaxTreeTableBytes = 256ull << 20;  // all the tables of a tree
inline constexpr int kMaxFailedTableReads = 32;               // unreadable tables before the reader gives up

struct TTreeLimits {
  int Depth = kMaxTreeDepth;
  size_t Entries = kMaxTreeEntries;
  uint32_t OneTable = kMaxTableBytes;
  uint64_t TableBytes = kMaxTreeTableBytes;
  int FailedReads = kMaxFailedTableReads;
};

// "16 MiB", or "4096 bytes" for a size that is no whole number of MiB.
std::string SizeText(uint64_t bytes);

// ---- sector arithmetic -------------------------------------------------------------------------

// Sectors that hold `bytes`, rounded up; 0 for 0 (and for negative counts).
int64_t SectorsFor(int64_t bytes);
// `offset` rounded up to the next multiple of 2048 (unchanged when it is one).
uint64_t RoundUpToSector(uint64_t offset);
// `offset` rounded up to the next multiple of 4.
uint64_t AlignTo4(uint64_t offset);
// Byte offset of an image sector (sizes and sectors are unsigned 32-bit, widened before multiplying).
uint64_t SectorOffset(uint32_t sector);
// Disc block that holds image sector `sector` when the descriptor was found at block `descriptorBlock`.
uint64_t DiscBlockFor(uint64_t sector, uint64_t descriptorBlock);
// True when the byte range [offset, offset + length) lies inside a file of `fileSize` bytes, with no
// wrap-around.
bool RangeInside(uint64_t offset, uint64_t length, uint64_t fileSize);
// How many bytes of [offset, offset + length) lie inside a file of `fileSize` bytes.
uint64_t ReadableLength(uint64_t offset, uint64_t length, uint64_t fileSize);

// ---- volume descriptor -------------------------------------------------------------------------

struct TVolumeDescriptor {
  uint32_t RootSector = 0;
  uint32_t RootSize = 0;
  uint64_t FileTime = 0;  // 100 ns units since 1601-01-01 UTC; readers ignore it
};

// Both magics in place, byte for byte. `sector` must hold at least 2048 bytes; a shorter span is no
// descriptor.
bool HasBothMagics(std::span<const uint8_t> sector);
// The fields of a valid descriptor, or nullopt when a magic is missing.
std::optional<TVolumeDescriptor> DecodeVolumeDescriptor(std::span<const uint8_t> sector);
// A whole descriptor sector: magics at 0 and 2028, the three fields, zeros elsewhere. `out` must
// hold at least 2048 bytes.
void EncodeVolumeDescriptor(const TVolumeDescriptor& d, std::span<uint8_t> out);

// ---- directory entries -------------------------------------------------------------------------

// Decodes the entry that begins at `pos` of a table buffer (the readable part of one table). Returns
// nullopt where a sector's entries end: a left offset of 0xFFFF, a name length of 0, or a header or
// name that does not lie wholly inside the buffer. ParentId and FolderId are left 0.
// The name goes to `names` when given.
std::optional<TDirEntry> DecodeDirEntry(std::span<const uint8_t> table, size_t pos,
                                        TEntryNames* names = nullptr);
// Position after an entry of `nameLength` that begins at `pos`, rounded up to a multiple of 4.
uint64_t AfterEntry(uint64_t pos, size_t nameLength);
// Where an entry of `nameLength` goes when the table's running length is `pos`: at `pos`, or at the
// next sector boundary when its 14 + n bytes would not fit into the rest of the current sector.
uint64_t PlaceEntry(uint64_t pos, size_t nameLength);
// Bytes an entry of `nameLength` takes on disc (header plus name, no padding).
size_t EntryBytes(size_t nameLength);
// Writes the 14-byte header and the name at `pos` of `table`, then 0xFF up to the next multiple of 4.
// Throws EZevroError when the name is empty or longer than 255 bytes or the entry does not fit.
void EncodeDirEntry(const TDirEntry& e, std::span<uint8_t> table, size_t pos);

// ---- names -------------------------------------------------------------------------------------

// Name order of the tables: bytes compared as unsigned values after folding a-z to A-Z (no other
// letters fold); the first difference decides; a prefix sorts first. <0, 0 or >0 like strcmp.
int CompareNames(std::string_view a, std::string_view b);
// Names equal in that order (the case of a to z ignored).
bool SameName(std::string_view a, std::string_view b);

}  // namespace xdvdfs
