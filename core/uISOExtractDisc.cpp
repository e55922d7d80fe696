// The disc source of the reader: a game disc, or a disc written from an image, in an optical drive.
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "drive/CDROM.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"

using namespace xdvdfs;

namespace {

// A file moves in reads of 16 blocks; a table in reads of at most 32.
constexpr int64_t kChunkBlocks = 16;
constexpr int64_t kTableReadBlocks = 32;
constexpr int64_t kTitleBlocks = 16;

struct TDiscAddress {
  uint8_t HostAdapter, TargetId, Lun;
};

// Reads `count` blocks from `block` on into `out`, in commands of at most `perRead` blocks.
bool ReadBlocks(TCDROM& drive, TDiscAddress a, int64_t block, int64_t count, uint8_t* out, int64_t perRead) {
  for (int64_t done = 0; done < count;) {
    const int64_t n = std::min(perRead, count - done);
    std::span<uint8_t> into(out + done * kSectorSize, size_t(n * kSectorSize));
    if (!drive.Read12(a.HostAdapter, a.TargetId, a.Lun, block + done, block + done + n, into)) return false;
    done += n;
  }
  return true;
}

// The bytes of the disc from image sector 0 on, as its capacity gives them; 0 when the drive does not
// say. Bounds what a walk of the disc may list.
uint64_t DiscBytes(TCDROM& drive, TDiscAddress a, int64_t shift) {
  TCapacity capacity;
  try {
    if (!drive.ReadCapacity(a.HostAdapter, a.TargetId, a.Lun, 0, capacity)) return 0;
  } catch (const EZevroError&) {
    return 0;
  }
  const int64_t blocks = int64_t(capacity.LastLBA) + 1 - shift;
  return blocks > 0 ? uint64_t(blocks) * kSectorSize : 0;
}

}  // namespace

bool TxISO::OpenDisc(uint8_t HA, uint8_t Target, uint8_t LUN, TCDROM* Drive, const std::string& Name) {
  // Nothing of the previous source stays behind, whatever the outcome.
  ResetContents();
  ImageFile.clear();
  DriveName = Name;
  TotalDone = 0;
  FileDone = 0;
  HostAdapter = 0;
  TargetId = 0;
  Lun = 0;
  if (!Drive) return false;
  // Every read of this open goes to the drive it was asked for.
  const TDiscAddress at{HA, Target, LUN};

  std::vector<uint8_t> block(kSectorSize);
  std::optional<TVolumeDescriptor> d;
  int64_t found = 0;
  for (int64_t D : {int64_t(kPressedDiscDescriptorBlock), int64_t(kDescriptorSector)}) {
    if (ReadBlocks(*Drive, at, D, 1, block.data(), 1) && (d = DecodeVolumeDescriptor(block))) {
      found = D;
      break;
    }
  }
  if (!d) return false;

  DiscDescriptorSector = found;
  const int64_t shift = found - int64_t(kDescriptorSector);
  WalkTree(
      [&](uint32_t Sector, uint32_t Size) {
        // A table that cannot be read whole shows no entries.
        const int64_t n = SectorsFor(Size);
        std::vector<uint8_t> table(size_t(n) * kSectorSize);
        if (!ReadBlocks(*Drive, at, int64_t(Sector) + shift, n, table.data(), kTableReadBlocks))
          return std::vector<uint8_t>();
        table.resize(Size);
        return table;
      },
      d->RootSector, d->RootSize, DiscBytes(*Drive, at, shift));
  SourceKind = 0;
  if (const TDirEntry* xbe = TitleEntry()) {
    // At most 16 blocks, fewer for a shorter executable, so one that ends the disc still reads.
    const int64_t n = std::clamp<int64_t>(SectorsFor(xbe->FileSize), 1, kTitleBlocks);
    std::vector<uint8_t> head(size_t(n) * kSectorSize);
    if (ReadBlocks(*Drive, at, int64_t(xbe->StartSector) + shift, n, head.data(), n)) {
      // Bytes past the executable's end belong to other files and count as zero.
      head.resize(std::min<size_t>(head.size(), xbe->FileSize));
      Title = TitleFromXbeBytes(head);
    }
  }
  HostAdapter = HA;
  TargetId = Target;
  Lun = LUN;
  Valid = true;
  return true;
}

void TxISO::ExtractDiscFile(const std::string& TargetFile, int64_t Sector, int64_t Size, TCDROM* Drive,
                            work::IWorkDisplay& Display) {
  if (Display.AbortRequested()) {
    SetStatus(Lang.Text("Aborted"));
    ::Abort();
  }
  if (Sector < 0 || Size < 0) throw EZevroError("Invalid file position for " + Quoted(TargetFile));
  if (!Drive) throw EZevroError(Quoted(TargetFile) + " cannot be read: no drive");
  FileDone = 0;
  const TDiscAddress at{HostAdapter, TargetId, Lun};
  const int64_t first = Sector + DiscDescriptorSector - int64_t(kDescriptorSector);
  const int64_t sectors = SectorsFor(Size);
  std::vector<uint8_t> buffer(size_t(kChunkBlocks) * kSectorSize);
  enum { Complete, Aborted, Failed } outcome = Complete;
  {
    TFileStream target = TFileStream::Create(TargetFile);
    try {
      for (int64_t done = 0; done < sectors;) {
        const int64_t n = std::min(kChunkBlocks, sectors - done);
        if (n == kChunkBlocks && Display.AbortRequested()) {
          SetStatus(Lang.Text("Aborted"));
          outcome = Aborted;
          break;
        }
        if (!ReadBlocks(*Drive, at, first + done, n, buffer.data(), n)) {
          outcome = Failed;
          break;
        }
        // Only the file's own bytes: the last block's tail belongs to nothing.
        const int64_t bytes = std::min<int64_t>(n * kSectorSize, Size - FileDone);
        target.Write(buffer.data(), size_t(bytes));
        done += n;
        TotalDone += bytes;
        FileDone += bytes;
        Display.Progress({TargetFile, TotalSize, Size, TotalDone, FileDone, bytes});
        Display.Pump();
      }
    } catch (...) {
      ::unlink(TargetFile.c_str());
      throw;
    }
  }
  if (outcome == Complete) return;
  // A cut file must not look finished, so it is not kept.
  ::unlink(TargetFile.c_str());
  if (outcome == Failed) {
    ++ReadFailures;
    // One box per failed file, naming it; the extraction goes on with the next entry.
    ShowMessageBox(Quoted(TargetFile) + " Error Reading Disc", TMsgKind::Error, mbOK);
  }
}
