/*
 * Collects a local source and a console target folder for an FTP job, in one dialog with three
 * modes. Each mode method hides the panel it does not need, runs exec and then copies the fields
 * out through its reference parameters. btnOkClick is the way to mrOk: it throws at the first
 * field that fails and so never reaches done. FImageTitle is shared by the image picker and the
 * target browser, which both append it to a console folder.
 */
#include "app/dialogs/fFTPFolderSelect.h"

#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fXBoxFolderSelect.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/LangText.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "transfer/UploadPaths.h"
#include "transfer/uFTP.h"
#include "ui_fFTPFolderSelect.h"

#include <filesystem>

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string S(const QString& s) {
  return s.toStdString();
}

std::string Quote(const std::string& what, const char* english) {
  return Quoted(what) + " " + Lang.Text(english);
}

// field with "/" appended when it does not end in one
std::string Folder(const QString& field) {
  return WithSlash(S(field));
}

}  // namespace

TfFTPFolderSelect::TfFTPFolderSelect(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfFTPFolderSelect>()) {
  ui->setupUi(this);
  setWindowTitle(Tx("Selection"));
  ui->btnOk->setText(Tx("Ok"));
  ui->btnCancel->setText(Tx("Cancel"));
  ui->lSelectSourceDir->setText(Tx("Select source folder"));
  ui->lTargetSelect->setText(QStringLiteral("XBox ") + Tx("Target Folder"));
  ui->lSelectISOimage->setText(Tx("Select an ISO-File!"));
  ui->DirectoryEdit1->SetKind(TPathEdit::Folder);
  ui->FilenameEdit1->Filter = QStringLiteral("ISO File (*.iso)|*.iso");
  ui->FilenameEdit1->Title = QStringLiteral("Open");
  ui->ComboEdit1->SetOwnDialog(false);
  ui->ComboEdit1->setText(Q(Config.FTP.DefaultXboxDir));
  // Qt does not support exceptions leaving a slot, so the handlers that can throw run through
  // Guarded or Guard.
  connect(ui->FilenameEdit1, &TPathEdit::AfterDialog, this,
          [this](const QString& chosen) { Guarded([&] { FilenameEdit1AfterDialog(chosen); }); });
  connect(ui->ComboEdit1, &TPathEdit::ButtonClicked, this, Guard([this] { ComboEdit1ButtonClick(); }));
  connect(ui->btnOk, &QPushButton::clicked, this, Guard([this] { btnOkClick(); }));
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfFTPFolderSelect::~TfFTPFolderSelect() = default;

void TfFTPFolderSelect::reject() {
  done(mrCancel);
}

// Uses the maximum height because the current one may not be laid out before the first show. The
// form must therefore give both panels a finite maximum. Call it once per dialog and before exec,
// as every call takes the height off again.
void TfFTPFolderSelect::HidePanel(QWidget* panel) {
  const int lower = panel->maximumHeight();
  panel->hide();
  resize(width(), height() - lower);
}

void TfFTPFolderSelect::WriteTarget(std::string& target) const {
  // trimmed first, so blanks around the field never end up inside the console path
  const QString field = ui->ComboEdit1->text().trimmed();
  if (!field.isEmpty()) target = Folder(field);
}

int TfFTPFolderSelect::SelectFolderJob(std::string& folder, std::string& target) {
  HidePanel(ui->pISOSelect);
  const int result = exec();
  folder = S(ui->DirectoryEdit1->text());
  WriteTarget(target);
  return result;
}

int TfFTPFolderSelect::SelectImageJob(std::string& imageFile, std::string& target) {
  HidePanel(ui->pFolderSelect);
  const int result = exec();
  imageFile = S(ui->FilenameEdit1->text());
  WriteTarget(target);
  return result;
}

int TfFTPFolderSelect::EditTarget(const std::string& source, std::string& target) {
  // Disabling the field also makes btnOkClick skip the folder check, so a queued job can get a new
  // target even when its source is not a folder or no longer exists.
  ui->DirectoryEdit1->setEnabled(false);
  QPalette pal = ui->DirectoryEdit1->Edit()->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  ui->DirectoryEdit1->Edit()->setPalette(pal);
  ui->DirectoryEdit1->setText(Q(source));
  ui->ComboEdit1->setText(Q(target));
  HidePanel(ui->pISOSelect);
  const int result = exec();
  WriteTarget(target);
  return result;
}

void TfFTPFolderSelect::FilenameEdit1AfterDialog(const QString& fileName) {
  TFTPFileList job;
  job.SetKind(1);
  job.SetPath(S(fileName));
  // Stored before the validity check, so it belongs to the latest pick even when that image is
  // refused.
  FImageTitle = upload::ConsoleTitle(job.Title);
  if (!job.Valid) {
    ShowMessageBox(Quote(S(fileName), "does not seem like a XISO-File"), TMsgKind::Warning, mbOK);
    // Emptied so that btnOkClick stops at this field until another image is given.
    ui->FilenameEdit1->setText(QString());
    return;
  }
  const QString field = ui->ComboEdit1->text().trimmed();
  if (field.isEmpty() || FImageTitle.empty()) return;
  // With "/F/Games" in the field and "Racer" as the title, the target becomes "/F/Games/Racer/".
  ui->ComboEdit1->setText(Q(Folder(field) + FImageTitle + "/"));
}

void TfFTPFolderSelect::ComboEdit1ButtonClick() {
  std::string path;
  if (SelectXBoxDirectory(path, this) != mrOk) return;
  std::string field = WithSlash(path);
  // The title is added only in image mode, where this panel was not hidden. The browsed folder
  // replaces the whole field, unlike after picking an image.
  if (ui->pISOSelect->isVisibleTo(this) && !FImageTitle.empty()) field += FImageTitle + "/";
  ui->ComboEdit1->setText(Q(field));
}

void TfFTPFolderSelect::btnOkClick() {
  namespace fs = std::filesystem;
  // With an error_code the file system tests return false instead of throwing, so a path that
  // cannot be examined gets the same message as a missing one.
  std::error_code ec;
  if (ui->pFolderSelect->isVisibleTo(this) && ui->DirectoryEdit1->isEnabled()) {
    const std::string folder = S(ui->DirectoryEdit1->text());
    // Only the emptiness test trims; the path itself is tested as typed, since a folder name may
    // begin or end with a blank.
    if (ui->DirectoryEdit1->text().trimmed().isEmpty()) throw EZevroError(Lang.Text("Select source folder"));
    if (!fs::is_directory(folder, ec)) throw EZevroError(Quote(folder, "does not exists!"));
  }
  if (ui->pISOSelect->isVisibleTo(this)) {
    const std::string file = S(ui->FilenameEdit1->text());
    if (ui->FilenameEdit1->text().trimmed().isEmpty()) throw EZevroError(Lang.Text("Select an ISO-File!"));
    if (!fs::is_regular_file(file, ec)) throw EZevroError(Quote(file, "does not exists!"));
  }
  // Applies in all three modes. Only a blank field is refused; whether the folder exists on the
  // console is not asked here.
  if (ui->ComboEdit1->text().trimmed().isEmpty()) throw EZevroError(Lang.Text("Select target folder!"));
  done(mrOk);
}

// A new dialog for each call, because HidePanel changes the window for good and is never undone.
int SelectFTPFolderJob(std::string& folder, std::string& target, QWidget* parent) {
  TfFTPFolderSelect dialog(parent);
  return dialog.SelectFolderJob(folder, target);
}

int SelectFTPImageJob(std::string& imageFile, std::string& target, QWidget* parent) {
  TfFTPFolderSelect dialog(parent);
  return dialog.SelectImageJob(imageFile, target);
}

int EditFTPJobTarget(const std::string& source, std::string& target, QWidget* parent) {
  TfFTPFolderSelect dialog(parent);
  return dialog.EditTarget(source, target);
}
