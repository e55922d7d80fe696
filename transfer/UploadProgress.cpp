#include "transfer/UploadProgress.h"

#include <algorithm>

#include "platform/NumberText.h"

namespace upload {

void TUploadProgress::StartRun(double totalKB, int32_t fileCount) {
  FTotalKB = totalKB;
  FDoneKB = 0;
  FDoneKBNow = 0;
  FJobDoneBytes = 0;
  FFilesLeft = fileCount;
}

void TUploadProgress::StartJob(const std::string& path, int64_t totalSize, int32_t fileCount) {
  FJobDoneBytes = 0;
  FJobTotalSize = totalSize;
  FJobFilesLeft = fileCount;
  FDisplay.SetLabel("lCurrentFTPShow", path);
  FDisplay.SetLabel("lTotalGameFilesShow", std::to_string(fileCount));
  FDisplay.SetLabel("lTotalGameSizeShow", MbText(double(totalSize)));
  FDisplay.SetLabel("lGameFilesLeftShow", std::to_string(fileCount));
}

void TUploadProgress::StartFile(const std::string& currentFile, const std::string& transferringTo,
                                uint64_t fileSize) {
  FFileSize = fileSize;
  FDisplay.SetLabel("lCurrentFileShow", currentFile);
  FDisplay.SetLabel("lTransferringtoShow", transferringTo);
  FDisplay.SetLabel("lTotalFileSizeShow", KbText(double(fileSize)));
}

void TUploadProgress::Piece(uint64_t done, bool force) {
  FFileDoneBytes = double(done);
  FDoneKBNow = FDoneKB + double(done) / 1024.0;
  // a file's last piece always sets the values, so they do not stay behind when it is done; only the
  // pace repaints, however many small files end within one interval
  const bool due = FPace.Due(force);
  if (!due && done != FFileSize) return;
  const double jobDone = double(FJobDoneBytes) + double(done);
  FDisplay.SetLabel("lTransferedShow", KbText(double(done)));
  FDisplay.SetLabel("lTotalGameSizeLeftShow", MbText(jobDone));
  FDisplay.SetLabel("lTotalSizeLeftShow", MbTextOfKb(FDoneKBNow));
  // a bar outside 0..100 (totals that disagree with the bytes sent) shows full rather than stale
  auto bar = [&](std::string_view b, int64_t v) {
    if (v >= 0) FDisplay.SetBar(b, int(std::min<int64_t>(v, 100)));
  };
  bar("prgTotal", BarPercent(FDoneKBNow, FTotalKB));
  bar("prgGame", BarPercent(jobDone, double(FJobTotalSize)));
  bar("prgFile", BarPercent(double(done), double(FFileSize)));
  if (due) FDisplay.Pump(true);
}

void TUploadProgress::Tick() {
  if (FPace.Due()) FDisplay.Pump(true);
}

void TUploadProgress::FileDone(uint64_t bytes) {
  FJobDoneBytes += int64_t(bytes);
  FDoneKB += double(bytes) / 1024.0;
  FDoneKBNow = FDoneKB;
  --FFilesLeft;
  --FJobFilesLeft;
  FDisplay.SetLabel("lGameFilesLeftShow", std::to_string(FJobFilesLeft));
  FDisplay.SetLabel("lFilesLeftShow", std::to_string(FFilesLeft));
}

}  // namespace upload
