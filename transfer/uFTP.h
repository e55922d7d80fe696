#pragma once
// The queue of transfers to the console: one job per local folder or disc image with the flat list of
// directory-entry records it will send, the queue's totals, the procedures the main window installs,
// and the ".fjf" job file.

#include "core/XdvdfsLayout.h"
#include "platform/ListIndex.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFTPFileList;

using TFTPJobStatusProc =
    std::function<void(const std::string& path, const std::string& boxDir, const std::string& status)>;
using TFTPJobAddedProc = std::function<void(TFTPFileList* job)>;
using TFTPJobRemovedProc = std::function<void(const std::string& path)>;

// One job: a folder (Kind 0) or an image file (Kind 1) going into the console folder BoxDir.
class TFTPFileList {
 public:
  int64_t TotalSize = 0;  // sum of the files' FileSize, each widened without sign
  int32_t FolderCount = 0;
  int32_t FileCount = 0;
  std::string Path;
  std::string BoxDir;
  std::string Status;
  uint8_t Kind = 0;  // 0 folder, 1 image
  std::string Title;
  bool Valid = false;
  TFTPJobStatusProc OnStatus;

  void SetKind(uint8_t kind) { Kind = kind; }
  // Checks the source, stores it and builds the records; throws EZevroError on a bad source.
  void SetPath(const std::string& path);
  void SetBoxDir(const std::string& boxDir) { BoxDir = boxDir; }
  void SetStatus(const std::string& status);
  int Count() const { return static_cast<int>(FEntries.size()); }
  const TDirEntry& GetEntry(int index) const { return ListItem(FEntries, index); }
  const std::vector<TDirEntry>& Entries() const { return FEntries; }
  void AddEntry(TDirEntry entry);
  void SetTitle(const std::string& title) { Title = title; }
  void SetValid(bool valid) { Valid = valid; }
  void SetTotalSize(int64_t size) { TotalSize = size; }
  void SetFileCount(int32_t count) { FileCount = count; }
  void SetFolderCount(int32_t count) { FolderCount = count; }

  // The builders behind SetPath.
  void ScanFolder(const std::string& dir, int64_t& counter, int depth = 0);
  bool ReadImage(const std::string& image);

 private:
  std::vector<TDirEntry> FEntries;
  TEntryNames FNames;  // the names of a folder job's records
};

// The queue, in the order jobs were added; it owns them.
class TFTPFileListHolder {
 public:
  double TotalKB = 0;  // sum of TotalSize / 1024 (exact in binary)
  int32_t FileCount = 0;
  int32_t FolderCount = 0;
  TFTPJobAddedProc OnJobAdded;
  TFTPJobRemovedProc OnJobRemoved;

  int Count() const { return static_cast<int>(FJobs.size()); }
  TFTPFileList* GetJob(int index) const { return ListItem(FJobs, index).get(); }

  // A job whose kind follows Path's extension (".iso" = image), queued; throws when refused.
  void AddJob(const std::string& path, const std::string& boxDir);
  // The same, always an image job.
  void AddImageJob(const std::string& path, const std::string& boxDir);
  // The same, always a folder job (a folder named like an image too).
  void AddFolderJob(const std::string& path, const std::string& boxDir);
  // Queues a made job (the queue takes it) or throws the duplicate error (the job is freed).
  void Add(std::unique_ptr<TFTPFileList> job);
  void Delete(int index);
  void Remove(TFTPFileList* job);
  void RemoveByPath(const std::string& path);
  TFTPFileList* FindByPath(const std::string& path) const;

  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

 private:
  void MakeJob(uint8_t kind, const std::string& path, const std::string& boxDir);
  std::vector<std::unique_ptr<TFTPFileList>> FJobs;
};
