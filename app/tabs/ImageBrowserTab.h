#pragma once
// The "ISO Explore" tab: the folders and files of an image or of a disc in a drive, their summary,
// and the drives found at start-up.
#include "drive/DriveDiscovery.h"

#include <QWidget>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TExDragDrop;
class TImageList;
class TListView;
class TPopupMenu;
class TxISO;

class TImageBrowserTab : public QWidget {
  Q_OBJECT
 public:
  // Image is the browsed image or disc; Pictures gives the tree's and rows' pictures.
  TImageBrowserTab(TxISO& image, const TImageList& pictures, QWidget* parent = nullptr);

  // The drives discovery found and the drive object that reads them: with none the drive controls
  // stay hidden, else they show the drives with the first selected.
  void ShowDrives(TCDROM* drive, const std::vector<TCDDrives>& drives);

  QTreeWidget* tvExplore;
  TListView* lvExplore;
  QLabel *lExpXBETitle, *lExpFiles, *lExpFolders, *lExpTotalSize;
  QLabel *lExpXBETitleShow, *lExpFilesShow, *lExpFoldersShow, *lExpTotalSizeShow;
  QPushButton *btnExpLoadISO, *btnExpExploreCD;
  QComboBox* cbExploreDrives;
  TPopupMenu* pmExplore;
  QAction *mnuExtractFolder, *mnuExtractFolderFile, *mnuReplaceFile;
  TExDragDrop* ddExplore;

 private:
  TxISO& FExploreImage;
  const TImageList& FPictures;
  TCDROM* FDrive = nullptr;
  const std::vector<TCDDrives>* FDrives = nullptr;
};
