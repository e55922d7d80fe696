#pragma once
// The FTP explorer's transfer window: copies one file or one folder tree between the PC and the
// console's current folder on the main window's client, which it borrows for the one transfer. It
// asks before it writes over anything, shows the two bars, the current file, the totals, the elapsed
// and remaining time and the average speed, and lets the user abort. The client stays connected
// wherever the transfer left it.
#include "app/progress/ProgressWindow.h"
#include "platform/FtpClient.h"
#include "transfer/ExplorerTransfer.h"

#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class TfFTPExpProgress;
}

class TfFTPExpProgress : public TProgressWindow, public explorer::IOverwriteQuestion {
  Q_OBJECT
 public:
  TfFTPExpProgress(TFtpClient& ftp, QWidget* parent = nullptr);
  ~TfFTPExpProgress() override;

  // Direction 0 download, 1 upload (see TExplorerTransfer::Setup for Name and Folder).
  int Execute(const std::string& name, const std::string& folder, uint8_t direction, bool isFolder);

  // The question with Yes, No and "Yes to all"; the close box leaves it unanswered.
  explorer::TOverwriteAnswer AskOverwrite(const std::string& text) override;

  const explorer::TExplorerTransfer& Transfer() const { return FTransfer; }

 protected:
  work::TWorkOutcome Run() override;

 private:
  void Timer2Timer();

  std::unique_ptr<Ui::TfFTPExpProgress> ui;
  explorer::TExplorerTransfer FTransfer;
  int64_t FSeconds = 0;
  double FSpeed = 0;
  QTimer Timer2;
};

// Opens the window, runs the transfer and returns the modal result (1 finished, 2 failed, 3 aborted);
// errors are shown while it runs.
int ShowFTPExpProgress(const std::string& name, const std::string& folder, TFtpClient& ftp, uint8_t direction,
                       bool isFolder, QWidget* parent = nullptr);
