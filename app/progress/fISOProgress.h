#pragma once
// The queue progress window: runs every job of the extraction list (each image extracted into its
// target folder) or of the creation list (each image built from its source), with bars for the whole
// run, the current image and the current file, the names under way, the elapsed and remaining time,
// a free-space check before each job, the remove-after settings and Abort. Job statuses are the only
// trace the run leaves in the lists.
#include "app/progress/ProgressWindow.h"

#include <QElapsedTimer>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class TcISO;
class TcISOHolder;
class TxISO;
class TxISOHolder;

namespace Ui {
class TfISOProgress;
}

class TfISOProgress : public TProgressWindow {
  Q_OBJECT
 public:
  explicit TfISOProgress(QWidget* parent = nullptr);
  ~TfISOProgress() override;

  // Runs the list's jobs in order; 1 (Ok) when all finished, 2 (Cancel) when aborted or failed.
  int ExecuteExtract(TxISOHolder& list);
  int ExecuteCreate(TcISOHolder& list);

  // The work's values per block; shown at the pump's pace.
  void Progress(const work::TWorkProgress& progress) override;

 protected:
  work::TWorkOutcome Run() override;
  void Render() override;
  void AbortConfirmed() override;

 private:
  std::unique_ptr<Ui::TfISOProgress> ui;

  work::TWorkOutcome ExtractAll();
  work::TWorkOutcome ExtractJob(TxISO& job);
  work::TWorkOutcome CreateAll();
  work::TWorkOutcome CreateJob(TcISO& job);
  void RenderExtract();
  void RenderCreate();
  void RenderFileBar();
  void RenderTimes(bool force);
  void ShowName(QLabel* label, const std::string& text);

  TxISOHolder* FExtractJobs = nullptr;
  TxISO* FCurrentImage = nullptr;
  TcISO* FCurrentJob = nullptr;
  TcISOHolder* FCreateJobs = nullptr;
  // Bytes the jobs of this run before the current one extracted or built.
  int64_t FDoneBefore = 0;
  // Kilobytes of the creation jobs before the current one.
  int64_t FFinishedKB = 0;
  // Bytes all jobs of the run hold, for the remaining time.
  int64_t FRunBytes = 0;

  // The values last reported, and whether they are shown yet.
  work::TWorkProgress FLast;
  // The file bar's inputs from the last report of a file big enough to move it.
  int64_t FBarFileSize = 0;
  int64_t FBarFileDone = 0;
  std::string FFileName;
  bool FFresh = false;
  bool FNameFresh = false;

  QElapsedTimer FClock;
  int64_t FShownSecond = -1;
};

// Runs the extraction list in the queue window; 1 when every job finished, else 2.
int RunExtractJobs(TxISOHolder& list, QWidget* parent = nullptr);
// Runs the creation list in the queue window; 1 when every job finished, else 2.
int RunCreateJobs(TcISOHolder& list, QWidget* parent = nullptr);
