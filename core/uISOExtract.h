#pragma once
// One disc image (or one disc in a drive) opened for reading, which is also one job of an extraction
// list; and the extraction list itself.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/XdvdfsLayout.h"
#include "platform/ListIndex.h"
#include "platform/Work.h"

class TCDROM;         // drive/CDROM.h
struct IVolumeFacts;  // platform/Volume.h

using TxISOStatusProc = std::function<void(const std::string& ImageFile, const std::string& Status)>;

class TxISO {
 public:
  uint8_t TargetId = 0;
  uint8_t HostAdapter = 0;
  uint8_t Lun = 0;
  std::string ImageFile;
  std::string TargetFolder;
  int32_t FileCount = 0;
  int32_t FolderCount = 0;
  int64_t TotalSize = 0;
  bool Valid = false;
  std::string Title;
  int64_t TotalDone = 0;
  int64_t FileDone = 0;
  std::string Status;
  std::string IdentifyMessage;
  std::string IdentifyResult;
  bool AutoPatch = false;
  uint8_t SourceKind = 0;  // 1 = image file, 0 = disc in a drive
  std::vector<TDirEntry> Entries;
  TEntryNames EntryNames;  // where the walk keeps the names of Entries
  std::array<uint8_t, xdvdfs::kSectorSize> Descriptor{};
  TxISOStatusProc OnStatus;
  int64_t DiscDescriptorSector = 0;
  // Disc files of the run that could not be read (each was reported and not kept); the caller
  // clears it with TotalDone, and a run with failures does not end as "Finished".
  int32_t ReadFailures = 0;
  // The drive a disc was opened from, as the browser shows it ("" when not given).
  std::string DriveName;

  // Opens an image file: descriptor check, tree walk, title. An image without a descriptor leaves
  // Valid false (no error); a file that cannot be opened raises the file-open error. Either way no
  // entry or title of an earlier image is left behind.
  void Open(const std::string& ImageFile);
  // Opens the disc in the drive at the given address; true when a descriptor was found and the tree read.
  // DriveName names the drive in messages (the address does when it is empty).
  bool OpenDisc(uint8_t HostAdapter, uint8_t TargetId, uint8_t Lun, TCDROM* Drive,
                const std::string& DriveName = std::string());
  // The source as messages name it: the image file in quotes, or the disc and the drive it lies in.
  std::string SourceText() const;

  void SetStatus(const std::string& Text);
  void SetTarget(const std::string& Value) { TargetFolder = Value; }
  void SetAutoPatch(bool Value) { AutoPatch = Value; }
  void SetTotalDone(int64_t Value) { TotalDone = Value; }
  void SetFileDone(int64_t Value) { FileDone = Value; }
  void SetTitle(const std::string& Value) { Title = Value; }
  void SetValid(bool Value) { Valid = Value; }
  void SetFileCount(int32_t Value) { FileCount = Value; }
  void SetFolderCount(int32_t Value) { FolderCount = Value; }
  void SetTotalSize(int64_t Value) { TotalSize = Value; }
  void SetIdentifyMessage(const std::string& Value) { IdentifyMessage = Value; }
  void SetIdentifyResult(const std::string& Value) { IdentifyResult = Value; }

  static int64_t SectorsFor(int64_t Bytes) { return xdvdfs::SectorsFor(Bytes); }

  // The extraction routines report every block written to Display (FileName = the target file,
  // TotalSize, FileSize, TotalDone, FileDone, Block), let it pump, and ask it for the user's Abort at
  // every folder start, file start and block. The caller sets TotalDone to 0 before a run.

  // Extracts every entry below folder FolderId (0 = the whole image) into TargetFolder, which must
  // exist. Drive is needed for a disc source only. An abort seen at a folder or file start ends the
  // run with the silent abort.
  void ExtractFolder(int32_t FolderId, const std::string& TargetFolder, TCDROM* Drive = nullptr,
                     work::IWorkDisplay& Display = work::NullDisplay());
  // Extracts the entries at these places of Entries (a folder with everything below it, a file)
  // each into TargetFolder, which must exist, in the order given; an abort seen before an entry
  // begins ends the run with the silent abort. Names are vetted as ExtractFolder vets them.
  void ExtractEntries(std::span<const uint32_t> Items, const std::string& TargetFolder, TCDROM* Drive,
                      work::IWorkDisplay& Display);
  // ExtractFolder as one outcome: Aborted also when the abort was seen in the last file (the run then
  // returns normally); Failed with the error's message. Disc files that could not be read are
  // counted in ReadFailures, each reported when it failed.
  work::TWorkOutcome RunExtraction(int32_t FolderId, const std::string& TargetFolder, TCDROM* Drive,
                                   work::IWorkDisplay& Display);
  // Copies the Size bytes at image sector Sector into TargetFile. An abort inside the copy removes
  // the incomplete TargetFile; a cut image raises an error naming the image and removes it too.
  void ExtractFile(const std::string& TargetFile, int64_t Sector, int64_t Size,
                   work::IWorkDisplay& Display = work::NullDisplay());
  // Overwrites OldSize bytes at sector Sector of the image with NewFile, which must have that size.
  bool ReplaceFile(const std::string& NewFile, int64_t Sector, int64_t OldSize);
  // The disc counterpart of ExtractFile.
  void ExtractDiscFile(const std::string& TargetFile, int64_t Sector, int64_t Size, TCDROM* Drive,
                       work::IWorkDisplay& Display = work::NullDisplay());

  // ---- shared by the image and the disc source ----

  // Reads the readable bytes of one table (fewer than Size when the source ends inside it).
  using TTableReader = std::function<std::vector<uint8_t>(uint32_t Sector, uint32_t Size)>;
  // Forgets the last source: no entries, counts 0, no title, Valid false.
  void ResetContents();
  // Walks the tree from the root table into Entries with depth-first folder ids, counting files,
  // folders and bytes, within Limits. Guards against hostile layouts: a table is read at most once
  // in a walk (a second folder pointing at it, an ancestor among them, is not entered), a folder
  // deeper than the limit is not entered, a table is read up to its own limit; the walk stops when
  // the entries or the tables of the tree pass their limits (an unreadable table counts its stated
  // size), when what it listed (the tables read and the files' data) comes to more than the
  // SourceBytes the source holds (0: not known), or after too many tables could not be read. Each such
  // folder goes into UnreadFolders.
  void WalkTree(const TTableReader& ReadTable, uint32_t RootSector, uint32_t RootSize,
                uint64_t SourceBytes = 0);
  // The first root entry named "default.xbe" (letters a-z folded), or null.
  const TDirEntry* TitleEntry() const;
  // The title of an executable from its first bytes (bytes not given count as zero).
  static std::string TitleFromXbeBytes(std::span<const uint8_t> Bytes);

  // A folder the last walk did not read whole, and why. A folder that was not entered keeps its id
  // and lists nothing; when the walk stopped, the folder it stopped in and every folder above it
  // are listed, each with the stop's path and reason.
  struct TUnreadFolder {
    int32_t FolderId = 0;  // 0: the root
    std::string Path;      // below the image's root, "/"-separated, as a local name; "" for the root
    std::string Reason;
  };
  std::vector<TUnreadFolder> UnreadFolders;
  xdvdfs::TTreeLimits Limits;
  // ""<image>" could not be read whole: the folder "<path>" was not read whole (<reason>)".
  std::string UnreadText(const TUnreadFolder& Folder) const;
  // Raises UnreadText of the first folder not read whole, when there is one: for the users of an
  // image that cannot take part of it (uploads, multigame games).
  void RefuseUnread() const;
};

// The local file name for an entry: the stored bytes as they stand when they are valid UTF-8, else
// read as cp1252. Raises an error naming the entry and its source (as TxISO::SourceText gives it)
// when the name cannot be one path component (empty, ".", "..", a "/" or a NUL byte).
std::string EntryLocalName(const TDirEntry& Entry, const std::string& SourceText);

// The name of the folder a job's image is extracted into beside others: its title without the
// characters SafeFileName drops, or, when that is no folder name, the image file's name without its
// extension.
std::string TitleFolderName(const TxISO& Job);

// The list of extraction jobs; owns its jobs.
class TxISOHolder {
 public:
  using TJobAddedProc = std::function<void(TxISO* Job)>;
  using TJobRemovedProc = std::function<void(const std::string& ImageFile)>;

  // Volume facts for the free-space check; null means the system's.
  explicit TxISOHolder(IVolumeFacts* Volumes = nullptr);
  ~TxISOHolder();
  TxISOHolder(const TxISOHolder&) = delete;
  TxISOHolder& operator=(const TxISOHolder&) = delete;

  double TotalKB() const { return static_cast<double>(FTotalKB); }
  void SetTotalKB(double Value) { FTotalKB = static_cast<int64_t>(Value); }
  TJobAddedProc OnJobAdded;
  TJobRemovedProc OnJobRemoved;

  // The volume facts its free-space check asks (those a run of the list asks too).
  IVolumeFacts& VolumeFacts() const { return *FVolumes; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TxISO* GetJob(int Index) const { return ListItem(FItems, Index).get(); }

  // Accepts an opened job whose TargetFolder is set, or refuses it with an error (the job is then
  // freed): not enough free space on the target's volume, or its image or target already queued.
  void AddJob(std::unique_ptr<TxISO> Job);
  // Makes, opens and adds a job; an image that is not valid is refused.
  void AddImage(const std::string& ImageFile, const std::string& TargetFolder);
  void Delete(int Index);
  void RemoveByImage(const std::string& ImageFile);
  TxISO* FindByImage(const std::string& ImageFile) const;
  // The checks after a queued job's target was changed in place: room on the new target's volume
  // for every job that goes there, the edited one included (unless the settings remove images after
  // extraction), and a target no other job has (ignoring case).
  void CheckEditedTarget(const TxISO& Job) const;
  // Appends the jobs of an extraction job file; stops at the first job that fails, keeping those before.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  // Adds a job for every valid image below Folder, into a folder named after its title beside it.
  // Links to folders are not followed.
  void ScanFolder(const std::string& Folder);

 private:
  // Refuses when the queued jobs on Target's volume and ExtraKB more do not fit there.
  void CheckFreeSpace(const std::string& Target, int64_t ExtraKB) const;
  // NameQueued: the message shows the queued job's value, else the one passed.
  void CheckDuplicates(const std::string& ImageFile, const std::string& TargetFolder, bool NameQueued) const;
  void Append(std::unique_ptr<TxISO> Job);

  std::vector<std::unique_ptr<TxISO>> FItems;
  int64_t FTotalKB = 0;  // KiB; shown as a floating value
  IVolumeFacts* FVolumes;
};
