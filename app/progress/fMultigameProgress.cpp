/*
 * Shows a window around one image build and reports how it ended. RunMultigameBuild makes the
 * window on the stack, and Execute stores the image path and the work before it hands over to the
 * base class, because Run reads both. Run passes the window itself to the work as its display,
 * then picks a message box from the outcome.
 */
#include "app/progress/fMultigameProgress.h"

#include "app/seams/LangText.h"
#include "app/widgets/Label.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"

#include "ui_fMultigameProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <filesystem>

TfMultigameProgress::TfMultigameProgress(QWidget* parent)
    : TProgressWindow(parent), ui(std::make_unique<Ui::TfMultigameProgress>()) {
  ui->setupUi(this);
  // The window does not tell an abort from a failure.
  AbortedResult = mrCancel;
  // FormCreate.
  ui->lCreatingISOShow->clear();
  ui->lCreatingfileShow->clear();
  // A long path keeps both its ends.
  ui->lCreatingfileShow->SetElideMode(Qt::ElideMiddle);
  ui->btnAbort->setText(Tx("Abort"));
  for (QProgressBar* bar : {ui->pbOverallbar, ui->pbFileBar}) bar->setRange(0, 100);
  ConnectAbort(ui->btnAbort);
}

// Defaulted here and not in the header, where Ui::TfMultigameProgress is only declared: unique_ptr
// needs the complete type to delete it.
TfMultigameProgress::~TfMultigameProgress() = default;

int TfMultigameProgress::Execute(const std::string& imageFile, TBuildWork work) {
  FImageFile = imageFile;
  FWork = std::move(work);
  setWindowTitle(QStringLiteral("Multigame ISO"));
  // The label shows only the last part of the path, "menu.iso" for "/games/menu.iso"; the closing
  // message quotes the whole path.
  ui->lCreatingISOShow->setText(QString::fromStdString(std::filesystem::path(imageFile).filename().string()));
  ui->lCreatingISO->setText(TxColon("Current ISO progress"));
  ui->lCreatingFile->setText(TxColon("Current File progress"));
  return TProgressWindow::Execute();
}

work::TWorkOutcome TfMultigameProgress::Run() {
  // An empty FWork would throw std::bad_function_call here.
  const work::TWorkOutcome outcome = FWork(*this);
  if (outcome.IsFinished()) {
    ShowMessageBox(Quoted(FImageFile) + " " + Lang.Text("Finished"), TMsgKind::Information, mbOK);
  } else if (outcome.IsAborted() && AbortRequested()) {
    // An abort the user did not ask for here (No to replacing the image) needs no word.
    ShowMessageBox(Lang.Text("Aborted"), TMsgKind::Warning, mbOK);
  }
  // A failure matches neither branch above and goes back to the caller without a box from here.
  return outcome;
}

int RunMultigameBuild(const std::string& imageFile, TfMultigameProgress::TBuildWork work, QWidget* parent) {
  TfMultigameProgress window(parent);
  return window.Execute(imageFile, std::move(work));
}
