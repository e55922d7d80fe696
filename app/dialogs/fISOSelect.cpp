#include "app/dialogs/fISOSelect.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/ModalResult.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialogs.h"
#include "app/seams/LangText.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"

#include "ui_fISOSelect.h"

namespace {

// The text the reader gives an image whose descriptor it found.
constexpr const char* kIdentifierFound = "Identifier found - [OK!]";

}  // namespace

TfISOSelect::TfISOSelect(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfISOSelect>()) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  ui->feISOSelect->SetKind(TPathEdit::File);
  ui->feISOSelect->Filter = QStringLiteral("XDFS ISO (*.iso)|*.iso");
  ui->feISOSelect->SetTypingAllowed(false);
  ui->deTargetDirSelect->SetKind(TPathEdit::Folder);
  // The target dialog starts at the default folder whatever the field holds, so it is run here.
  ui->deTargetDirSelect->SetOwnDialog(false);

  // FormCreate.
  ApplyLanguage();
  FDefaultTarget = ReadLegacySetting(paths, "ISOExtract", "Defpath", "");
  ui->cbXBETitledDir->setChecked(ReadLegacySetting(paths, "ISOExtract", "SubDir", "1") == "1");

  connect(ui->feISOSelect, &TPathEdit::AfterDialog, this,
          [this](const QString& chosen) { Guarded([&] { feISOSelectAfterDialog(chosen); }); });
  connect(ui->deTargetDirSelect, &TPathEdit::ButtonClicked, this,
          Guard([this] { deTargetDirSelectDialog(); }));
  connect(ui->btnOk, &QPushButton::clicked, this, Guard([this] { btnOkClick(); }));
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfISOSelect::~TfISOSelect() = default;

void TfISOSelect::ApplyLanguage() {
  setWindowTitle(Tx("Selection"));
  ui->lISOSelect->setText(TxColon("ISO-File to extract"));
  ui->lTargetSelect->setText(TxColon("Target Folder"));
  ui->cbXBETitledDir->setText(TxColon("Make sub-folder named to Title"));
  ui->btnOk->setText(Tx("Ok"));
  ui->btnCancel->setText(Tx("Cancel"));
}

int TfISOSelect::ExecuteNew(std::unique_ptr<TxISO>& job) {
  FNewJob = std::make_unique<TxISO>();
  FJob = FNewJob.get();
  const int result = exec();
  // A cancelled job is freed with the dialog.
  job = result == mrOk ? std::move(FNewJob) : nullptr;
  FJob = nullptr;
  return result;
}

int TfISOSelect::ExecuteEdit(TxISO& job) {
  FJob = &job;
  ui->feISOSelect->setEnabled(false);
  ui->feISOSelect->setText(QString::fromStdString(job.ImageFile));
  ui->deTargetDirSelect->setText(QString::fromStdString(job.TargetFolder));
  FSafeTitle = TitleFolderName(job);
  const int result = exec();
  FJob = nullptr;
  return result;
}

void TfISOSelect::feISOSelectAfterDialog(const QString& chosen) {
  FSafeTitle.clear();
  // The open records a failed descriptor check instead of refusing; Ok looks at it.
  FJob->Open(chosen.toStdString());
  FSafeTitle = TitleFolderName(*FJob);
}

void TfISOSelect::deTargetDirSelectDialog() {
  TPathEdit* field = ui->deTargetDirSelect;
  QString chosen = FileDialogs().BrowseFolder(this, QString::fromStdString(FDefaultTarget), QString());
  if (chosen.isEmpty()) return;
  if (ui->feISOSelect->text().isEmpty()) {
    // Without an image there is no title to name a sub-folder after.
    field->setText(chosen);
    return;
  }
  if (ui->cbXBETitledDir->isChecked())
    chosen = QString::fromStdString(WithSlash(chosen.toStdString()) + FSafeTitle);
  field->setText(chosen);
  field->FocusNext();
}

void TfISOSelect::btnOkClick() {
  if (ui->feISOSelect->isEnabled()) {
    const std::string image = ui->feISOSelect->text().toStdString();
    if (image.empty()) throw EZevroError(Lang.Text("Select an ISO-File!"));
    if (!EntryExists(image)) throw EZevroError(Quoted(image) + " " + Lang.Text("does not exists!"));
    // An image without the descriptor would extract nothing: it is never queued.
    if (FJob->ImageFile != image || !FJob->Valid || FJob->IdentifyResult != kIdentifierFound)
      throw EZevroError(Quoted(image) + " " + Lang.Text("does not seem like a XISO-File"));
  }

  const QString typed = ui->deTargetDirSelect->text();
  if (typed.trimmed().isEmpty()) throw EZevroError(Lang.Text("Select target folder!"));
  // A relative target would mean whatever folder is current when the job runs.
  const std::string target = AbsolutePath(typed.toStdString());
  ui->deTargetDirSelect->setText(QString::fromStdString(target));
  if (!IsFolderPath(target)) {
    // The queue window creates it when the job runs.
    if (ShowMessageBox(Quoted(target) + " " + Lang.Text("does not exists, create ?"), TMsgKind::Confirmation,
                       mbYes | mbNo) != idYes)
      return;
  } else {
    TDirectoryInfo info;
    GetDirectoryInfo(target, false, info);
    // Sub-folders count too; dot-names do not.
    if (info.Files > 0) throw EZevroError(Lang.Text("Target folder is not empty!"));
  }
  FJob->SetTarget(WithSlash(target));
  done(mrOk);
}

void TfISOSelect::reject() {
  done(mrCancel);
}

int SelectExtractJob(const AppPaths& paths, std::unique_ptr<TxISO>& job, QWidget* parent) {
  TfISOSelect dialog(paths, parent);
  return dialog.ExecuteNew(job);
}

int EditExtractJob(const AppPaths& paths, TxISO& job, QWidget* parent) {
  TfISOSelect dialog(paths, parent);
  return dialog.ExecuteEdit(job);
}
