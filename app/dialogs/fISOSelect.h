#pragma once
// The extraction job dialog: the image to extract and the folder to extract it to, optionally a
// sub-folder named after the game's title. A new job comes back opened on its image with its target
// set; an edit changes only a queued job's target.
#include <QDialog>
#include <memory>
#include <string>

class AppPaths;
class TxISO;

namespace Ui {
class TfISOSelect;
}

class TfISOSelect : public QDialog {
  Q_OBJECT
 public:
  TfISOSelect(const AppPaths& paths, QWidget* parent = nullptr);
  ~TfISOSelect() override;

  // A new job: on Ok (1) Job is the job, opened on the chosen image with its target set; on Cancel
  // (2) Job is empty.
  int ExecuteNew(std::unique_ptr<TxISO>& job);
  // A queued job: on Ok its target folder is the one chosen; the image cannot be changed.
  int ExecuteEdit(TxISO& job);

  // The handlers, as the controls run them.
  void feISOSelectAfterDialog(const QString& chosen);
  void deTargetDirSelectDialog();
  void btnOkClick();
  // Escape and the close box cancel, as the Cancel button does.
  void reject() override;

 private:
  std::unique_ptr<Ui::TfISOSelect> ui;

  void ApplyLanguage();

  std::string FDefaultTarget;
  TxISO* FJob = nullptr;
  std::unique_ptr<TxISO> FNewJob;
  std::string FSafeTitle;
};

// Sets up a new extraction job in the dialog: 1 (Ok) with Job holding it, or 2 (Cancel).
int SelectExtractJob(const AppPaths& paths, std::unique_ptr<TxISO>& job, QWidget* parent = nullptr);
// Lets the user change a queued job's target folder: 1 (Ok, the job's target changed) or 2 (Cancel).
int EditExtractJob(const AppPaths& paths, TxISO& job, QWidget* parent = nullptr);
