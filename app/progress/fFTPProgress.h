#pragma once
// The batch upload window: runs the whole FTP queue in queue order, each job file by file or in bulk
// when the console offers it, sets every job's status, shows three bars, counts, sizes, speed and the
// elapsed and remaining time, and lets the user abort. Result 1: every job sent; 2: the run stopped
// at an error (its message shown); 3: the user aborted.
#include "app/progress/ProgressWindow.h"
#include "core/uConfig.h"
#include "platform/FtpClient.h"
#include "transfer/UploadProgress.h"
#include "transfer/uFTP.h"

#include <QTimer>
#include <cstdint>
#include <memory>

namespace Ui {
class TfFTPProgress;
}

class TfFTPProgress : public TProgressWindow {
  Q_OBJECT
 public:
  // Takes the FTP settings as they are now.
  explicit TfFTPProgress(QWidget* parent = nullptr);
  ~TfFTPProgress() override;

  // Runs Queue (not owned; unchanged while the window is up) and returns the modal result.
  int Execute(TFTPFileListHolder& queue);

  // The run's connection, set up from the settings.
  TFtpClient IdFTP1;
  const TFTPConfig& Settings() const { return FSettings; }
  bool BoostMode() const { return FBoostMode; }

 protected:
  work::TWorkOutcome Run() override;
  void done(int result) override;

 private:
  // The run: the boost decision, the connection, every job in turn.
  void RunTransfer();
  void Timer2Timer();
  void ShowCount(const char* control, int64_t value);

  std::unique_ptr<Ui::TfFTPProgress> ui;
  TFTPConfig FSettings;
  TFTPFileListHolder* FHolder = nullptr;
  TFTPFileList* FCurrentJob = nullptr;
  bool FCurrentJobFinished = false;
  bool FBoostMode = false;
  int64_t FSeconds = 0;
  double FSpeed = 0;
  QTimer Timer2;
  upload::TUploadProgress FProgress{*this};
};

// Opens the window over Queue and returns its result (1 finished, 2 failed, 3 aborted).
int ShowFTPProgress(TFTPFileListHolder& queue, QWidget* parent = nullptr);
