#include "app/tabs/XbeTitleTab.h"

#include "app/seams/FileDialog.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/PathEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
}
