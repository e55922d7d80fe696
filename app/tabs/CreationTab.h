#pragma once
// The "ISO Creation" tab: the creation queue's list, its totals and its buttons; the list mirrors the
// queue through the queue's procedures and each job's status procedure.
#include <QWidget>
#include <string>

class AppPaths;
class QAction;
class QLabel;
class QPushButton;
class TExDragDrop;
class TImageList;
class TJobListPopup;
class TListView;
class TcISO;
class TcISOHolder;

class TCreationTab : public QWidget {
  Q_OBJECT
 public:
  // Pictures gives the rows' pictures; SaveJob is the Save Job item that follows the Start button;
  // Paths is the program folder the job dialog reads its defaults from.
  TCreationTab(TcISOHolder& jobs, const AppPaths& paths, const TImageList& pictures, TJobListPopup& listPopup,
               QAction* saveJob, QWidget* parent = nullptr);

  // Puts the tab's procedures into the queue (the files count stays unreported).
  void WireModel();

  // Model procedures.
  void CreateJobAdded(TcISO* job);
  void CreateJobRemoved(const std::string& source);
  void CreateTotalsChanged();
  void CreateJobStatus(const TcISO* job, const std::string& status);
  // Change handler (selection, row added, row removed): the enabled states.
  void lvCreateISOChange();
  // The totals of the queue as it stands.
  void UpdateCreateTotals();

  // Buttons.
  void btnCrAddFolderClick();
  void btnCrAddFTPFolderClick();
  void btnCrEditClick();
  void btnCrRemoveClick();
  void btnCrStartClick();
  // Game folders dropped on the list (the drop's first Count paths).
  void ddCreateDropped(int count);
  // Asks, then empties the queue (the popup's Remove All).
  void ClearJobList();

  TListView* lvCreateISO;
  QPushButton *btnCrAddFolder, *btnCrAddFTPFolder, *btnCrEdit, *btnCrRemove, *btnCrStart;
  QLabel *lCrTotaltoCreate, *lCrTotalSize, *lCrTotaltoCreateShow, *lCrTotalSizeShow;
  TExDragDrop* ddCreate;

 private:
  TcISOHolder& FCreateJobs;
  const AppPaths& FPaths;
  const TImageList& FPictures;
  QAction* FSaveJob;
};
