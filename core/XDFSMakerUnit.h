#pragma once
// The disc-image builder: writes one image in the console's disc file system from a local folder,
// a folder on the console, or a local root folder plus a list of games (game folders and game
// images) for a multigame disc.
//
// The whole tree is gathered and checked before the output file is created (names, sizes, table
// sizes), so a tree that cannot be stored is refused up front, and the tables always describe
// exactly the data that follows them: a file that changes size while the build runs stops it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BuildSource.h"
#include "core/XdvdfsLayout.h"
#include "platform/ListIndex.h"
#include "platform/Work.h"

class TxISO;
class TImageOutput;

namespace XDFSMakerUnit {

// One game of a multigame image: a game folder, or a game image read through TxISO.
class TGame {
 public:
  std::string EntryFile;         // the menu entry file, or empty
  std::string Path;              // the game folder or the game image
  uint64_t Size = 0;             // the game's bytes plus the entry and picture files that exist
  std::string PictureFile;       // the menu picture, or empty
  std::unique_ptr<TxISO> Image;  // an image game's reader

  TGame();
  ~TGame();
  // Raises "\"path\" does not exists!" when Path is neither a folder nor a file.
  void SetPath(const std::string& path);
  void SetEntryFile(const std::string& fileName);
  void SetPictureFile(const std::string& fileName);
};

class TGameList {
 public:
  uint64_t Size = 0;  // sum of the games' sizes

  void Add(std::unique_ptr<TGame> game);
  // The last game whose path equals `path` with a-z folded (and trailing separators ignored).
  TGame* FindByPath(const std::string& path) const;
  TGame* GetGame(size_t index) const { return ListItem(Items, index).get(); }
  size_t Count() const { return Items.size(); }

 private:
  std::vector<std::unique_ptr<TGame>> Items;
};

// The name of a game's folder at the image's root: the folder's last path component, or the image
// title without the characters that SafeFileName drops. An image whose title gives no name an image
// can store (empty, or outside cp1252) falls back to the image file's name without its extension,
// then to "Game" + its position (from 1).
std::string GameFolderName(const TGame& game, size_t position);
// The same name as the image stores it (cp1252 bytes): the one name of a game's folder, shared with
// the menu writers, whose index must name the folder byte for byte. Raises as ImageNameFromLocal.
std::string GameFolderImageName(const TGame& game, size_t position);

// Reports after every piece of file data written: FileName, TotalSize, FileSize, FileDone (the
// file's position after the piece) and TotalDone (BytesWritten); asks the display for the user's
// Abort at the poll points of each source.
class TXBOX_FILESYSTEM {
 public:
  uint64_t TotalSize = 0;        // bytes expected in all; only passed to the progress procedure
  uint64_t BytesWritten = 0;     // bytes of file data (and counted zero fill) written so far
  uint64_t CurrentFileSize = 0;  // console source: size of the file being fetched
  std::string RootFolder;
  std::string ImageFile;
  TGameList Games;
  uint64_t ExtraSize = 0;   // total bytes below RootFolder
  std::string CurrentName;  // console source: path of the file being fetched
  // The creation time stored in the descriptor, as a file time (100 ns since 1601, UTC). Unset:
  // the current time. Tests fix it for byte-exact images.
  std::function<uint64_t()> FileTimeNow;
  // How large a tree may be: the reader's limits, so that every image built reads back whole.
  xdvdfs::TTreeLimits Limits;
  // The entries of the source the last build left out (a link to a folder, a link that leads
  // nowhere, a pipe, socket or device), each as ""<path>" (<why>)", in path order. A finished build
  // that left some out says so in its outcome's message.
  std::vector<std::string> LeftOut;
  // On: the data of large local files and game-image files is copied by the kernel (copy_file_range,
  // where the two files allow it) instead of passing through the image's buffer, which on a quiet
  // machine builds in about two thirds of the time (the benchmark times both).
  bool KernelCopy = true;

  TXBOX_FILESYSTEM();
  ~TXBOX_FILESYSTEM();
  TXBOX_FILESYSTEM(const TXBOX_FILESYSTEM&) = delete;
  TXBOX_FILESYSTEM& operator=(const TXBOX_FILESYSTEM&) = delete;

  void SetImageFile(const std::string& value) { ImageFile = value; }
  void SetTotalSize(uint64_t value) { TotalSize = value; }
  // Measures the local root folder: ExtraSize, TotalSize; BytesWritten := 0.
  void SetSource(const std::string& rootFolder);
  // Adds a game folder or game image; raises (and adds nothing) when the path does not exist.
  void AddGame(const std::string& gamePath, const std::string& entryFile, const std::string& pictureFile);
  // Writes the whole image, reporting to `display`. Finished when the whole tree was written;
  // Aborted when the user's abort stopped it (a clean stop still closes the image with sectors 16
  // and 17 and the tail; one inside a console or game-image copy does not); Failed with the message
  // when a local Source is empty or no folder (no file is created), or on any error (an unreadable
  // source, a tree that cannot be stored, a file that changed; the image stays as far as written).
  work::TWorkOutcome CreateImage(const std::string& imageFile, const std::string& source, bool fromFtp,
                                 work::IWorkDisplay& display = work::NullDisplay());

  // ---- for the sources -------------------------------------------------------------------------
  TImageOutput& Output() { return *Out; }
  work::IWorkDisplay& Display() { return *FDisplay; }
  // The user confirmed Abort (asked at the sources' poll points).
  bool AbortRequested() { return FDisplay->AbortRequested(); }
  // Reports a piece written, with TotalSize and the current BytesWritten, and lets the display pump.
  void Progress(const std::string& fileName, uint64_t fileSize, uint64_t filePos);
  // A scratch buffer of 64 KiB for the copies, allocated once per builder.
  std::vector<uint8_t>& CopyBuffer() { return Buffer; }
  // With KernelCopy, files of this size or more have their data copied by the kernel; smaller ones
  // gather in the image's buffer, where many of them make one write.
  static constexpr uint64_t kKernelCopyFrom = 256 * 1024;
  // Notes an entry of a source that the image will not hold.
  void LeaveOut(const std::string& path, const std::string& why);
  // The game-folder and image-root additions: the game's entry file, then its picture, each when
  // EntryFile is set and the file exists, each in place of a file of the same name (case aside) in
  // `out`. `folderProgress` prefixes their progress names.
  void AddGameFiles(const TGame& game, const std::string& folderProgress, std::vector<TEntradaDir>& out);
  // A file copied from a local path by the local rules (64 KiB pieces, zero fill counted, clean
  // abort before each piece).
  bool CopyLocalFile(const TEntradaDir& file);

 private:
  // Gathers `folder` (at `depth`, the root being 0) and everything below it, refusing what the
  // image cannot hold or the reader would not give back.
  std::unique_ptr<TFolderPlan> Scan(TEntradaDir& folder, bool isRoot, int depth);
  void RefuseNamesThatReadBackAsOne(const std::vector<TEntradaDir>& entries) const;
  void RefuseOutputAmongTheFiles(const std::string& imageFile, const TFolderPlan& plan) const;
  bool WriteFolder(TFolderPlan& plan, uint64_t& nextSector);
  // The build itself: false when a clean abort poll stopped it; throws on errors.
  bool WriteImage(const std::string& imageFile, const std::string& source, bool fromFtp);
  void AddGameFolders(std::vector<TEntradaDir>& out);
  void RefuseOutputInsideSources(const std::string& imageFile, const std::string& source) const;
  uint64_t Now() const;

  work::IWorkDisplay* FDisplay = &work::NullDisplay();
  size_t FScanEntries = 0;   // entries gathered so far in this build
  uint64_t FScanTables = 0;  // table bytes of the folders gathered so far
  std::unique_ptr<TImageOutput> Out;
  std::vector<uint8_t> Buffer;
  std::vector<std::unique_ptr<TBuildSource>> GameSources;
  TBuildSource* Local = nullptr;
};

// Bytes of the name as it is stored in an image: the UTF-8 name encoded to cp1252. Throws
// EZevroError naming `where` when it cannot be encoded, is empty or is longer than 255 bytes.
std::string ImageNameFromLocal(const std::string& name, const std::string& where);

}  // namespace XDFSMakerUnit

using XDFSMakerUnit::TGameList;
using XDFSMakerUnit::TXBOX_FILESYSTEM;
