#include "app/tabs/XbeTitleTab.h"

#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialog.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/PathEdit.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

using namespace tabs;

TXbeTitleTab::TXbeTitleTab(TFileDialog& openXBEdialog, QWidget* parent)
    : QWidget(parent), FOpenXBEdialog(openXBEdialog) {
  setObjectName(QStringLiteral("tabEditXBETitle"));

  lRenameXBEFile = Label(this, "lRenameXBEFile", QStringLiteral("XBE-File:"));
  lRenameXBETitle = Label(this, "lRenameXBETitle", QStringLiteral("Title:"));
  lRenameXBENewTitle = Label(this, "lRenameXBENewTitle", QStringLiteral("New Title:"));
  ceRenameXBEFile = Named(new TPathEdit(TPathEdit::File), "ceRenameXBEFile");
  ceRenameXBEFile->SetOwnDialog(false);
  eRenameXBETitle = Named(new QLineEdit, "eRenameXBETitle");
  eRenameXBETitle->setReadOnly(true);
  eRenameXBENewTitle = Named(new QLineEdit, "eRenameXBENewTitle");
  eRenameXBENewTitle->setMaxLength(40);
  cbRenameXBEMakeBackup = Named(new QCheckBox(QStringLiteral("Create a new file")), "cbRenameXBEMakeBackup");
  cbRenameXBEMakeBackup->setChecked(true);
  btnRenameXBEEdit = Button(this, "btnRenameXBEEdit", QStringLiteral("Edit Title"));
  XbeForm(this,
          {{lRenameXBEFile, ceRenameXBEFile},
           {lRenameXBETitle, eRenameXBETitle},
           {lRenameXBENewTitle, eRenameXBENewTitle}},
          cbRenameXBEMakeBackup, btnRenameXBEEdit);
  connect(ceRenameXBEFile, &TPathEdit::ButtonClicked, this, Guard([this] { ceRenameXBEFileButtonClick(); }));
  connect(btnRenameXBEEdit, &QPushButton::clicked, this, Guard([this] { btnRenameXBEEditClick(); }));
}

void TXbeTitleTab::ceRenameXBEFileButtonClick() {
  BrowseXbe(FOpenXBEdialog, this, ceRenameXBEFile, eRenameXBETitle);
}

void TXbeTitleTab::btnRenameXBEEditClick() {
  const std::string file = CheckedXbeFile(ceRenameXBEFile);
  const std::string newTitle = Trimmed(eRenameXBENewTitle->text()).toStdString();
  if (newTitle.empty()) throw EZevroError(Lang.Text("Select a new xbe-title"));
  const bool keep = cbRenameXBEMakeBackup->isChecked();
  SetXbeTitle(file, newTitle, keep);
  const std::filesystem::path written =
      keep ? std::filesystem::path(file).parent_path() / "renamed.xbe" : std::filesystem::path(file);
  const std::string readBack = ReadXbeTitle(written.string());
  eRenameXBETitle->setText(QString::fromStdString(readBack));
  if (readBack != newTitle) throw EZevroError(Lang.Text("Error!"));
  ShowMessageBox(Lang.Text("Finished"), TMsgKind::Information, mbOK);
}
