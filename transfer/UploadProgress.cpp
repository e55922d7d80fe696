#include "transfer/UploadProgress.h"

#include <algorithm>

#include "transfer/UploadValues.h"

namespace upload {
namespace {
constexpr auto kPaintInterval = std::chrono::milliseconds(30);
}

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
  FDisplay.SetLabel(TUploadLabel::lCurrentFTPShow, path);
  FDisplay.SetLabel(TUploadLabel::lTotalGameFilesShow, std::to_string(fileCount));
  FDisplay.SetLabel(TUploadLabel::lTotalGameSizeShow, MbText(double(totalSize)));
  FDisplay.SetLabel(TUploadLabel::lGameFilesLeftShow, std::to_string(fileCount));
}

void TUploadProgress::StartFile(const std::string& currentFile, const std::string& transferringTo,
                                uint64_t fileSize) {
  FFileSize = fileSize;
  FDisplay.SetLabel(TUploadLabel::lCurrentFileShow, currentFile);
  FDisplay.SetLabel(TUploadLabel::lTransferringtoShow, transferringTo);
  FDisplay.SetLabel(TUploadLabel::lTotalFileSizeShow, KbText(double(fileSize)));
}

void TUploadProgress::Piece(uint64_t done, bool force) {
  FFileDoneBytes = double(done);
  FDoneKBNow = FDoneKB + double(done) / 1024.0;
  auto now = std::chrono::steady_clock::now();
  // a file's last piece is always shown, so its values do not stay behind when it is done
  if (!force && done != FFileSize && now - FLastPaint < kPaintInterval) return;
  FLastPaint = now;
  const double jobDone = double(FJobDoneBytes) + double(done);
  FDisplay.SetLabel(TUploadLabel::lTransferedShow, KbText(double(done)));
  FDisplay.SetLabel(TUploadLabel::lTotalGameSizeLeftShow, MbText(jobDone));
  FDisplay.SetLabel(TUploadLabel::lTotalSizeLeftShow, MbTextOfKb(FDoneKBNow));
  // a bar outside 0..100 (totals that disagree with the bytes sent) shows full rather than stale
  auto bar = [&](TUploadBar b, int64_t v) {
    if (v >= 0) FDisplay.SetBar(b, int(std::min<int64_t>(v, 100)));
  };
  bar(TUploadBar::prgTotal, BarPercent(FDoneKBNow, FTotalKB));
  bar(TUploadBar::prgGame, BarPercent(jobDone, double(FJobTotalSize)));
  bar(TUploadBar::prgFile, BarPercent(double(done), double(FFileSize)));
  FDisplay.Pump();
}

void TUploadProgress::Tick() {
  auto now = std::chrono::steady_clock::now();
  if (now - FLastPaint < kPaintInterval) return;
  FLastPaint = now;
  FDisplay.Pump();
}

void TUploadProgress::FileDone(uint64_t bytes) {
  FJobDoneBytes += int64_t(bytes);
  FDoneKB += double(bytes) / 1024.0;
  FDoneKBNow = FDoneKB;
  --FFilesLeft;
  --FJobFilesLeft;
  FDisplay.SetLabel(TUploadLabel::lGameFilesLeftShow, std::to_string(FJobFilesLeft));
  FDisplay.SetLabel(TUploadLabel::lFilesLeftShow, std::to_string(FFilesLeft));
}

}  // namespace upload
