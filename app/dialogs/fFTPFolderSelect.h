#pragma once
// The FTP job dialog: a local folder or a disc image to send and the console folder it goes to, or a
// new console folder for a queued job. Its results become jobs of the FTP queue.
#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TfFTPFolderSelect;
}

class TfFTPFolderSelect : public QDialog {
  Q_OBJECT
 public:
  explicit TfFTPFolderSelect(QWidget* parent = nullptr);
  ~TfFTPFolderSelect() override;

  // Each shows the dialog in its mode and returns the modal result (1 = Ok, 2 = Cancel); the values
  // are written back whatever closed it. Target gets the target field, trimmed, with "/" appended when
  // it does not end in one; it is left as it was when the field is blank.
  int SelectFolderJob(std::string& folder, std::string& target);
  int SelectImageJob(std::string& imageFile, std::string& target);
  // Source is shown, not editable; Target comes in as the job's present console folder.
  int EditTarget(const std::string& source, std::string& target);

  // A picked image: its title joins the target field when the image is valid; an invalid one is
  // refused with a warning.
  void FilenameEdit1AfterDialog(const QString& fileName);
  // The console folder browser for the target field.
  void ComboEdit1ButtonClick();
  // Checks the fields; the first that fails shows its message and the dialog stays open.
  void btnOkClick();

  void reject() override;

  const std::string& ImageTitle() const { return FImageTitle; }

 private:
  void HidePanel(QWidget* panel);
  void WriteTarget(std::string& target) const;

  std::unique_ptr<Ui::TfFTPFolderSelect> ui;
  std::string FImageTitle;  // the console-safe title of the image picked last
};

// The FTP tab's Add Folder, Add ISO and Edit: the dialog in its three modes (see TfFTPFolderSelect).
int SelectFTPFolderJob(std::string& folder, std::string& target, QWidget* parent = nullptr);
int SelectFTPImageJob(std::string& imageFile, std::string& target, QWidget* parent = nullptr);
int EditFTPJobTarget(const std::string& source, std::string& target, QWidget* parent = nullptr);
