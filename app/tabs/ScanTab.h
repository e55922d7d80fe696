#pragma once
// The "Scan Folders" tab: the images found below a folder, their summary and the buttons that hand
// them on to the extraction and the transfer queue.
#include <QWidget>
#include <string>

class QLabel;
class QPushButton;
class TExDragDrop;
class TFTPFileListHolder;
class TJobListPopup;
class TListView;
class TxISO;
class TxISOHolder;

class TScanTab : public QWidget {
  Q_OBJECT
 public:
  // Found holds the images found; ExtractJobs and FTPJobs are the queues they are handed on to.
  TScanTab(TxISOHolder& found, TxISOHolder& extractJobs, TFTPFileListHolder& ftpJobs,
           TJobListPopup& listPopup, QWidget* parent = nullptr);

  // Puts the tab's procedures into the list of found images.
  void WireModel();

  // Model procedures.
  void ScanJobAdded(TxISO* job);
  void ScanJobRemoved(const std::string& imageFile);
  // Select handler: the summary of the selected image and the enabled states.
  void LvScanSelectItem();

  // Buttons and the popup's Deselect All.
  void btnSFScanClick();
  void btnSFSelectAllClick();
  void mnuDeselectAllClick();
  void btnSFRemoveClick();
  void btnSFExtractiSelectedClick();
  void btnSFFTPSelectedClick();
  // The first folder among the dropped paths (the drop's first Count) is scanned.
  void ddScanFolderDropped(int count);
  // Asks, then empties the list (the popup's Remove All).
  void ClearJobList();
  // Replaces the list with the images found below Folder and says so.
  void ScanFolder(const std::string& folder);

  TListView* lvScan;
  QPushButton *btnSFScan, *btnSFSelectAll, *btnSFRemove, *btnSFExtractiSelected, *btnSFFTPSelected;
  QLabel *lScanXBETitile, *lScanFiles, *lScanFolders, *lScanTotalFound, *lScanTotalSize;
  QLabel *lScanXBETitileShow, *lScanFilesShow, *lScanFoldersShow, *lScanTotalFoundShow, *lScanTotalSizeShow;
  TExDragDrop* ddScanFolder;

 private:
  void UpdateScanTotals();
  void ShowAddedCount(int count);

  TxISOHolder& FScanJobs;
  TxISOHolder& FExtractJobs;
  TFTPFileListHolder& FFTPJobs;
};
