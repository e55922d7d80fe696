#pragma once
// The "Scan Folders" tab: the images found below a folder, their summary and the buttons that hand
// them on.
#include <QWidget>
#include <string>

class QLabel;
class QPushButton;
class TExDragDrop;
class TListView;
class TPopupMenu;
class TxISO;
class TxISOHolder;

class TScanTab : public QWidget {
  Q_OBJECT
 public:
  TScanTab(TxISOHolder& found, TPopupMenu& listPopup, QWidget* parent = nullptr);

  // Puts the tab's procedures into the list of found images.
  void WireModel();

  // Model procedures.
  void ScanJobAdded(TxISO* job);
  void ScanJobRemoved(const std::string& imageFile);
  // Select handler: the summary of the selected image and the enabled states.
  void LvScanSelectItem();

  TListView* lvScan;
  QPushButton *btnSFScan, *btnSFSelectAll, *btnSFRemove, *btnSFExtractiSelected, *btnSFFTPSelected;
  QLabel *lScanXBETitile, *lScanFiles, *lScanFolders, *lScanTotalFound, *lScanTotalSize;
  QLabel *lScanXBETitileShow, *lScanFilesShow, *lScanFoldersShow, *lScanTotalFoundShow, *lScanTotalSizeShow;
  TExDragDrop* ddScanFolder;

 private:
  void UpdateScanTotals();

  TxISOHolder& FScanJobs;
};
