#pragma once
// The "ISO Explore" tab: the folders and files of an image or of a disc in a drive, their summary,
// and the drives found at start-up. From it the user extracts a folder or the chosen rows, replaces
// a file inside an image file by one of the same size, and opens an image by dropping it on the list.
// The tree grows as folders are opened, so a large image shows at once.
#include "drive/DriveDiscovery.h"

#include <QHash>
#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TExDragDrop;
class TImageList;
class TListView;
class TPopupMenu;
class TxISO;
struct TDirEntry;
namespace xdvdfs {
class TChildIndex;
}

class TImageBrowserTab : public QWidget {
  Q_OBJECT
 public:
  // Image is the browsed image or disc; Pictures gives the tree's and rows' pictures.
  TImageBrowserTab(TxISO& image, const TImageList& pictures, QWidget* parent = nullptr);
  ~TImageBrowserTab() override;

  // The drives discovery found and the drive object that reads them: with none the drive controls
  // stay hidden, else they show the drives with the first selected.
  void ShowDrives(TCDROM* drive, const std::vector<TCDDrives>& drives);

  // Handlers of the controls.
  void btnExpLoadISOClick();
  void btnExpExploreCDClick();
  void tvExploreClick();
  void pmExplorePopup();
  void mnuExtractFolderClick();
  void mnuExtractFolderFileClick();
  void mnuReplaceFileClick();
  void ddExploreDropped(int itemsCount);

  // Rebuilds tree, list and totals from the image; Name gives the root's caption (its file name
  // without folder and extension).
  void ShowImageTree(const std::string& name);
  // Fills the list with the entries of folder FolderId.
  void ListImageFolder(int32_t folderId);
  // The icon of the type of FileName (by its extension; the file need not exist).
  QIcon GetFileIcon(const QString& fileName);

  // The entry a list row or tree node stands for (null for the root and for foreign items).
  const TDirEntry* EntryOf(const QTreeWidgetItem* item) const;
  // The folder id a tree node or list row carries (0 for the root).
  static int32_t FolderIdOf(const QTreeWidgetItem* item);
  // Tree nodes made so far: the tree grows as folders are opened.
  int NodeCount() const { return FNodes; }

  QTreeWidget* tvExplore;
  TListView* lvExplore;
  QLabel *lExpXBETitle, *lExpFiles, *lExpFolders, *lExpTotalSize;
  QLabel *lExpXBETitleShow, *lExpFilesShow, *lExpFoldersShow, *lExpTotalSizeShow;
  // Shown while the image held was not read whole: which folder, and why.
  QWidget* pExpUnread;
  QLabel* lExpUnreadShow;
  QPushButton *btnExpLoadISO, *btnExpExploreCD;
  QComboBox* cbExploreDrives;
  TPopupMenu* pmExplore;
  QAction *mnuExtractFolder, *mnuExtractFolderFile, *mnuReplaceFile;
  TExDragDrop* ddExplore;

 private:
  // Opens an image file into a reader of its own and shows it when it is valid; else raises, and
  // the image and view shown before stay.
  void OpenImageFile(const std::string& path);
  // Makes Fresh the image held (the one the view shows from now on).
  void TakeImage(TxISO&& fresh);
  void FillNode(QTreeWidgetItem* node);
  QTreeWidgetItem* MakeFolderNode(uint32_t entryIndex);
  bool HasSubFolders(int32_t folderId) const;
  bool ReplaceAllowed() const;
  std::vector<uint32_t> SelectedEntries() const;
  void ShowUnread();

  TxISO& FExploreImage;
  const TImageList& FPictures;
  TCDROM* FDrive = nullptr;
  const std::vector<TCDDrives>* FDrives = nullptr;
  // The entries of each folder of the image held; made with the tree.
  std::unique_ptr<xdvdfs::TChildIndex> FChildren;
  // Folders the walk did not read whole.
  std::unordered_set<int32_t> FUnread;
  QHash<QString, QIcon> FTypeIcons;
  QIcon FFolderIcon;
  int FNodes = 0;
};
