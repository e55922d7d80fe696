/*
 * Shows a single explorer transfer as it runs and puts its overwrite questions to the user.
 * Execute gives the job to FTransfer, and Run later lets it count its totals and then copy.
 * FTransfer receives this window both as its display and as the one to ask, so its reports and
 * questions come back here. A one-second timer works out speed and remaining time from the
 * kilobytes FTransfer has counted; it can fire only while events are being processed.
 */
#include "app/progress/fFTPExpProgress.h"

#include "app/seams/LangText.h"
#include "app/seams/QtMessageBox.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/NumberText.h"
#include "ui_fFTPExpProgress.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

TfFTPExpProgress::TfFTPExpProgress(TFtpClient& ftp, QWidget* parent)
    : TProgressWindow(parent), ui(std::make_unique<Ui::TfFTPExpProgress>()), FTransfer(ftp, *this, *this) {
  ui->setupUi(this);
  // The caption keeps its design text.
  setWindowTitle(QStringLiteral("FPT Progress"));
  ui->lFileProgress->setText(Tx("Current File progress"));
  ui->gbCurrentFile->setTitle(Tx("Current File progress"));
  ui->lTotalprogress->setText(Tx("Total FTP Progress"));
  ui->gbTotalFTPProgress->setTitle(Tx("Total FTP Progress"));
  ui->lFilename->setText(Tx("Filename"));
  ui->lFileSize->setText(Tx("Size"));
  ui->lFileTransfered->setText(Tx("Transfered"));
  ui->lftpTotTransfered->setText(Tx("Transfered"));
  ui->lTotalFiles->setText(Tx("Total Files"));
  ui->lftpTotSize->setText(Tx("Total size"));
  ui->gbTime->setTitle(Tx("Time"));
  ui->lElapsed->setText(Tx("Elapsed"));
  ui->lRemaining->setText(Tx("Remaining"));
  ui->lFilesLeft->setText(Tx("Files left"));
  ui->lTransferSpeed->setText(Tx("Speed"));
  ui->btnAbort->setText(Tx("Abort"));
  ui->lFileNameShow->clear();
  for (QLabel* l :
       {ui->lFileSizeShow, ui->lFileTransferedShow, ui->lftpTotSizeShow, ui->lftpTotTransferedShow})
    l->setText(QStringLiteral("0.00 kb"));
  ui->lTotalFilesShow->setText(QStringLiteral("0"));
  ui->lFilesLeftShow->setText(QStringLiteral("0"));
  ui->lElapsedShow->setText(QStringLiteral("00:00:00"));
  ui->lRemainingShow->setText(QStringLiteral("00:00:00"));
  ui->lTransferSpeedShow->setText(QStringLiteral("00.0 kb"));
  for (QProgressBar* bar : {ui->pbTotal, ui->pbFile}) bar->setRange(0, 100);
  // The clock stands still while the abort question is open.
  connect(ui->btnAbort, &QPushButton::clicked, this, [this] {
    // The question processes events too, so a running timer would go on counting seconds behind
    // it. After Yes the clock stays stopped. After No it restarts only if it was running before,
    // because the button can be pressed before Run has started the clock.
    const bool ticking = Timer2.isActive();
    Timer2.stop();
    if (!AskAbort() && ticking) Timer2.start();
  });
  Timer2.setInterval(1000);
  connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  // Translated captions can need more room than the design gives, so the larger of the two sizes
  // is taken in each direction and then fixed.
  setFixedSize(sizeHint().expandedTo(size()));
}

TfFTPExpProgress::~TfFTPExpProgress() = default;

int TfFTPExpProgress::Execute(const std::string& name, const std::string& folder, uint8_t direction,
                              bool isFolder) {
  // Only 1 uploads; every other value downloads. The job has to be set before the modal loop
  // begins, because Run takes no arguments and relies on what FTransfer was given.
  FTransfer.Setup(direction == 1 ? explorer::TDirection::Upload : explorer::TDirection::Download, name,
                  folder, isFolder);
  return TProgressWindow::Execute();
}

work::TWorkOutcome TfFTPExpProgress::Run() {
  const work::TWorkOutcome outcome = work::RunWork([this] {
    // Counting comes before the clock starts, so the time it takes does not lower the average
    // speed.
    FTransfer.CountTotals();
    FSeconds = 0;
    Timer2.start();
    FTransfer.Transfer();
    Timer2.stop();
    // Inside the lambda, so it appears only when Transfer returned without throwing. The timer is
    // stopped first, or it would tick on while the box is open.
    ShowMessageBox(Lang.Text("Finished"), TMsgKind::Information, mbOK);
  });
  // An exception skips the stop inside the lambda, so the clock is stopped here as well; stopping
  // an idle timer does nothing.
  Timer2.stop();
  if (AbortRequested()) ShowMessageBox(Lang.Text("Aborted"), TMsgKind::Information, mbOK);
  return outcome;
}

void TfFTPExpProgress::Timer2Timer() {
  // Counted up before the division, so the divisor is at least 1. With 3000 KB done after 10 ticks
  // the speed is 300; of a total of 9000 KB, 6000 remain, which gives 20 seconds.
  ++FSeconds;
  const double doneKB = FTransfer.FDoneKBNow;
  FSpeed = doneKB / double(FSeconds);
  SetLabel("lTransferSpeedShow", FormatFixed2(FSpeed) + " Kb/s");
  // before the average speed reaches half a kilobyte a second the remaining time keeps its value
  if (RoundHalfEven(FSpeed) > 0)
    SetLabel("lRemainingShow", ClockText(RoundHalfEven((FTransfer.FTotalKB - doneKB) / FSpeed)));
  SetLabel("lElapsedShow", ClockText(FSeconds));
}

explorer::TOverwriteAnswer TfFTPExpProgress::AskOverwrite(const std::string& text) {
  // Only the icon, caption and text are taken from the form; the buttons are given to the box
  // directly, which adds "Yes to all".
  const TMsgBoxForm form = MessageBoxForm(text, TMsgKind::Confirmation, mbYes | mbNo, "");
  QMessageBox box(form.Icon, form.Caption, QString(),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, this);
  // The box is created without text and switched to plain text before the question is set, so a
  // file name that looks like markup is shown as written.
  box.setTextFormat(Qt::PlainText);
  box.setText(form.Text);
  box.exec();
  switch (box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton) {
    case QMessageBox::Yes:
      return explorer::TOverwriteAnswer::Yes;
    case QMessageBox::YesToAll:
      return explorer::TOverwriteAnswer::YesToAll;
    case QMessageBox::No:
      return explorer::TOverwriteAnswer::No;
    default:
      return explorer::TOverwriteAnswer::Closed;
  }
}

int ShowFTPExpProgress(const std::string& name, const std::string& folder, TFtpClient& ftp, uint8_t direction,
                       bool isFolder, QWidget* parent) {
  // The window is gone before this returns, so the caller's client only has to outlast the call.
  TfFTPExpProgress window(ftp, parent);
  return window.Execute(name, folder, direction, isFolder);
}
