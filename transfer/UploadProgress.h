#pragma once
// The run's counters that both uploads advance, and the display of a piece sent. The display is the
// batch upload window's; labels and bars go by its control names. Pieces arrive far more often than
// a window can repaint, so the display is repainted at most every ~30 ms; the values of a file's last
// piece are always set.
#include <cstdint>
#include <string>

#include "platform/Work.h"

namespace upload {

class TUploadProgress {
 public:
  explicit TUploadProgress(work::IWorkDisplay& display) : FDisplay(display) {}

  work::IWorkDisplay& Display() { return FDisplay; }

  // The run's start: the queue's totals.
  void StartRun(double totalKB, int32_t fileCount);
  // A job's start: its totals and the job labels.
  void StartJob(const std::string& path, int64_t totalSize, int32_t fileCount);
  // A file is about to go: the labels of the current file; `fileSize` drives `prgFile`.
  void StartFile(const std::string& currentFile, const std::string& transferringTo, uint64_t fileSize);
  // The size `prgFile` is measured against (the record in hand, which a listing also reports under).
  void SetFileSize(uint64_t fileSize) { FFileSize = fileSize; }
  // `done` bytes of the current file have gone. `force` repaints whatever the time; the file's last
  // piece sets the values at once and repaints at the pace.
  void Piece(uint64_t done, bool force = false);
  // Pumps when the last repaint is ~30 ms old.
  void Tick();
  // The user confirmed Abort.
  bool AbortRequested() { return FDisplay.AbortRequested(); }
  // The current file is complete with `bytes` sent: counters and files-left labels.
  void FileDone(uint64_t bytes);

  double FDoneKB = 0;         // KB of the run's finished files
  int64_t FJobDoneBytes = 0;  // bytes of the current job's finished files
  int32_t FFilesLeft = 0;
  int32_t FJobFilesLeft = 0;
  double FDoneKBNow = 0;      // KB sent in the run, the transfer under way included
  double FFileDoneBytes = 0;  // bytes of the transfer under way

 private:
  work::IWorkDisplay& FDisplay;
  double FTotalKB = 0;
  int64_t FJobTotalSize = 0;
  uint64_t FFileSize = 0;
  work::TPaceKeeper FPace;
};

}  // namespace upload
