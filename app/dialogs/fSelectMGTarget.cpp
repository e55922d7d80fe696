/*
 * One dialog serves two questions, a target folder or a target file. Execute records the variant
 * in FFileVariant before the window runs, and btnOkClick reads it to know which field to check. Ok
 * goes through a blank test, an absolute path test and MakeMissingFolder in that order; a throw or
 * a No on the way skips done(mrOk), so the dialog is not accepted.
 */
#include "app/dialogs/fSelectMGTarget.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/ModalResult.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialogs.h"
#include "app/seams/LangText.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/TextCodec.h"

#include "ui_fSelectMGTarget.h"

#include <sys/stat.h>
#include <QPushButton>
#include <filesystem>

TfSelectMGTarget::TfSelectMGTarget(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfSelectMGTarget>()) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  ui->FilenameEdit1->SetKind(TPathEdit::File);
  ui->FilenameEdit1->Filter = QStringLiteral("ISO-File (*.iso)|*.iso");
  // The image field's button opens a save dialog.
  ui->FilenameEdit1->SetOwnDialog(false);
  ui->DirectoryEdit1->SetKind(TPathEdit::Folder);

  connect(ui->FilenameEdit1, &TPathEdit::ButtonClicked, this, Guard([this] {
            int index = 1;
            const QString chosen = FileDialogs().SaveFile(this, ui->FilenameEdit1->Filter, index,
                                                          ui->FilenameEdit1->text(), QString());
            // An empty name means nothing was chosen, and the field keeps its text.
            if (!chosen.isEmpty()) FilenameEdit1AfterDialog(chosen);
          }));
  connect(ui->btnOk, &QPushButton::clicked, this, Guard([this] { btnOkClick(); }));
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfSelectMGTarget::~TfSelectMGTarget() = default;

int TfSelectMGTarget::ExecuteFolder(std::string& folder) {
  return Execute(false, folder);
}

int TfSelectMGTarget::ExecuteFile(std::string& fileName) {
  return Execute(true, fileName);
}

int TfSelectMGTarget::Execute(bool file, std::string& value) {
  FFileVariant = file;
  setWindowTitle(Tx(file ? "Select a filename" : "Select target folder!"));
  // Only the panel of this variant is shown; the window shrinks by the other one.
  ui->pFileSelect->setVisible(file);
  ui->pDirectoryselect->setVisible(!file);
  TPathEdit* field = file ? ui->FilenameEdit1 : ui->DirectoryEdit1;
  // The caller's value is not shown as a starting point; it is only overwritten after exec, on
  // Cancel as well.
  field->setText(QString());
  field->Edit()->setFocus();
  const int result = exec();
  value = field->text().toStdString();
  return result;
}

void TfSelectMGTarget::FilenameEdit1AfterDialog(const QString& chosen) {
  // A file picked in the dialog is an image; a name typed into the field keeps its extension.
  std::filesystem::path file = chosen.toStdString();
  // "game" and "game.bin" both become "game.iso", while "game.ISO" stays as picked because the
  // comparison ignores case.
  if (LowerAscii(file.extension().string()) != ".iso") file.replace_extension(".iso");
  ui->FilenameEdit1->setText(QString::fromStdString(file.string()));
}

bool TfSelectMGTarget::MakeMissingFolder(const std::string& folder) {
  if (IsFolderPath(folder)) return true;
  if (ShowMessageBox(Quoted(folder) + " " + Lang.Text("does not exists, create ?"), TMsgKind::Confirmation,
                     mbYes | mbNo) != idYes)
    return false;
  // One level only.
  if (::mkdir(folder.c_str(), 0777) != 0 && !IsFolderPath(folder))
    throw EZevroError(Quoted(folder) + " " + Lang.Text("can not be created!"));
  return true;
}

void TfSelectMGTarget::btnOkClick() {
  TPathEdit* field = FFileVariant ? ui->FilenameEdit1 : ui->DirectoryEdit1;
  const std::string typed = field->text().toStdString();
  if (field->text().trimmed().isEmpty())
    throw EZevroError(Lang.Text(FFileVariant ? "Select a filename" : "Select target folder!"));
  // A path without a folder of its own would mean whatever folder is current: it cannot be made.
  if (!std::filesystem::path(typed).is_absolute())
    throw EZevroError(Quoted(typed) + " " + Lang.Text("can not be created!"));
  // For "/games/menu.iso" the folder to check is "/games". The image itself is neither created nor
  // tested here.
  const std::string folder = FFileVariant ? std::filesystem::path(typed).parent_path().string() : typed;
  if (!MakeMissingFolder(folder)) return;
  done(mrOk);
}

void TfSelectMGTarget::reject() {
  // QDialog's own reject would end with 0, but callers are promised 1 or 2.
  done(mrCancel);
}

int SelectMultigameTargetFolder(std::string& folder, QWidget* parent) {
  TfSelectMGTarget dialog(parent);
  return dialog.ExecuteFolder(folder);
}

int SelectMultigameTargetFile(std::string& fileName, QWidget* parent) {
  TfSelectMGTarget dialog(parent);
  return dialog.ExecuteFile(fileName);
}
