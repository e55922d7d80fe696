#pragma once
// The creation job dialog: the source folder of an image (a local folder, or a folder on the console
// chosen in the console folder browser), the target folder and the image's file name, proposed from
// the game's title or the console folder's name. The checks against the queue come after it closes.
#include <QDialog>
#include <memory>
#include <string>

class AppPaths;

namespace Ui {
class TfFolderSelect;
}

class TfFolderSelect : public QDialog {
  Q_OBJECT
 public:
  TfFolderSelect(const AppPaths& paths, QWidget* parent = nullptr);
  ~TfFolderSelect() override;

  // Shows the dialog for a local source (ExecuteLocal) or a console source (ExecuteFTP). Source, Target
  // and FileName are written back whatever the result (FileName with the extension ".iso"); the
  // result is 1 (Ok) or 2 (Cancel). In edit mode the source cannot be changed.
  int ExecuteLocal(bool editMode, std::string& source, std::string& target, std::string& fileName);
  int ExecuteFTP(bool editMode, std::string& source, std::string& target, std::string& fileName);

  // The handlers, as the controls run them.
  void deSelectSoureDirAfterDialog(const QString& chosen);
  void cbSelectionSourceDirButtonClick();
  void deSelectTargetDirDialog();
  void btnOkClick();
  // Escape and the close box cancel, as the Cancel button does.
  void reject() override;

 private:
  std::unique_ptr<Ui::TfFolderSelect> ui;

  int Execute(bool console, bool editMode, std::string& source, std::string& target, std::string& fileName);
  void ApplyLanguage();
  QString SourceText() const;

  std::string FDefaultTarget;
  bool FConsoleSource = false;
};

// Sets up or edits a creation job with a local source folder; 1 (Ok) or 2 (Cancel).
int SelectCreateJob(const AppPaths& paths, bool editMode, std::string& source, std::string& target,
                    std::string& fileName, QWidget* parent = nullptr);
// The same with a source folder on the console.
int SelectFTPCreateJob(const AppPaths& paths, bool editMode, std::string& source, std::string& target,
                       std::string& fileName, QWidget* parent = nullptr);
