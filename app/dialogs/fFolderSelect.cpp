/*
 * Sets up an image creation job from a source folder, a target folder and a file name.
 * ExecuteLocal and ExecuteFTP both lead to Execute, which notes the kind of source in
 * FConsoleSource, fills the fields, runs the dialog and copies the fields back. Picking a source
 * proposes the file name, and btnOkClick checks everything before it ends the dialog with mrOk. A
 * thrown error or a refused question leaves that handler early, so the dialog stays open with its
 * entries.
 */
#include "app/dialogs/fFolderSelect.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fXBoxFolderSelect.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialogs.h"
#include "app/seams/LangText.h"
#include "core/uISOCreate.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"

#include "ui_fFolderSelect.h"

#include <sys/stat.h>

TfFolderSelect::TfFolderSelect(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfFolderSelect>()) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  ui->deSelectSoureDir->SetKind(TPathEdit::Folder);
  // With typing off, a local source comes from the folder dialog, whose AfterDialog signal then
  // proposes the file name.
  ui->deSelectSoureDir->SetTypingAllowed(false);
  // The console field's button opens the console folder browser.
  ui->cbSelectionSourceDir->SetOwnDialog(false);
  ui->deSelectTargetDir->SetKind(TPathEdit::Folder);
  // The target dialog starts at the default folder whatever the field holds, so it is run here.
  ui->deSelectTargetDir->SetOwnDialog(false);

  // FormCreate.
  FDefaultTarget = ReadLegacySetting(paths, "ISOCreate", "Defpath", "");
  ApplyLanguage();

  connect(ui->deSelectSoureDir, &TPathEdit::AfterDialog, this,
          [this](const QString& chosen) { Guarded([&] { deSelectSoureDirAfterDialog(chosen); }); });
  connect(ui->cbSelectionSourceDir, &TPathEdit::ButtonClicked, this,
          Guard([this] { cbSelectionSourceDirButtonClick(); }));
  connect(ui->deSelectTargetDir, &TPathEdit::ButtonClicked, this,
          Guard([this] { deSelectTargetDirDialog(); }));
  connect(ui->btnOk, &QPushButton::clicked, this, Guard([this] { btnOkClick(); }));
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfFolderSelect::~TfFolderSelect() = default;

void TfFolderSelect::ApplyLanguage() {
  setWindowTitle(Tx("Selection"));
  ui->lSelectSourceDir->setText(TxColon("Source Folder"));
  ui->lSelectFPTSource->setText(TxColon("Source Folder"));
  ui->lTargetSelect->setText(TxColon("Target Folder"));
  ui->lISOFileName->setText(TxColon("Filename"));
  ui->btnOk->setText(Tx("Ok"));
  ui->btnCancel->setText(Tx("Cancel"));
}

int TfFolderSelect::ExecuteLocal(bool editMode, std::string& source, std::string& target,
                                 std::string& fileName) {
  return Execute(false, editMode, source, target, fileName);
}

int TfFolderSelect::ExecuteFTP(bool editMode, std::string& source, std::string& target,
                               std::string& fileName) {
  return Execute(true, editMode, source, target, fileName);
}

int TfFolderSelect::Execute(bool console, bool editMode, std::string& source, std::string& target,
                            std::string& fileName) {
  // Must be set before exec, because SourceText and btnOkClick use it to choose the source field
  // and its checks.
  FConsoleSource = console;
  TPathEdit* sourceField = console ? ui->cbSelectionSourceDir : ui->deSelectSoureDir;
  ui->deSelectTargetDir->setText(QString::fromStdString(target));
  sourceField->setText(QString::fromStdString(source));
  ui->eISOFileName->setText(QString::fromStdString(fileName));
  // Edit mode only locks the field; btnOkClick still checks the source, so a local folder that has
  // since vanished keeps Ok from succeeding.
  sourceField->setEnabled(!editMode);
  // Only the panel of this source is shown; the window shrinks by the other one.
  ui->pSelectFTP->setVisible(console);
  ui->pSelectLocal->setVisible(!console);
  const int result = exec();
  source = sourceField->text().toStdString();
  target = ui->deSelectTargetDir->text().toStdString();
  // The field itself never gets the extension from btnOkClick, so it is added here too; the caller
  // then receives the same name that was tested for overwriting.
  fileName = WithIsoExtension(ui->eISOFileName->text().toStdString());
  return result;
}

QString TfFolderSelect::SourceText() const {
  return (FConsoleSource ? ui->cbSelectionSourceDir : ui->deSelectSoureDir)->text();
}

void TfFolderSelect::deSelectSoureDirAfterDialog(const QString& chosen) {
  // The title as it stands; a character a file name cannot hold is caught by Ok.
  const std::string title = ReadXbeTitle(DefaultXbeOf(chosen.toStdString()));
  // Replaces whatever name was in the field, including one the user typed: the title "Racer" gives
  // "Racer.iso".
  ui->eISOFileName->setText(QString::fromStdString(title + ".iso"));
}

void TfFolderSelect::cbSelectionSourceDirButtonClick() {
  std::string path;
  // A cancelled browser leaves both the source and the file name as they were.
  if (SelectXBoxDirectory(path, this) != mrOk) return;
  ui->cbSelectionSourceDir->setText(QString::fromStdString(path));
  // The name proposed is the console folder's own.
  ui->eISOFileName->setText(QString::fromStdString(LastComponent(path) + ".iso"));
  ui->cbSelectionSourceDir->FocusNext();
}

void TfFolderSelect::deSelectTargetDirDialog() {
  const QString chosen = FileDialogs().BrowseFolder(this, QString::fromStdString(FDefaultTarget), QString());
  // An empty answer means no folder was chosen, and the present target is kept.
  if (chosen.isEmpty()) return;
  ui->deSelectTargetDir->setText(chosen);
  ui->deSelectTargetDir->FocusNext();
}

void TfFolderSelect::btnOkClick() {
  const std::string source = SourceText().toStdString();
  if (SourceText().trimmed().isEmpty()) throw EZevroError(Lang.Text("Select source folder"));
  // A console source only has to be non-blank; its existence and its Default.xbe are not checked
  // here.
  if (!FConsoleSource) {
    if (!IsFolderPath(source))
      throw EZevroError(Lang.Text("Source Folder") + Quoted(source) + " " + Lang.Text("does not exists!"));
    if (!HasDefaultXbe(source)) throw EZevroError("\"Default.xbe\" " + Lang.Text("does not exists!"));
  }

  const QString typed = ui->deSelectTargetDir->text();
  if (typed.trimmed().isEmpty()) throw EZevroError(Lang.Text("Select target folder!"));
  // A relative target would mean whatever folder is current when the job runs.
  const std::string target = AbsolutePath(typed.toStdString());
  // Written back because Execute takes the target from the field after exec, so the caller gets
  // the absolute path. It stays there even when a later check fails.
  ui->deSelectTargetDir->setText(QString::fromStdString(target));
  // mkdir creates just the last component, so "/a/b/c" needs "/a/b" to exist. If it fails, the
  // second IsFolderPath still accepts a folder that appeared after the first test. A folder made
  // here remains even when a later check or answer keeps the dialog open.
  if (!IsFolderPath(target)) {
    if (ShowMessageBox(Quoted(target) + " " + Lang.Text("does not exists, create ?"), TMsgKind::Confirmation,
                       mbYes | mbNo) != idYes)
      return;
    // One level only.
    if (::mkdir(target.c_str(), 0777) != 0 && !IsFolderPath(target))
      throw EZevroError(Quoted(target) + " " + Lang.Text("can not be created!"));
  }

  const QString name = ui->eISOFileName->text();
  if (name.isEmpty()) throw EZevroError(Lang.Text("Select a filename"));
  // Runs before the name is joined to the target, where a "/" would point into another folder. The
  // focus is set before the throw, which ends the handler.
  for (QChar c : QStringLiteral("\\/*?|:<>\"")) {
    if (name.contains(c)) {
      ui->eISOFileName->setFocus();
      throw EZevroError(Lang.Text("Invalid characters in filename"));
    }
  }
  // The overwrite test needs the final name: typing "game" has to find an existing "game.iso".
  const std::string image = WithIsoExtension(name.toStdString());
  if (EntryExists(WithSlash(target) + image) &&
      ShowMessageBox(Quoted(image) + " " + Lang.Text("allready exists overwrite ?"), TMsgKind::Confirmation,
                     mbYes | mbNo) != idYes)
    return;
  done(mrOk);
}

// QDialog's own reject would end with 0, which is not the 2 that callers expect for a cancel.
void TfFolderSelect::reject() {
  done(mrCancel);
}

// A new dialog for each call, so no field text, locked source or FConsoleSource carries over from
// an earlier job.
int SelectCreateJob(const AppPaths& paths, bool editMode, std::string& source, std::string& target,
                    std::string& fileName, QWidget* parent) {
  TfFolderSelect dialog(paths, parent);
  return dialog.ExecuteLocal(editMode, source, target, fileName);
}

int SelectFTPCreateJob(const AppPaths& paths, bool editMode, std::string& source, std::string& target,
                       std::string& fileName, QWidget* parent) {
  TfFolderSelect dialog(paths, parent);
  return dialog.ExecuteFTP(editMode, source, target, fileName);
}
