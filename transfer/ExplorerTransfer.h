#pragma once
// The FTP explorer's copy of one file or one folder tree between the PC and the console's current
// folder, on a client that is already connected and positioned there. It counts first, then copies,
// asks before anything already there is written over, and shows the current file and the totals
// through the display. Names from the console's listings become local names only as one safe
// component; a download takes its name only once the whole file has arrived.
#include <cstdint>
#include <string>

#include "platform/FtpClient.h"
#include "platform/Work.h"
#include "transfer/OverwriteQuestion.h"

namespace explorer {

enum class TDirection : uint8_t { Download = 0, Upload = 1 };

// How many folders deep a transfer, a count or a delete goes before it gives up: a console listing
// can name a folder that leads back into itself.
inline constexpr int kMaxFolderDepth = 64;

// The message for a folder walk that went too deep, naming where it stopped.
std::string TooDeepMessage(const std::string& path);

// "." and "..", also with blanks around them: never a folder to go into, count or remove.
bool IsDotName(const std::string& name);

class TExplorerTransfer {
 public:
  TExplorerTransfer(TFtpClient& client, work::IWorkDisplay& display, IOverwriteQuestion& question);
  // Takes back the work handler when it is still in the client.
  ~TExplorerTransfer();
  TExplorerTransfer(const TExplorerTransfer&) = delete;
  TExplorerTransfer& operator=(const TExplorerTransfer&) = delete;

  // Download: SourceName is the name of a console file or folder in the client's current folder,
  // TargetDir the local folder that receives it. Upload: SourceName is the full local path of a file
  // or folder, TargetDir the console folder that receives a single file.
  void Setup(TDirection direction, std::string sourceName, std::string targetDir, bool isFolder);

  // The totals of the whole transfer, shown in lTotalFilesShow and lftpTotSizeShow.
  void CountTotals();
  // Puts the progress handler into the client (only now, so the counting listings move no bar),
  // copies, and takes the handler back in every outcome.
  void Transfer();

  void CountDownload(const std::string& name);
  void Download(const std::string& name, const std::string& localFolder, bool isFolder);
  void Upload(const std::string& source, const std::string& consoleFolder, bool isFolder);
  // Kilobytes and files below the console folder Name of the current folder.
  void CountRemoteFolder(const std::string& name, double& kb, int32_t& count);
  // The client's work event: B bytes of the running data transfer.
  void IdFTP1Work(uint64_t bytes);

  TDirection FDirection = TDirection::Download;
  std::string FSourceName;
  std::string FTargetDir;
  bool FIsFolder = false;
  double FTotalKB = 0;
  double FDoneKB = 0;
  double FFileSize = 0;
  int32_t FFilesDone = 0;
  int32_t FTotalFiles = 0;
  double FDoneKBNow = 0;
  bool FYesToAll = false;

 private:
  void DownloadFolder(const std::string& name, const std::string& localFolder, int depth);
  void DownloadFile(const std::string& name, const std::string& localFolder);
  void UploadFolder(const std::string& source, int depth);
  void UploadFile(const std::string& source, const std::string& consoleFolder);
  void CountFolder(const std::string& name, double& kb, int32_t& count, bool checkFiles, int depth);
  // The three-button question for one file; true when it is to be written (Yes to all holds from
  // then on).
  bool AskFileOverwrite(const std::string& path);
  // One file retrieved or stored, an error leaving it naming the console path.
  void Retrieve(const std::string& consoleDir, const std::string& name, const std::string& local,
                bool canOverwrite);
  void Store(const std::string& local, const std::string& remote, const std::string& shown);
  // A file has been copied or skipped: the done counters and "Files left".
  void FileDone();
  void ShowFile(const std::string& shownName);
  bool ListedHas(const std::string& name) const;
  // PWD with a final "/"; Fallback when the reply names no folder.
  std::string CurrentDir(const std::string& fallback);
  void ChangeDir(const std::string& name, const std::string& shown);
  void Hook();
  void Unhook();

  TFtpClient& FClient;
  work::IWorkDisplay& FDisplay;
  IOverwriteQuestion& FQuestion;
  work::TPaceKeeper FPace;
  bool FHooked = false;
  // The console folder the transfer is in (with a final "/"), for the labels and the messages.
  std::string FConsoleDir;
};

}  // namespace explorer
