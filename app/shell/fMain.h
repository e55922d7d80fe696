#pragma once
// The program's one window: the frame with the main menu, the tray icon and the page control of
// eleven tabs on the left. It owns the models behind the tabs, the drive, the FTP client and the tab
// objects, builds them in the start-up order and applies the interface texts; the tabs do the rest.
#include "app/seams/FileDialog.h"
#include "app/tabs/ImageBrowserTab.h"
#include "app/widgets/ImageList.h"
#include "core/uISOCreate.h"
#include "core/uISOExtract.h"
#include "drive/CDROM.h"
#include "drive/DriveDiscovery.h"
#include "multigame/uMultigame.h"
#include "platform/FtpClient.h"
#include "transfer/uFTP.h"

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QWidget;

class AppPaths;
class TCreationTab;
class TExtractionTab;
class TFtpExplorerTab;
class TFtpQueueTab;
class TIdleHook;
class TJobFileMenus;
class TJobListPopup;
class TMultigameTab;
class TPageControl;
class TPictureEditorTab;
class TScanTab;
class TXbePatchTab;
class TXbeTitleTab;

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

  // Menu and tray commands of the window itself.
  void mnuCloseClick();
  void mnuInsThemeClick();
  void mnuDownThemeClick();
  void mnuPreferencesClick();
  void Makeadonation1Click();
  void mnuInfoClick();
  void Minimize1Click();
  void Restore1Click();

  // The models, in the order the tabs show them; they live as long as the window.
  TxISOHolder FExtractJobs;
  TcISOHolder FCreateJobs;
  TxISOHolder FScanJobs;
  uMultigame::TGameHolder FMenuXGames;
  uMultigame::TGameHolder FMXMGames;
  TFTPFileListHolder FFTPJobs;
  TxISO FExploreImage;

  // The drives found at start-up and the drive object lent to the image reader.
  std::vector<TCDDrives> FCDDrives;
  std::unique_ptr<TCDROM> CDROMDrive;
  // The FTP explorer's client.
  std::unique_ptr<TFtpClient> IdFTP1;

  // Pictures of the tabs, menus and rows (ImageList2) and of the image browser (ImageList1).
  TImageList ImageList1;
  TImageList ImageList2;
  // The open dialog the XBE tabs and the job-file loading share.
  TFileDialog openXBEdialog;
  // Runs the idle procedure after input and on request (the picture editor's enabling uses it).
  TIdleHook* IdleHook = nullptr;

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

  // The popup the job lists share.
  TJobListPopup* PopupMenu2;
  // The Load Job and Save Job items' commands.
  TJobFileMenus* JobFileMenus;

  // The tabs, in page order.
  TExtractionTab* tabExtraction;
  TCreationTab* tabCreation;
  TMultigameTab* tabMenuX;
  TMultigameTab* tabMXM;
  TFtpQueueTab* tabFTP;
  TFtpExplorerTab* tabFTPExplore;
  TScanTab* tabScanfolders;
  TImageBrowserTab* tabISOExplorer;
  TXbePatchTab* tabXBEPatch;
  TXbeTitleTab* tabEditXBETitle;
  TPictureEditorTab* tabImageEditor;

 private:
  void BuildWindow();
  void BuildMenu();
  void BuildTabs();
  void BuildTray();
  void FormCreate();
  // Reads "config.ini" into the settings; one that cannot be read is shown as an error and leaves
  // the defaults.
  void ReadSettings();
  // Lets the window be made as small as the screen, however wide its texts make its contents.
  void KeepWithinScreen();

  std::unique_ptr<AppPaths> FPaths;
  std::string FSettingsError;  // the last read's error, or empty
  TDriveFactory FDriveFactory;
};

// The window's single instance, while it exists.
extern TfMain* fMain;

// Creates the main window, freed when it closes; nullptr when its creation failed, after the error
// has been shown.
TfMain* CreateMainWindow(const AppPaths& paths, TDriveFactory drives = SystemDriveFactory());
