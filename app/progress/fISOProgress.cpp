#include "app/progress/fISOProgress.h"

#include "app/seams/LangText.h"
#include "app/widgets/PlainTip.h"
#include "core/XDFSMakerUnit.h"
#include "core/uConfig.h"
#include "core/uISOCreate.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/NumberText.h"
#include "platform/Volume.h"

#include "ui_fISOProgress.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

constexpr uint64_t kFourGiB = 4294967296ull;

// A bar given more than 100 shows 100.
void SetPercent(QProgressBar* bar, int64_t percent) {
  bar->setValue(static_cast<int>(std::clamp<int64_t>(percent, 0, 100)));
}

// The message of a job that failed: its status becomes "Error!" first.
template <class TJob>
work::TWorkOutcome JobFailed(TJob& job, const std::string& message) {
  job.SetStatus(Lang.Text("Error!"));
  return work::TWorkOutcome::Failed(message);
}

std::string RemoveFailed(const std::string& path) {
  return Lang.Text("Error!") + "\r" + Lang.Text("Remove") + " " + Quoted(path);
}

}  // namespace

TfISOProgress::TfISOProgress(QWidget* parent)
    : TProgressWindow(parent), ui(std::make_unique<Ui::TfISOProgress>()) {
  ui->setupUi(this);
  // The window does not tell an abort from a failure.
  AbortedResult = mrCancel;
  // FormCreate: the texts; the caption stays "Progress".
  ui->lTotalProgress->setText(TxColon("Total progress"));
  ui->lCurrentISOProgress->setText(TxColon("Current ISO progress"));
  ui->lCurrentFileProgress->setText(TxColon("Current File progress"));
  ui->lElapsed->setText(TxColon("Elapsed"));
  ui->lRemaining->setText(TxColon("Remaining"));
  ui->btnAbort->setText(Tx("Abort"));
  for (QLabel* name : {ui->lCurrentISONameShow, ui->lCurrentFilenameShow}) name->clear();
  for (QProgressBar* bar : {ui->prgTotal, ui->prgCurrentISO, ui->prgCurrentFile}) bar->setRange(0, 100);
  ConnectAbort(ui->btnAbort);
}

TfISOProgress::~TfISOProgress() = default;

int TfISOProgress::ExecuteExtract(TxISOHolder& list) {
  FExtractJobs = &list;
  FCreateJobs = nullptr;
  return Execute();
}

int TfISOProgress::ExecuteCreate(TcISOHolder& list) {
  FCreateJobs = &list;
  FExtractJobs = nullptr;
  return Execute();
}

work::TWorkOutcome TfISOProgress::Run() {
  FClock.start();
  work::TWorkOutcome outcome = FExtractJobs ? ExtractAll() : CreateAll();
  FCurrentImage = nullptr;
  FCurrentJob = nullptr;
  return outcome;
}

void TfISOProgress::AbortConfirmed() {
  // An extraction says so at once; the run stops at its next check. A creation says so when its
  // job has stopped.
  if (FExtractJobs) ShowMessageBox(Lang.Text("Aborted"), TMsgKind::Warning, mbOK);
}

// ---- extraction ------------------------------------------------------------------------------------

work::TWorkOutcome TfISOProgress::ExtractAll() {
  FDoneBefore = 0;
  FRunBytes = 0;
  for (int i = 0; i < FExtractJobs->Count(); ++i) FRunBytes += FExtractJobs->GetJob(i)->TotalSize;
  for (int i = 0; i < FExtractJobs->Count(); ++i) {
    // An abort confirmed before a job starts (also before the first) ends the run there.
    if (AbortRequested()) return work::TWorkOutcome::Aborted();
    TxISO& job = *FExtractJobs->GetJob(i);
    FCurrentImage = &job;
    const work::TWorkOutcome outcome = ExtractJob(job);
    FDoneBefore += job.TotalDone;
    if (!outcome.IsFinished()) return outcome;
  }
  for (QProgressBar* bar : {ui->prgTotal, ui->prgCurrentISO, ui->prgCurrentFile}) bar->setValue(100);
  RenderTimes(true);
  ShowMessageBox(Lang.Text("ISO Extraction") + " " + Lang.Text("Finished"), TMsgKind::Information, mbOK);
  return work::TWorkOutcome::Finished();
}

work::TWorkOutcome TfISOProgress::ExtractJob(TxISO& job) {
  FLast = {};
  job.SetTotalDone(0);
  job.SetFileDone(0);
  // An image without the descriptor would "extract" nothing and look finished.
  if (!job.Valid)
    return JobFailed(job, Quoted(job.ImageFile) + " " + Lang.Text("does not seem like a XISO-File"));
  if (GetFreeDiskSpace(job.TargetFolder, &FExtractJobs->VolumeFacts()) < static_cast<uint64_t>(job.TotalSize))
    return JobFailed(job, "There is not enough free space on disk");
  ShowName(ui->lCurrentISONameShow, job.ImageFile);
  const std::string target = WithSlash(job.TargetFolder);
  // The dialog leaves a missing target to the run, which makes it one level deep.
  if (!IsFolderPath(target) && ::mkdir(WithoutSlash(target).c_str(), 0777) != 0 && !IsFolderPath(target))
    return JobFailed(job, Quoted(job.TargetFolder) + " " + Lang.Text("can not be created!"));

  work::TWorkOutcome outcome = job.RunExtraction(0, target, nullptr, *this);
  Pump(true);
  if (outcome.IsAborted()) {
    job.SetStatus(Lang.Text("Aborted"));
    return outcome;
  }
  // A failure, a folder the reader could not read whole among them, is an error and keeps the image.
  if (outcome.IsFailed()) return JobFailed(job, outcome.Message);
  // The image goes only after a whole, unaborted extraction.
  if (Config.RemoveISO && ::unlink(job.ImageFile.c_str()) != 0)
    return JobFailed(job, RemoveFailed(job.ImageFile));
  job.SetStatus(Lang.Text("Finished"));
  return outcome;
}

// ---- creation --------------------------------------------------------------------------------------

work::TWorkOutcome TfISOProgress::CreateAll() {
  FFinishedKB = 0;
  FDoneBefore = 0;
  FRunBytes = 0;
  for (size_t i = 0; i < FCreateJobs->Count(); ++i)
    FRunBytes += static_cast<int64_t>(FCreateJobs->GetJob(i)->TotalSize);
  bool aborted = false;
  for (size_t i = 0; i < FCreateJobs->Count(); ++i) {
    if (i >= 1) {
      FFinishedKB += static_cast<int64_t>(FCreateJobs->GetJob(i - 1)->TotalSize / 1024);
      FDoneBefore += static_cast<int64_t>(FCreateJobs->GetJob(i - 1)->TotalSize);
    }
    // An abort confirmed before a job starts (also before the first) ends the run there.
    if (AbortRequested()) {
      aborted = true;
      break;
    }
    TcISO& job = *FCreateJobs->GetJob(i);
    FCurrentJob = &job;
    const work::TWorkOutcome outcome = CreateJob(job);
    if (outcome.IsFailed()) return outcome;
    if (outcome.IsAborted()) {
      aborted = true;
      break;
    }
  }
  RenderTimes(true);
  ShowMessageBox(Lang.Text("ISO Creation") + " " + Lang.Text(aborted ? "Aborted" : "Finished"),
                 TMsgKind::Information, mbOK);
  return aborted ? work::TWorkOutcome::Aborted() : work::TWorkOutcome::Finished();
}

work::TWorkOutcome TfISOProgress::CreateJob(TcISO& job) {
  FLast = {};
  job.SetStatus(Lang.Text("Active"));
  IVolumeFacts& volumes = FCreateJobs->VolumeFacts();
  if (GetFreeDiskSpace(job.TargetFolder, &volumes) < job.TotalSize)
    return JobFailed(job, "There is not enough free space on disk");
  // The list checks this when a job is added but not when it is edited onto another volume; a build
  // that cannot be stored there would fail only after 4 GiB were written.
  if (job.TotalSize >= kFourGiB && !CanHoldLargeFiles(GetDriveFileSystem(job.TargetFolder, &volumes)))
    return JobFailed(job, Lang.Text("Non-NTFS partition and 4GB filesize!"));

  const std::string image = WithSlash(job.TargetFolder) + job.ImageName;
  ShowName(ui->lCurrentISONameShow, image);
  std::string leftOut;  // what a finished build says the image lacks
  work::TWorkOutcome outcome = work::RunWork([&] {
    TXBOX_FILESYSTEM builder;
    // A local source that is gone is named by the build itself.
    if (!job.FromFtp && IsFolderPath(job.Source)) builder.SetSource(job.Source);
    builder.SetImageFile(image);
    if (job.FromFtp) builder.SetTotalSize(job.TotalSize);
    const work::TWorkOutcome built = builder.CreateImage(image, job.Source, job.FromFtp, *this);
    if (built.IsAborted()) ::Abort();
    if (built.IsFailed()) throw EZevroError(built.Message);
    leftOut = built.Message;
  });
  Pump(true);
  // An abort confirmed after the build's last check still stops the run and keeps the source.
  if (outcome.IsFinished() && AbortRequested()) outcome = work::TWorkOutcome::Aborted();
  if (outcome.IsAborted()) {
    job.SetStatus(Lang.Text("Aborted"));
    return outcome;
  }
  // A build that did not finish is an error, and its source stays.
  if (outcome.IsFailed()) return JobFailed(job, outcome.Message);
  if (!leftOut.empty()) {
    // The image lacks entries of the source: the user hears which, and a source that still holds
    // them is not removed.
    const bool keep = Config.RemoveSource && !job.FromFtp;
    ShowMessageBox(Quoted(image) + ": " + leftOut + "." + (keep ? " The source folder is kept." : ""),
                   TMsgKind::Information, mbOK);
    job.SetStatus(Lang.Text("Finished"));
    return outcome;
  }
  if (Config.RemoveSource && !job.FromFtp) {
    const work::TWorkOutcome removed = work::RunWork([&] {
      if (!DeleteFolderTree(job.Source)) throw EZevroError(RemoveFailed(job.Source));
    });
    if (!removed.IsFinished()) return JobFailed(job, removed.Message);
  }
  job.SetStatus(Lang.Text("Finished"));
  return outcome;
}

// ---- display ---------------------------------------------------------------------------------------

void TfISOProgress::Progress(const work::TWorkProgress& progress) {
  // Called per block: keep the values, show them at the pump's pace.
  FLast.TotalSize = progress.TotalSize;
  FLast.FileSize = progress.FileSize;
  FLast.TotalDone = progress.TotalDone;
  FLast.FileDone = progress.FileDone;
  FLast.Block = progress.Block;
  // A report of a file under 100 bytes leaves the file bar as it was, whenever the bar is shown.
  if (progress.FileSize >= 100) {
    FBarFileSize = progress.FileSize;
    FBarFileDone = progress.FileDone;
  }
  if (progress.FileName != FFileName) {
    FFileName.assign(progress.FileName);
    FNameFresh = true;
  }
  FFresh = true;
}

void TfISOProgress::Render() {
  if (FFresh) {
    FFresh = false;
    if (FExtractJobs)
      RenderExtract();
    else
      RenderCreate();
    if (FNameFresh) {
      FNameFresh = false;
      ShowName(ui->lCurrentFilenameShow, FFileName);
    }
  }
  RenderTimes(false);
}

void TfISOProgress::RenderExtract() {
  // The image and total bars in floating kilobytes, halves to even; the file bar in whole numbers.
  const int64_t iso =
      BarPercent(static_cast<double>(FLast.TotalDone) / 1024, static_cast<double>(FLast.TotalSize) / 1024);
  if (iso >= 0) SetPercent(ui->prgCurrentISO, iso);
  const int64_t total =
      BarPercent(static_cast<double>(FDoneBefore + FLast.TotalDone) / 1024, FExtractJobs->TotalKB());
  if (total >= 0) SetPercent(ui->prgTotal, total);
  RenderFileBar();
}

void TfISOProgress::RenderCreate() {
  // All in whole numbers; the total bar grows across the jobs.
  const int64_t d = RoundHalfEven(static_cast<double>(FCreateJobs->TotalKB / 100));
  if (d != 0) SetPercent(ui->prgTotal, (FLast.TotalDone / 1024 + FFinishedKB) / d);
  if (FLast.TotalSize / 100 != 0) SetPercent(ui->prgCurrentISO, FLast.TotalDone / (FLast.TotalSize / 100));
  RenderFileBar();
}

void TfISOProgress::RenderFileBar() {
  if (FBarFileSize / 100 != 0) SetPercent(ui->prgCurrentFile, FBarFileDone / (FBarFileSize / 100));
}

void TfISOProgress::RenderTimes(bool force) {
  const int64_t elapsedMs = FClock.isValid() ? FClock.elapsed() : 0;
  const int64_t second = elapsedMs / 1000;
  if (!force && second == FShownSecond) return;
  FShownSecond = second;
  ui->lElapsedShow->setText(QString::fromStdString(ClockText(second)));
  // What is left at the pace of the run so far.
  const int64_t done = FDoneBefore + FLast.TotalDone;
  int64_t remaining = 0;
  if (done > 0 && FRunBytes > done)
    remaining = std::llround(static_cast<double>(elapsedMs) / 1000 * static_cast<double>(FRunBytes - done) /
                             static_cast<double>(done));
  ui->lRemainingShow->setText(QString::fromStdString(ClockText(remaining)));
}

void TfISOProgress::ShowName(QLabel* label, const std::string& text) {
  const QString full = QString::fromStdString(text);
  // A long path keeps its start and its end; the whole of it is in the tip.
  label->setToolTip(PlainTip(full));
  label->setText(label->fontMetrics().elidedText(full, Qt::ElideMiddle, label->width()));
}

int RunExtractJobs(TxISOHolder& list, QWidget* parent) {
  TfISOProgress window(parent);
  return window.ExecuteExtract(list);
}

int RunCreateJobs(TcISOHolder& list, QWidget* parent) {
  TfISOProgress window(parent);
  return window.ExecuteCreate(list);
}
