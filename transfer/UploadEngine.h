#pragma once
// The two ways one queued job goes to the console: file by file over plain FTP, or as one bulk
// ("boost") stream when the console's server offers it. The batch upload window runs them job after
// job and shows what they report through the display.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/XdvdfsLayout.h"
#include "platform/FtpClient.h"
#include "platform/Work.h"
#include "transfer/BoostList.h"
#include "transfer/UploadProgress.h"
#include "transfer/uFTP.h"

namespace upload {

// The console answers "SITE BOOST SUPPORTED" with 226; any other reply means no bulk upload, and only
// a failed connection, login or exchange throws. Logs in first when not connected (no time-out) and
// always leaves the client disconnected.
bool BoostSupported(TFtpClient& client);

// Bytes of the bulk stream and of image files go in pieces of this size.
inline constexpr std::size_t kUploadPiece = 131072;

class TUploadEngine {
 public:
  TUploadEngine(TFtpClient& client, TUploadProgress& progress, int timeoutSeconds);
  // Takes back the work handler it gave the client, which outlives it.
  ~TUploadEngine();
  TUploadEngine(const TUploadEngine&) = delete;
  TUploadEngine& operator=(const TUploadEngine&) = delete;

  // Bulk upload of a folder job to `BoxDir` + the folder's name, and of an image job to `BoxDir`.
  // The data connection is closed and the client disconnected at the end of every job.
  void BoostUploadFolder(TFTPFileList& job);
  void BoostUploadImage(TFTPFileList& job);

  // Before a folder job becomes "Active", in both modes: its console folder must be current. Logs in
  // again when a bulk job before it left the client disconnected.
  void CheckFolderTarget(const TFTPFileList& job);
  // File-by-file upload on the run's connection.
  void UploadFolderJob(TFTPFileList& job);
  void UploadImageJob(TFTPFileList& job);

  // One job as the run sends it: its labels, the folder target check (folder jobs, both modes), the
  // status "Active", the upload in the run's mode, and "Finished". Aborted when an abort point ended
  // it (the job is then "Aborted"); Failed with the error's message, the job's status then being the
  // run's to set.
  work::TWorkOutcome RunJob(TFTPFileList& job, bool boost);

  // Throws naming the first local file of a folder job that is 4 GiB or more (it may have grown since
  // it was queued): the exchanges carry 32-bit sizes.
  static void CheckLocalFileSizes(const TFTPFileList& job);

 private:
  void JobConnection(const TFTPFileList& job);
  int SendBoostList(const std::vector<TBoostFile>& list);
  // Logs in, sends the list and streams every file record's bytes: `startFile`(record index) before a
  // file's first byte, then `read`(record index, buffer, wanted, bytes of the file so far).
  void BoostStream(TFTPFileList& job, const std::vector<TBoostFile>& list,
                   const std::function<void(std::size_t)>& startFile,
                   const std::function<std::size_t(std::size_t, char*, std::size_t, uint64_t)>& read);
  void InstallWorkHandler();
  void AbortPoint(TFTPFileList& job);
  // The records below folder `id`, found through `children` (an index of the job's records by their
  // folder, built once per job) instead of a scan of the whole list per folder.
  void UploadFolderTree(TFTPFileList& job, const xdvdfs::TChildIndex& children, int32_t id, std::string dir);
  void UploadImageTree(TFTPFileList& job, const xdvdfs::TChildIndex& children, int32_t id,
                       std::string folder);
  void UploadImageFile(TFTPFileList& job, const std::string& remote, uint64_t sector, uint64_t size);
  bool RemoteNameExists(std::string path);
  // `shown` is the console path an error names.
  void MakeFolderWhenMissing(const std::string& name, const std::string& path, const std::string& shown);
  void ChangeDir(const std::string& path, const std::string& shown = "");
  std::string LevelFolder(const std::string& dir) const;

  TFtpClient& FClient;
  TUploadProgress& FProgress;
  int FTimeoutSeconds;
  bool FWorkHandlerInstalled = false;
  std::string FParent;  // local parent of the folder job in hand
  std::string FBoxDir;
};

}  // namespace upload
