#include "app/tabs/XbePatchTab.h"

#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialog.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/PathEdit.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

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
  connect(cbePatchXBEFile, &TPathEdit::ButtonClicked, this, Guard([this] { cbePatchXBEFileButtonClick(); }));
  connect(btnPatchApplyPatch, &QPushButton::clicked, this, Guard([this] { btnPatchApplyPatchClick(); }));
}

void TXbePatchTab::cbePatchXBEFileButtonClick() {
  BrowseXbe(FOpenXBEdialog, this, cbePatchXBEFile, ePatchCurrentTitle);
}

void TXbePatchTab::btnPatchApplyPatchClick() {
  const std::string file = CheckedXbeFile(cbePatchXBEFile);
  const std::string copyName = cbPatchBackup->isChecked()
                                   ? "Patched" + std::filesystem::path(file).filename().string()
                                   : std::string();
  PatchXbe(file, copyName);
  ShowMessageBox(Lang.Text("Finished"), TMsgKind::Information, mbOK);
}
