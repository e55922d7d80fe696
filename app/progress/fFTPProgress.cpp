/*
 * Uploads a queue of jobs to the console over a connection of its own. RunTransfer connects and
 * takes the jobs in order through one engine, throwing when a job fails or is aborted; Run catches
 * that, disconnects, labels a failed job and settles the outcome. The engine gets the same
 * FProgress that the one-second timer reads for speed and remaining time. A confirmed Abort can
 * take effect in the engine, in the client's end-of-transfer callback or between two jobs, and
 * done then labels the job it stopped.
 */
#include "app/progress/fFTPProgress.h"

#include "app/seams/LangText.h"
#include "app/widgets/Label.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "transfer/UploadEngine.h"
#include "ui_fFTPProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

TfFTPProgress::TfFTPProgress(QWidget* parent)
    : TProgressWindow(parent), ui(std::make_unique<Ui::TfFTPProgress>()), FSettings(Config.FTP) {
  ui->setupUi(this);
  setFixedSize(size());
  setWindowTitle(QStringLiteral("FTP"));
  const QString total = QStringLiteral("FTP ") + Tx("Total progress");
  ui->lTotalProgres->setText(total);
  ui->lCurrentFTPprogress->setText(Tx("Current Game/App Progress"));
  ui->lCurrentFile->setText(Tx("Current File progress"));
  ui->lTransferringto->setText(Tx("Transferring to"));
  ui->btnAbort->setText(Tx("Abort"));
  ui->gbFileProgress->setTitle(Tx("Current File progress"));
  ui->lTransfered->setText(Tx("Transfered"));
  ui->lFileSize->setText(Tx("Size"));
  ui->lTransferSpeed->setText(Tx("Speed"));
  ui->gbTotalProgress->setTitle(total);
  ui->lTotalFiles->setText(Tx("Total Files"));
  ui->lFilesLeft->setText(Tx("Files left"));
  ui->lTotalSize->setText(Tx("Total size"));
  ui->lTotalSizeLeft->setText(Tx("Transfered"));
  ui->gbTime->setTitle(Tx("Time"));
  ui->lElapsed->setText(Tx("Elapsed"));
  ui->lRemaining->setText(Tx("Remaining"));
  ui->gbAppGameProgress->setTitle(Tx("Current Game/App Progress"));
  ui->lTotalGameFiles->setText(Tx("Total Files"));
  ui->lGameFilesLeft->setText(Tx("Files left"));
  ui->lTotalGameSize->setText(Tx("Total size"));
  ui->lTotalGameSizeLeft->setText(Tx("Transfered"));
  ui->lTotalISOFoldersLeft->setText(Tx("Transfered"));
  ui->lTotalISOFolders->setText(Tx("Total ISO's/Folders"));
  // the value labels start empty, the clock at zero
  for (QLabel* l : findChildren<QLabel*>())
    if (l->objectName().endsWith(QStringLiteral("Show"))) l->clear();
  ui->lElapsedShow->setText(QStringLiteral("00:00:00"));
  ui->lRemainigShow->setText(QStringLiteral("00:00:00"));
  for (QProgressBar* bar : {ui->prgTotal, ui->prgGame, ui->prgFile}) bar->setRange(0, 100);
  // a long path keeps its start and its end
  for (TLabel* path : {ui->lCurrentFTPShow, ui->lCurrentFileShow, ui->lTransferringtoShow})
    path->SetElideMode(Qt::ElideMiddle);
  ConnectAbort(ui->btnAbort);

  // The client is only set up here; RunTransfer connects it once the modal loop has started the
  // work.
  IdFTP1.Host = FSettings.Host;
  IdFTP1.Username = FSettings.Username;
  IdFTP1.Password = FSettings.Password;
  IdFTP1.Port = FSettings.Port;
  IdFTP1.Passive = FSettings.PassiveMode;
  // 131072 bytes are 128 KiB, the same for both directions.
  IdFTP1.RecvBufferSize = 131072;
  IdFTP1.SendBufferSize = 131072;
  // the end of a transfer after a confirmed Abort ends the run as silently as a transfer under way
  IdFTP1.OnWorkEnd = [this](TFtpWorkMode) {
    if (AbortRequested()) Abort();
  };

  Timer2.setInterval(1000);
  connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
}

TfFTPProgress::~TfFTPProgress() = default;

int TfFTPProgress::Execute(TFTPFileListHolder& queue) {
  // FHolder and later FCurrentJob point to the caller's queue and its jobs, so both have to stay
  // in place until the window has closed: done may still write a job's status.
  FHolder = &queue;
  return TProgressWindow::Execute();
}

void TfFTPProgress::ShowCount(const char* control, int64_t value) {
  SetLabel(control, std::to_string(value));
}

work::TWorkOutcome TfFTPProgress::Run() {
  if (!FHolder) return work::TWorkOutcome::Finished();  // shown without a queue: nothing to run
  try {
    RunTransfer();
  } catch (...) {
    if (IdFTP1.Connected()) IdFTP1.Disconnect();
    // Read once, so that the job's label, the rethrow and the returned outcome all go by the same
    // answer.
    const bool aborted = AbortRequested();
    // an aborted job is relabelled when the window closes
    if (FCurrentJob && !FCurrentJobFinished && !aborted) FCurrentJob->SetStatus(Lang.Text("Error!"));
    Timer2.stop();
    // Without an abort the exception travels on to the base's Start, which makes a failure of it
    // and shows the message. The disconnect, the label and the timer therefore have to be dealt
    // with before this line.
    if (!aborted) throw;
    // an error after a confirmed Abort is still shown; the run counts as aborted
    try {
      // Thrown again only to sort it by type: an EAbort is the expected end of an abort and stays
      // silent, while another standard exception gets its message shown.
      throw;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
      ShowMessageBox(e.what(), TMsgKind::Error, mbOK);
    }
    return work::TWorkOutcome::Aborted();
  }
  // RunTransfer also returns normally when the abort was confirmed between jobs or after the last
  // one, so the flag decides here.
  return AbortRequested() ? work::TWorkOutcome::Aborted() : work::TWorkOutcome::Finished();
}

void TfFTPProgress::RunTransfer() {
  TFTPFileListHolder& queue = *FHolder;
  ShowCount("lTotalFilesShow", queue.FileCount);
  ShowCount("lFilesLeftShow", queue.FileCount);
  ShowCount("lTotalISOFoldersShow", queue.Count());
  SetLabel("lTotalISOFoldersLeftShow", "0");
  SetLabel("lTotalSizeShow", MbTextOfKb(queue.TotalKB));
  SetLabel("lTotalSizeLeftShow", MbTextOfKb(queue.TotalKB));
  for (const char* l : {"lTransferedShow", "lTotalFileSizeShow", "lTransferSpeedShow"}) SetLabel(l, "0 Kb");
  // The shared progress gets its totals before the engine can report against them.
  FProgress.StartRun(queue.TotalKB, queue.FileCount);

  // Settled once for the whole queue and before connecting; it takes both the setting and a client
  // that supports it.
  FBoostMode = FSettings.AllowBoostMode && upload::BoostSupported(IdFTP1);
  IdFTP1.Connect(FtpConnectTimeoutMs(FSettings.Timeout));
  upload::TUploadEngine engine(IdFTP1, FProgress, FSettings.Timeout);
  for (int i = 0; i < queue.Count(); ++i) {
    // the clock runs from the first job's start to the run's end
    if (!Timer2.isActive()) Timer2.start();
    // Catches an abort confirmed between jobs. FCurrentJob still points to the previous job, which
    // is marked as finished, so done leaves that job's status alone.
    if (AbortRequested()) {
      if (IdFTP1.Connected()) IdFTP1.Disconnect();
      break;
    }
    // These two belong together: they tell Run and done whether a job was under way and still
    // needs an error or abort label. The flag turns true only after both outcome checks below have
    // passed.
    FCurrentJob = queue.GetJob(i);
    FCurrentJobFinished = false;
    const work::TWorkOutcome outcome = engine.RunJob(*FCurrentJob, FBoostMode);
    // An outcome other than finished becomes an exception, so one bad job ends the whole queue and
    // the clean-up stays in Run's handler.
    if (outcome.IsAborted()) Abort();
    if (outcome.IsFailed()) throw EZevroError(outcome.Message);
    FCurrentJobFinished = true;
    ShowCount("lTotalISOFoldersLeftShow", i + 1);
    // Forced, so the finished job is shown at once and a waiting Abort click is handled before the
    // next job starts; the check at the top of the loop then sees it.
    Pump(true);
  }
  if (IdFTP1.Connected()) IdFTP1.Disconnect();
  Timer2.stop();
}

// FSeconds is raised first, so the division never meets 0. With 2048 KB sent after 8 ticks the
// speed is 256; of a total of 10240 KB, 8192 remain, which gives 32 seconds. FHolder needs no
// check, because only RunTransfer starts this timer and Run enters it only with a queue.
void TfFTPProgress::Timer2Timer() {
  ++FSeconds;
  const double doneKB = FProgress.FDoneKBNow;
  FSpeed = doneKB / double(FSeconds);
  SetLabel("lTransferSpeedShow", FormatFixed2(FSpeed) + " Kb/s");
  // While the speed rounds to 0 the remaining time keeps its last text, which also avoids dividing
  // by a speed of zero.
  if (RoundHalfEven(FSpeed) > 0) {
    // totals that disagree with the bytes sent give no time below zero
    SetLabel("lRemainigShow", ClockText(RoundHalfEven((FHolder->TotalKB - doneKB) / FSpeed)));
  }
  SetLabel("lElapsedShow", ClockText(FSeconds));
}

// Start ends the window through this call. The status is written before the base's done, so the
// queue already carries it when Execute returns to the caller. A job marked "Error!" keeps that
// label, as Run sets it only when no abort was confirmed.
void TfFTPProgress::done(int result) {
  // a job the abort stopped is "Aborted"; one that had finished keeps "Finished"
  if (AbortRequested() && FCurrentJob && !FCurrentJobFinished) FCurrentJob->SetStatus(Lang.Text("Aborted"));
  if (IdFTP1.Connected()) IdFTP1.Disconnect();
  TProgressWindow::done(result);
}

int ShowFTPProgress(TFTPFileListHolder& queue, QWidget* parent) {
  TfFTPProgress window(parent);
  return window.Execute(queue);
}
