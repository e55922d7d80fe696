#include "app/tabs/XbePatchTab.h"

#include "app/seams/FileDialog.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/PathEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tabs;

TXbePatchTab::TXbePatchTab(TFileDialog& openXBEdialog, QWidget* parent)
    : QWidget(parent), FOpenXBEdialog(openXBEdialog) {
  setObjectName(QStringLiteral("tabXBEPatch"));

  lPatchXBEFile = Label(this, "lPatchXBEFile", QStringLiteral("XBE-File:"));
  lPatchXBETitle = Label(this, "lPatchXBETitle", QStringLiteral("Title:"));
  cbePatchXBEFile = Named(new TPathEdit(TPathEdit::File), "cbePatchXBEFile");
  cbePatchXBEFile->SetOwnDialog(false);
  ePatchCurrentTitle = Named(new QLineEdit, "ePatchCurrentTitle");
  ePatchCurrentTitle->setReadOnly(true);
  cbPatchBackup = Named(new QCheckBox(QStringLiteral("Create a new file")), "cbPatchBackup");
  cbPatchBackup->setChecked(true);
  btnPatchApplyPatch = Button(this, "btnPatchApplyPatch", QStringLiteral("Apply patch"));
  XbeForm(this, {{lPatchXBEFile, cbePatchXBEFile}, {lPatchXBETitle, ePatchCurrentTitle}}, cbPatchBackup,
          btnPatchApplyPatch);
}
