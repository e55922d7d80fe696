#pragma once
// The queue of image-creation jobs: each job names a source folder (local, or on the console), a
// target folder and the image to build there. The list checks and measures every new job, keeps
// totals, reports through plain procedures and is saved and loaded as a ".cjf" job file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ListIndex.h"
#include "platform/Volume.h"

using TcISOStatusProc = std::function<void(const std::string& Source, const std::string& Status)>;

class TcISO {
 public:
  uint64_t TotalSize = 0;  // bytes of all files below the source
  std::string Status;
  std::string ImageName;     // always ends in ".iso"
  std::string TargetFolder;  // always ends in "/"
  std::string Source;        // a local folder, or a console folder as the FTP server names it
  uint64_t FileCount = 0;
  bool Abort = false;
  bool FromFtp = false;
  TcISOStatusProc OnStatus;

  void SetImageName(const std::string& v) { ImageName = v; }
  void SetSource(const std::string& v) { Source = v; }
  void SetTarget(const std::string& v) { TargetFolder = v; }
  void SetTotalSize(uint64_t v) { TotalSize = v; }
  void SetFileCount(uint64_t v) { FileCount = v; }
  void SetAbort(bool v) { Abort = v; }
  void SetFromFtp(bool v) { FromFtp = v; }
  // Stores the text, then reports (Source, Status) when OnStatus is set.
  void SetStatus(const std::string& text);
};

// The name with its extension (the text from its last full stop on) replaced by ".iso", or ".iso"
// added when it has none.
std::string WithIsoExtension(const std::string& name);

// Measures a console folder for a job (TotalSize, FileCount) over a connection of its own made
// from the FTP settings; defined with the FTP client. Raises the client's error unchanged.
void MeasureConsoleFolder(TcISO& job);

class TcISOHolder {
 public:
  uint64_t TotalFiles = 0;
  long double TotalKB = 0;  // sum over the jobs of TotalSize div 1024
  std::function<void(uint64_t Files)> OnFilesChanged;
  std::function<void(long double KB)> OnSizeChanged;
  std::function<void(TcISO* Job)> OnJobAdded;
  std::function<void(const std::string& Source)> OnJobRemoved;

  // Free space and file systems come from `volumes` (the system's when null).
  explicit TcISOHolder(IVolumeFacts* volumes = nullptr);
  ~TcISOHolder();
  TcISOHolder(const TcISOHolder&) = delete;
  TcISOHolder& operator=(const TcISOHolder&) = delete;

  // Checks, measures and appends a job; raises EZevroError (list unchanged) when it is refused.
  void AddJob(const std::string& source, const std::string& targetFolder, const std::string& imageName,
              bool fromFtp);
  void EditJob(TcISO* job, const std::string& newTarget, const std::string& newImageName);
  void Delete(size_t index);
  void RemoveBySource(const std::string& source);
  TcISO* FindBySource(const std::string& source) const;
  TcISO* GetJob(size_t index) const { return ListItem(Jobs, index).get(); }
  // The volume facts its checks ask (those a run of the list asks too).
  IVolumeFacts& VolumeFacts() const { return *Volumes; }
  size_t Count() const { return Jobs.size(); }
  bool ImageNameInUse(const std::string& name, const TcISO* except) const;
  bool SourceInUse(const std::string& source, const TcISO* except) const;
  void SetTotalFiles(uint64_t files);
  void SetTotalKB(long double kb);
  void SaveToFile(const std::string& fileName) const;
  void LoadFromFile(const std::string& fileName);

 private:
  // Queued KB of the other jobs on the volume of `target`, plus `ownKB`, against its free space.
  void CheckFreeSpace(const std::string& target, uint64_t ownKB, const TcISO* except) const;

  std::vector<std::unique_ptr<TcISO>> Jobs;
  IVolumeFacts* Volumes;
};
