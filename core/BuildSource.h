#pragma once
// What the image builder needs from the place its tree comes from: list one folder, and copy one
// file's data onto the end of the image. A local folder, a game image and a folder on the console
// are three implementations; the builder's folder procedure is the same for all of them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace XDFSMakerUnit {

class TXBOX_FILESYSTEM;
struct TFolderPlan;
class TBuildSource;

// One entry of a directory table being written.
struct TEntradaDir {
  std::string Name;   // the bytes as they stand in the table (8-bit, 1 to 255 of them)
  uint64_t Size = 0;  // a file: its bytes; a folder: its table's bytes (0 for an empty folder)
  uint32_t StartSector = 0;
  uint32_t SectorCount = 0;
  bool IsFolder = false;
  uint16_t RightOffset = 0;    // next entry in name order, 4-byte units from the table's start; 0 = last
  uint16_t LeftOffset = 0;     // always 0
  int Attributes = 0;          // bit 0 read-only, 1 hidden, 2 system, 4 folder, 5 archive
  std::string SourcePath;      // where its source finds it (a local path, a console path)
  int32_t ImageFolderId = -1;  // a folder taken from a game image: its id there
  int64_t ImageSector = -1;    // a file taken from a game image: its first sector there

  TBuildSource* Source = nullptr;       // lists this folder / copies this file; unset = the parent's
  std::string ProgressName;             // the name progress calls and messages show for it
  uint32_t Offset = 0;                  // byte position in its table
  std::unique_ptr<TFolderPlan> Folder;  // a non-empty folder: what it holds
};

// A folder as gathered before anything is written: its entries in table (name) order and the
// order in which its non-empty sub-folders are written.
struct TFolderPlan {
  TBuildSource* Source = nullptr;
  std::string SourcePath;
  std::string ProgressName;
  std::vector<TEntradaDir> Entries;
  std::vector<size_t> SubFolders;  // indices into Entries, in write order
  uint32_t TableSize = 0;
};

class TBuildSource {
 public:
  virtual ~TBuildSource() = default;
  // Appends the entries of `folder` to `out`: Name, IsFolder, Attributes, Size (files),
  // SourcePath, ProgressName, and for game images ImageFolderId/ImageSector. Entries whose Source
  // stays unset belong to this source. Throws EZevroError naming what cannot be listed.
  virtual void Gather(const TEntradaDir& folder, std::vector<TEntradaDir>& out) = 0;
  // Non-empty sub-folders are written in name order; false keeps the gathered order.
  virtual bool SubFoldersByName() const { return true; }
  // Called right before the folder's table is written; throws when it has vanished or changed.
  virtual void CheckFolder(const TFolderPlan& folder) {}
  // Appends exactly file.Size bytes of data, then zeros to the sector's end, at the image's end,
  // counting BytesWritten and calling the progress procedure as this source does. Returns false
  // when it stopped at a clean abort poll; throws EAbort or EZevroError otherwise.
  virtual bool CopyFile(TXBOX_FILESYSTEM& builder, const TEntradaDir& file) = 0;
};

class TGame;

// A game image's folders, for the root of a multigame image.
std::unique_ptr<TBuildSource> MakeImageGameSource(TXBOX_FILESYSTEM& builder, const TGame& game);

// The console source; defined with the FTP client. `consolePath` is the folder as the console's
// FTP server names it. The source owns its connection for the build and closes it when destroyed.
// The builder first calls Gather for every folder of the tree (before the image file exists), then
// CopyFile for each file in table order; CopyFile sets the builder's CurrentName and
// CurrentFileSize, appends the received bytes with Output().Append and the zero fill with
// Output().AppendZeros, and must append exactly the listed size (the builder checks).
std::unique_ptr<TBuildSource> MakeConsoleBuildSource(TXBOX_FILESYSTEM& builder,
                                                     const std::string& consolePath);

}  // namespace XDFSMakerUnit
