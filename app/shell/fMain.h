#pragma once
// The program's one window: eleven tabs on the left, the main menu, the tray icon, and the models
// behind the job lists. The members carry the names the rest of the program knows them by; every
// widget has the same name as its Qt object name.
#include "app/seams/FileDialog.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "core/uISOCreate.h"
#include "core/uISOExtract.h"
#include "drive/CDROM.h"
#include "drive/DriveDiscovery.h"
#include "multigame/uMultigame.h"
#include "picture/Picture.h"
#include "platform/FtpClient.h"
#include "transfer/uFTP.h"

#include <QHash>
#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

using uMultigame::TGame;
using uMultigame::TGameHolder;

class QAbstractScrollArea;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QSystemTrayIcon;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QFileSystemModel;

class TExDragDrop;
class TIdleHook;
class TPageControl;
class TPathEdit;
class TUpDown;

class AppPaths;

class TfMain : public QMainWindow {
  Q_OBJECT
 public:
  // `drives` makes the drive object of the drive discovery.
  explicit TfMain(const AppPaths& paths, TDriveFactory drives = SystemDriveFactory(),
                  QWidget* parent = nullptr);
  ~TfMain() override;

  const AppPaths& Paths() const { return *FPaths; }

  // Start-up and texts.
  void ApplyLanguage();
  void FillThemeList(bool atStart);
  void ClearShowLabels();
  void DetectCDDrives();
  void ApplyFTPSettings();
  void RegisterPictureFormats();

  // Model procedures of the job lists.
  void ExtractJobAdded(TxISO* job);
  void ExtractJobRemoved(const std::string& imageFile);
  void ExtractJobStatus(const std::string& imageFile, const std::string& status);
  void ScanJobAdded(TxISO* job);
  void ScanJobRemoved(const std::string& imageFile);
  void CreateJobAdded(TcISO* job);
  void CreateJobRemoved(const std::string& source);
  void CreateTotalsChanged();
  void CreateJobStatus(const std::string& source, const std::string& status);
  void FTPJobAdded(TFTPFileList* job);
  void FTPJobRemoved(const std::string& path);
  void FTPJobStatus(const std::string& path, const std::string& boxDir, const std::string& status);
  void GameAdded(TListView* list, TGame& game);
  void GameRemoved(TListView* list, const std::string& gamePath, const std::string& menuName);
  void UsedChanged(QProgressBar* bar, QLabel* label, int64_t sizeMB);
  void DiscSizeChanged(QComboBox* list, QProgressBar* bar, int64_t sizeMB);
  void SkinChanged(QComboBox* list, const std::string& skin);

  // Select and change handlers that set the enabled states from the lists.
  void lvISOExtractSelectItem();
  void lvCreateISOChange();
  void lvFTPSelectItem();
  void LvScanSelectItem();
  void lvMenuXChange(TListView* list);
  void cbxMenuXDiscSizeChange(QComboBox* list);
  void cbxMenuXThemeChange(QComboBox* list);
  bool CanCreateMenuXFiles() const;
  // The project behind a multigame list, disc-size list or theme/skin list.
  TGameHolder& ProjectOf(QObject* control) const;
  static int DiscSizeMBOf(const QString& entry);

  // Menu and tray commands of the window itself.
  void mnuCloseClick();
  void Minimize1Click();
  void Restore1Click();

  // Models (created in the constructor, live as long as the window).
  std::unique_ptr<TxISOHolder> FExtractJobs;
  std::unique_ptr<TcISOHolder> FCreateJobs;
  std::unique_ptr<TxISOHolder> FScanJobs;
  std::unique_ptr<TGameHolder> FMenuXGames;
  std::unique_ptr<TGameHolder> FMXMGames;
  std::unique_ptr<TFTPFileListHolder> FFTPJobs;
  std::unique_ptr<TxISO> FExploreImage;

  // Picture editor state: the encoding kept for undo, the picture kept for undo, the picture taken
  // by Copy Selection.
  std::string FUndoStream;
  zt::picture::TPicture FUndoPicture;
  zt::picture::TPicture FPastePicture;
  std::string FUndoFormat;
  std::string FPictureFile;
  // Multigame: the disc-size index remembered when a disc-size list gets the focus.
  int FDiscSizeIndex = -1;
  // FTP explorer drag state.
  std::string FDragCaption;
  int FDragX = 0, FDragY = 0;
  std::vector<TCDDrives> FCDDrives;
  // The drive object made by the drive discovery, lent to the image reader.
  std::unique_ptr<TCDROM> CDROMDrive;
  // Runs the idle procedure after input and on request (the picture editor's enabling uses it).
  TIdleHook* IdleHook = nullptr;
  // The FTP explorer's client.
  std::unique_ptr<TFtpClient> IdFTP1;

  TImageList ImageList1;
  TImageList ImageList2;

  // Window frame.
  QMenuBar* MainMenu1;
  TPageControl* PageControl;
  QWidget* pLeftMargin;
  QSystemTrayIcon* RzTrayIcon1;
  QMenu* PopupMenu3;
  QAction *Minimize1, *Restore1;

  // Main menu.
  QMenu *mnuFile, *mnuLoadJob, *mnuSaveJob, *hemeSkin1, *mnuThemes, *mnuSkin, *mnuOptions, *mnuDonate,
      *mnuHelp;
  QAction *mnuLISOExtraction, *mnuLISOCreation, *mnuLMenuXMultigame, *mnuLMXMMultigame, *mnuLFTP;
  QAction *mnuSISOExtraction, *mnuSISOCreation, *mnuSMenuXMultigame, *mnuSMXMMultigame, *mnuSFTP;
  QAction *mnuClose, *mnuInsTheme, *mnuDownTheme, *mnuInsSkin, *mnuDownSkin, *mnuPreferences, *Makeadonation1,
      *mnuInfo;

  // The job lists' shared popup, and the list that last opened it.
  QMenu* PopupMenu2;
  TListView* PopupComponent = nullptr;
  // The control a popup menu was last opened on (its preparation reads it in aboutToShow).
  QWidget* PopupComponentOf(QMenu* menu) const;
  QAction *mnuAdd, *mnuAddFolder, *mnuAddFolderFTP, *mnuAddISO, *mnuEdit, *mnuPreview, *mnuScanFolder, *N5,
      *mnuSelectAll, *mnuDeselectAll, *N2, *mnuRemove, *mnuRemoveAll, *N4, *mnuExtractSelected,
      *mnuFTPSelected, *mnuCreateFiles, *mnuCreateISOFile, *N3, *mnuStart;

  // Tab sheets.
  QWidget *tabExtraction, *tabCreation, *tabMenuX, *tabMXM, *tabFTP, *tabFTPExplore, *tabScanfolders,
      *tabISOExplorer, *tabXBEPatch, *tabEditXBETitle, *tabImageEditor;

  // ISO Extraction.
  TListView* lvISOExtract;
  QPushButton *btnExAddISO, *btnExEditISO, *btnExRemove, *btnExStart;
  QLabel *lExXBETitle, *lExTotalFiles, *lExFolders, *lExTotalISOs, *lExTotalSize;
  QLabel *lExXBETitleShow, *lExTotalFilesShow, *lExFoldersShow, *lExTotalISOsShow, *lExTotalSizeShow;

  // ISO Creation.
  TListView* lvCreateISO;
  QPushButton *btnCrAddFolder, *btnCrAddFTPFolder, *btnCrEdit, *btnCrRemove, *btnCrStart;
  QLabel *lCrTotaltoCreate, *lCrTotalSize, *lCrTotaltoCreateShow, *lCrTotalSizeShow;

  // MenuX Multigame.
  TListView* lvMenuX;
  QPushButton *btnMenuXAddFolder, *btnMenuXAddISO, *btnMenuXEdit, *btnMenuXRemove, *btnMenuXPreview,
      *btnMenuXCreateFiles, *btnMenuXCreateISO;
  QLabel *lMenuXSelectTheme, *lMenuXDiscSize, *lMenuXUsedDiscSpace, *lMenuXUsedDiscSpaceShow;
  QComboBox *cbxMenuXTheme, *cbxMenuXDiscSize;
  QGroupBox* gbMenuXDisc;
  QProgressBar* pbMenuxUsed;

  // MXM Multigame.
  TListView* LvMXM;
  QPushButton *btnMXMAddFolder, *btnMXMAddISO, *btnMXMEdit, *btnMXMRemove, *btnMXMPreview, *btnMXMCreateFiles,
      *btnMXMCreateISO;
  QLabel *lMXMSelectSkin, *lMXMDiscSize, *lMXMUsedDiscSpace, *lMXMUsedDiscSpaceShow;
  QComboBox *cbxMXMSkin, *cbxMXMDiscSize;
  QGroupBox* gbMXMDisc;
  QProgressBar* pbMXMUsed;

  // FTP.
  TListView* lvFTP;
  QPushButton *btnFTPAddFolder, *btnFTPAddISO, *btnFTPEdit, *btnFTPRemove, *btnFTPTransfer;
  QLabel *lFTPXbeTitle, *lFTPFiles, *lFTPFolders, *lFTPTotalFTPs, *lFTPTotalSize;
  QLabel *lFTPXbeTitleShow, *lFTPFilesShow, *lFTPFoldersShow, *lFTPTotalFTPsShow, *lFTPTotalSizeShow;

  // FTP Explore.
  QWidget *Panel30, *Panel32, *Panel34, *Panel35, *Panel36, *Panel37, *Panel38, *Panel39, *Panel40, *pFTPExp;
  QSplitter* Splitter2;
  QToolButton *btnFTPExpDirLclUp, *btnFTPExpDirFTPUp;
  QComboBox* ShellComboBox1;
  QTreeView* ShellListView1;
  QFileSystemModel* ShellModel;
  QLineEdit* eFTPExpDir;
  TListView* lvFTPExplore;
  QPushButton *btnFTPExpConnect, *btnFTPExpDisconnect;
  QMenu* pmFTPExplore;
  QAction *pmFTPExpMakefolder, *pmFTPExpRename, *pmFTPExpDelete, *pmFTPExpMove, *pmFTPExpRefresh;

  // Scan Folders.
  TListView* lvScan;
  QPushButton *btnSFScan, *btnSFSelectAll, *btnSFRemove, *btnSFExtractiSelected, *btnSFFTPSelected;
  QLabel *lScanXBETitile, *lScanFiles, *lScanFolders, *lScanTotalFound, *lScanTotalSize;
  QLabel *lScanXBETitileShow, *lScanFilesShow, *lScanFoldersShow, *lScanTotalFoundShow, *lScanTotalSizeShow;

  // ISO Explore.
  QTreeWidget* tvExplore;
  TListView* lvExplore;
  QLabel *lExpXBETitle, *lExpFiles, *lExpFolders, *lExpTotalSize;
  QLabel *lExpXBETitleShow, *lExpFilesShow, *lExpFoldersShow, *lExpTotalSizeShow;
  QPushButton *btnExpLoadISO, *btnExpExploreCD;
  QComboBox* cbExploreDrives;
  QMenu* pmExplore;
  QAction *mnuExtractFolder, *mnuExtractFolderFile, *mnuReplaceFile;

  // XBE-Patch.
  TPathEdit* cbePatchXBEFile;
  QLineEdit* ePatchCurrentTitle;
  QCheckBox* cbPatchBackup;
  QPushButton* btnPatchApplyPatch;
  QLabel *lPatchXBEFile, *lPatchXBETitle;

  // Edit XBE-Title.
  TPathEdit* ceRenameXBEFile;
  QLineEdit *eRenameXBETitle, *eRenameXBENewTitle;
  QCheckBox* cbRenameXBEMakeBackup;
  QPushButton* btnRenameXBEEdit;
  QLabel *lRenameXBEFile, *lRenameXBETitle, *lRenameXBENewTitle;

  // The open dialog the XBE tabs and the job-file loading share.
  TFileDialog openXBEdialog;

  // Image Editor.
  QScrollArea* ImageSBox;
  QLabel* ImageSBoxPicture;
  QStatusBar* StatusBar1;
  QLabel* StatusPanels[4];
  QToolButton *btnOpen, *btnSave, *btnCopySelection, *btnPastetoSelection, *btnCropToSelection, *btnUndo,
      *btnConverttopng, *btnResize, *btnRotate;
  QGroupBox *gbView, *gbRotate;
  QLineEdit* ZoomEdit;
  TUpDown* ZoomUpDown;
  QRadioButton *rb90degree, *rb180degree, *rb270degree;
  QMenu* PopupMenu1;
  QAction *mnuActualSize, *mnuFullpage, *mnuFittopage, *mnuFitWidth, *mnuFitHeigth;
  TFileDialog OpenPictureDialog1;
  TFileDialog SavePictureDialog1{TFileDialog::Save};

  // File drops bound to the lists.
  TExDragDrop *ddExtract, *ddCreate, *ddFTP, *ddMenuX, *ddMXM, *ddExplore, *ddScanFolder;

  // The fifteen disc sizes of the multigame lists, in list order.
  static const std::vector<std::pair<const char*, int>>& DiscSizes();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  // Shows Menu on a right click in View and remembers View as the menu's popup component.
  void AttachPopup(QMenu* menu, QAbstractScrollArea* view);
  void FormCreate();
  void BuildMenu();
  void BuildTray();
  void BuildPopups();
  QWidget* BuildExtractionTab();
  QWidget* BuildCreationTab();
  QWidget* BuildMultigameTab(bool menuX);
  QWidget* BuildFTPTab();
  QWidget* BuildFTPExploreTab();
  QWidget* BuildScanTab();
  QWidget* BuildISOExploreTab();
  QWidget* BuildXBEPatchTab();
  QWidget* BuildEditXBETitleTab();
  QWidget* BuildImageEditorTab();
  void InstallModels();
  void UpdateExtractTotals();
  void UpdateCreateTotals();
  void UpdateFTPTotals();
  void UpdateScanTotals();

  std::unique_ptr<AppPaths> FPaths;
  TDriveFactory FDriveFactory;
  QHash<QMenu*, QWidget*> FPopupComponents;
};

// The window's single instance, while it exists.
extern TfMain* fMain;

// Creates the main window, freed when it closes; nullptr when its creation failed, after the error
// has been shown.
TfMain* CreateMainWindow(const AppPaths& paths, TDriveFactory drives = SystemDriveFactory());
