#pragma once
// The "Edit XBE-Title" tab: a game executable, its title, and the new title written and read back.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFileDialog;
class TPathEdit;

class TXbeTitleTab : public QWidget {
  Q_OBJECT
 public:
  // OpenXBEdialog is the window's open dialog, which the XBE tabs share with the job-file loading.
  explicit TXbeTitleTab(TFileDialog& openXBEdialog, QWidget* parent = nullptr);

  // Picks an executable and shows its title; one that is not a console executable is refused.
  void ceRenameXBEFileButtonClick();
  // Writes the new title into "renamed.xbe" beside the file (which then replaces the file unless a
  // new file is wanted) and verifies it by reading it back.
  void btnRenameXBEEditClick();

  TPathEdit* ceRenameXBEFile;
  QLineEdit *eRenameXBETitle, *eRenameXBENewTitle;
  QCheckBox* cbRenameXBEMakeBackup;
  QPushButton* btnRenameXBEEdit;
  QLabel *lRenameXBEFile, *lRenameXBETitle, *lRenameXBENewTitle;

 private:
  TFileDialog& FOpenXBEdialog;
};
