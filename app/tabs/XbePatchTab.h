#pragma once
// The "XBE-Patch" tab: a game executable, its title, and the retail/debug conversion.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFileDialog;
class TPathEdit;

class TXbePatchTab : public QWidget {
  Q_OBJECT
 public:
  // OpenXBEdialog is the window's open dialog, which the XBE tabs share with the job-file loading.
  explicit TXbePatchTab(TFileDialog& openXBEdialog, QWidget* parent = nullptr);

  // Picks an executable and shows its title; one that is not a console executable is refused.
  void cbePatchXBEFileButtonClick();
  // Converts the typed or chosen file, in place or into "Patched" + its name beside it.
  void btnPatchApplyPatchClick();

  TPathEdit* cbePatchXBEFile;
  QLineEdit* ePatchCurrentTitle;
  QCheckBox* cbPatchBackup;
  QPushButton* btnPatchApplyPatch;
  QLabel *lPatchXBEFile, *lPatchXBETitle;

 private:
  TFileDialog& FOpenXBEdialog;
};
