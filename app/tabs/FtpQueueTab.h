#pragma once
// The "FTP" tab: the console transfer queue's list, its summary and its buttons; the list mirrors the
// queue through the queue's procedures and each job's status procedure.
#include <QWidget>
#include <string>

class QAction;
class QLabel;
class QPushButton;
class TExDragDrop;
class TFTPFileList;
class TFTPFileListHolder;
class TJobListPopup;
class TListView;

class TFtpQueueTab : public QWidget {
  Q_OBJECT
 public:
  // SaveJob is the Save Job item that follows the Start button.
  TFtpQueueTab(TFTPFileListHolder& jobs, TJobListPopup& listPopup, QAction* saveJob,
               QWidget* parent = nullptr);

  // Puts the tab's procedures into the queue.
  void WireModel();

  // Model procedures.
  void FTPJobAdded(TFTPFileList* job);
  void FTPJobRemoved(const std::string& path);
  void FTPJobStatus(const TFTPFileList* job, const std::string& status);
  // Select handler: the counts of the selected job and the enabled states.
  void lvFTPSelectItem();
  // Buttons. Start: the whole queue in the batch upload window, then "FTP Finished" or "FTP Aborted"
  // (a failure's message the window has shown already).
  void btnFTPAddFolderClick();
  void btnFTPAddISOClick();
  void btnFTPEditClick();
  void btnFTPRemoveClick();
  void btnFTPTransferClick();
  // Folders and images dropped on the list (the drop's first Count paths).
  void ddFTPDropped(int count);
  // Asks, then empties the queue (the popup's Remove All).
  void ClearJobList();

  TListView* lvFTP;
  QPushButton *btnFTPAddFolder, *btnFTPAddISO, *btnFTPEdit, *btnFTPRemove, *btnFTPTransfer;
  QLabel *lFTPXbeTitle, *lFTPFiles, *lFTPFolders, *lFTPTotalFTPs, *lFTPTotalSize;
  QLabel *lFTPXbeTitleShow, *lFTPFilesShow, *lFTPFoldersShow, *lFTPTotalFTPsShow, *lFTPTotalSizeShow;
  TExDragDrop* ddFTP;

 private:
  void UpdateFTPTotals();

  TFTPFileListHolder& FFTPJobs;
  QAction* FSaveJob;
};
