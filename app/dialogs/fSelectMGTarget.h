#pragma once
// The target dialog of the multigame tabs: the folder the MenuX menu files go into (folder variant)
// or the disc image to write (file variant). A missing folder is created, one level, after a question.
#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TfSelectMGTarget;
}

class TfSelectMGTarget : public QDialog {
  Q_OBJECT
 public:
  explicit TfSelectMGTarget(QWidget* parent = nullptr);
  ~TfSelectMGTarget() override;

  // Shows the dialog with an empty field; the field is written back whatever the result, which is
  // 1 (Ok) or 2 (Cancel).
  int ExecuteFolder(std::string& folder);
  int ExecuteFile(std::string& fileName);

  // The handlers, as the controls run them.
  void FilenameEdit1AfterDialog(const QString& chosen);
  void btnOkClick();
  // Escape and the close box cancel, as the Cancel button does.
  void reject() override;

 private:
  int Execute(bool file, std::string& value);
  // True when Folder stands (now); false when the user would not have it created.
  bool MakeMissingFolder(const std::string& folder);

  std::unique_ptr<Ui::TfSelectMGTarget> ui;
  bool FFileVariant = false;
};

// The target dialog for the MenuX menu files' folder, owned by Parent; 1 (Ok) or 2 (Cancel).
int SelectMultigameTargetFolder(std::string& folder, QWidget* parent = nullptr);
// The target dialog for the disc image to write.
int SelectMultigameTargetFile(std::string& fileName, QWidget* parent = nullptr);
