#pragma once
// The two ways one queued job goes to the console: file by file over plain FTP, or as one bulk
// ("boost") stream when the console's server offers it. The batch upload window runs them job after
// job and shows what they report through the display.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/XdvdfsLayout.h"
#include "transfer/BoostList.h"
#include "platform/FtpClient.h"
#include "transfer/UploadProgress.h"

namespace upload {

// What the uploads read of a queued job, and how they set its status.
struct TUploadJob {
  std::string Path;    // local folder or image file
  std::string BoxDir;  // console folder, normally ending in "/"
  uint8_t Kind = 0;    // 0 folder, 1 image
  std::vector<TDirEntry> Entries;
  int64_t TotalSize = 0;
  int32_t FileCount = 0;
  std::function<void(const std::string&)> SetStatus;
};

// The console answers "SITE BOOST SUPPORTED" with 226. Logs in first when not connected (no
// time-out) and always leaves the client disconnected.
bool BoostSupported(TFtpClient& client);

// Bytes of the bulk stream and of image files go in pieces of this size.
inline constexpr std::size_t kUploadPiece = 131072;

class TUploadEngine {
 public:
  TUploadEngine(TFtpClient& client, TUploadProgress& progress, int timeoutSeconds);

  // Bulk upload of a folder job to `BoxDir` + the folder's name, and of an image job to `BoxDir`.
  // The data connection is closed and the client disconnected at the end of every job.
  void BoostUploadFolder(TUploadJob& job);
  void BoostUploadImage(TUploadJob& job);

  // Before a folder job becomes "Active", in both modes: its console folder must be current.
  void CheckFolderTarget(const TUploadJob& job);
  // File-by-file upload on the run's connection.
  void UploadFolderJob(TUploadJob& job);
  void UploadImageJob(TUploadJob& job);

  // The local file of every file record of a folder job, in list order of the records (empty for
  // folders). Throws when one of them is 4 GiB or more: the exchanges carry 32-bit sizes.
  static std::vector<std::string> LocalFilesOf(const TUploadJob& job);

 private:
  void JobConnection(const TUploadJob& job);
  int SendBoostList(const std::vector<TBoostFile>& list);
  // Logs in, sends the list and streams every file record's bytes: `startFile`(record index) before a
  // file's first byte, then `read`(record index, buffer, wanted, bytes of the file so far).
  void BoostStream(TUploadJob& job, const std::vector<TBoostFile>& list,
                   const std::function<void(std::size_t)>& startFile,
                   const std::function<std::size_t(std::size_t, char*, std::size_t, uint64_t)>& read);
  void InstallWorkHandler();
  void AbortPoint(TUploadJob& job);
  void UploadFolderTree(TUploadJob& job, int32_t id, std::string dir);
  void UploadImageTree(TUploadJob& job, int32_t id, std::string folder);
  void UploadImageFile(TUploadJob& job, const std::string& remote, uint64_t sector, uint64_t size);
  bool RemoteNameExists(std::string path);
  void MakeFolderWhenMissing(const std::string& name, const std::string& path);
  std::string LevelFolder(const std::string& dir) const;

  TFtpClient& FClient;
  TUploadProgress& FProgress;
  int FTimeoutSeconds;
  std::string FParent;  // local parent of the folder job in hand
  std::string FBoxDir;
};

}  // namespace upload
