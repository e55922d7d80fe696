#include "app/shell/fMain.h"

#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fDonate.h"
#include "app/dialogs/fInfo.h"
#include "app/dialogs/fInstallTheme.h"
#include "app/dialogs/fOptions.h"
#include "app/dialogs/fThemedownload.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/IdleHook.h"
#include "app/seams/LangText.h"
#include "app/seams/QtTexts.h"
#include "app/shell/CaptionTable.h"
#include "app/shell/JobFileMenus.h"
#include "app/tabs/CreationTab.h"
#include "app/tabs/ExtractionTab.h"
#include "app/tabs/FtpExplorerTab.h"
#include "app/tabs/FtpQueueTab.h"
#include "app/tabs/JobListPopup.h"
#include "app/tabs/MultigameTab.h"
#include "app/tabs/PictureEditorTab.h"
#include "app/tabs/ScanTab.h"
#include "app/tabs/TabParts.h"
#include "app/tabs/XbePatchTab.h"
#include "app/tabs/XbeTitleTab.h"
#include "app/widgets/PageControl.h"
#include "app/widgets/ProgramIcon.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/AppPaths.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSystemTrayIcon>

using tabs::Action;
using tabs::Named;

TfMain* fMain = nullptr;

namespace {

// The window's caption (the application's title is the core's).
const char* const kWindowCaption = "Zevro Tool v" ZT_VERSION;

QMenu* SubMenu(QWidget* parent, const char* name, const QString& caption) {
  auto* m = Named(new QMenu(caption, parent), name);
  m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
  return m;
}

// Selects the entry whose text equals Text ignoring case (or none), without running a handler.
void SelectByText(QComboBox* list, const QString& text) {
  QSignalBlocker block(list);
  list->setCurrentIndex(list->findText(text, Qt::MatchFixedString));
}

// The 21 summary values the start empties.
const char* const kShowLabels[] = {"lExXBETitleShow",     "lExTotalFilesShow",  "lExFoldersShow",
                                   "lExTotalISOsShow",    "lExTotalSizeShow",   "lCrTotaltoCreateShow",
                                   "lCrTotalSizeShow",    "lFTPXbeTitleShow",   "lFTPFilesShow",
                                   "lFTPFoldersShow",     "lFTPTotalFTPsShow",  "lFTPTotalSizeShow",
                                   "lScanXBETitileShow",  "lScanFilesShow",     "lScanFoldersShow",
                                   "lScanTotalFoundShow", "lScanTotalSizeShow", "lExpXBETitleShow",
                                   "lExpFilesShow",       "lExpFoldersShow",    "lExpTotalSizeShow"};

}  // namespace

TfMain::TfMain(const AppPaths& paths, TDriveFactory drives, QWidget* parent)
    : QMainWindow(parent), FPaths(std::make_unique<AppPaths>(paths)), FDriveFactory(std::move(drives)) {
  fMain = this;
  IdFTP1 = std::make_unique<TFtpClient>();
  IdFTP1->RecvBufferSize = 131072;
  IdFTP1->SendBufferSize = 65536;
  BuildWindow();
  FormCreate();
}

TfMain* CreateMainWindow(const AppPaths& paths, TDriveFactory drives) {
  TfMain* window = nullptr;
  Guarded([&] { window = new TfMain(paths, std::move(drives)); });
  if (!window) {
    // A half-built window never shows; nothing refers to it any more.
    fMain = nullptr;
    return nullptr;
  }
  // Closing the window frees it and ends the program; nothing is saved.
  window->setAttribute(Qt::WA_DeleteOnClose);
  return window;
}

TfMain::~TfMain() {
  if (fMain == this) fMain = nullptr;
}

void TfMain::BuildWindow() {
  setObjectName(QStringLiteral("fMain"));
  setWindowIcon(ProgramIcon());
  ImageList1 = MakeImageList1();
  ImageList2 = MakeImageList2();
  openXBEdialog.Filter = QStringLiteral("xbe files (*.xbe)|*.xbe");

  BuildMenu();

  auto* central = Named(new QWidget(this), "pMain");
  auto* lay = new QHBoxLayout(central);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  pLeftMargin = Named(new QWidget(central), "pLeftMargin");
  pLeftMargin->setFixedWidth(9);
  PageControl = Named(new TPageControl(central), "PageControl");
  lay->addWidget(pLeftMargin);
  lay->addWidget(PageControl, 1);
  setCentralWidget(central);

  BuildTabs();
  BuildTray();

  resize(814, 509);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void TfMain::BuildMenu() {
  MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
  setMenuBar(MainMenu1);

  mnuFile = SubMenu(this, "mnuFile", QStringLiteral("File"));
  mnuLoadJob = SubMenu(this, "mnuLoadJob", QStringLiteral("Load Job"));
  mnuLoadJob->setIcon(ImageList2.Icon(TPicture2::LoadJob));
  mnuLISOExtraction = Action(mnuLoadJob, "mnuLISOExtraction", QStringLiteral("ISO Extraction"));
  mnuLISOCreation = Action(mnuLoadJob, "mnuLISOCreation", QStringLiteral("ISO Creation"));
  mnuLMenuXMultigame = Action(mnuLoadJob, "mnuLMenuXMultigame", QStringLiteral("MenuX Multigame"));
  mnuLMXMMultigame = Action(mnuLoadJob, "mnuLMXMMultigame", QStringLiteral("MXM Multigame"));
  mnuLFTP = Action(mnuLoadJob, "mnuLFTP", QStringLiteral("FTP"));
  mnuSaveJob = SubMenu(this, "mnuSaveJob", QStringLiteral("Save Job"));
  mnuSaveJob->setIcon(ImageList2.Icon(TPicture2::SaveJob));
  mnuSISOExtraction = Action(mnuSaveJob, "mnuSISOExtraction", QStringLiteral("ISO Extraction"));
  mnuSISOCreation = Action(mnuSaveJob, "mnuSISOCreation", QStringLiteral("ISO Creation"));
  mnuSMenuXMultigame = Action(mnuSaveJob, "mnuSMenuXMultigame", QStringLiteral("MenuX Multigame"));
  mnuSMXMMultigame = Action(mnuSaveJob, "mnuSMXMMultigame", QStringLiteral("MXM Multigame"));
  mnuSFTP = Action(mnuSaveJob, "mnuSFTP", QStringLiteral("FTP"));
  mnuFile->addMenu(mnuLoadJob);
  mnuFile->addMenu(mnuSaveJob);
  mnuFile->addSeparator();
  mnuClose = Action(mnuFile, "mnuClose", QStringLiteral("Close"));
  mnuClose->setIcon(ImageList2.Icon(TPicture2::Close));
  MainMenu1->addMenu(mnuFile);

  hemeSkin1 = SubMenu(this, "hemeSkin1", QStringLiteral("Theme/Skin"));
  mnuThemes = SubMenu(this, "mnuThemes", QStringLiteral("Theme"));
  mnuInsTheme = Action(mnuThemes, "mnuInsTheme", QStringLiteral("Import/Install"));
  mnuDownTheme = Action(mnuThemes, "mnuDownTheme", QStringLiteral("Download"));
  mnuSkin = SubMenu(this, "mnuSkin", QStringLiteral("Skin"));
  mnuInsSkin = Action(mnuSkin, "mnuInsSkin", QStringLiteral("Import/Install"));
  mnuDownSkin = Action(mnuSkin, "mnuDownSkin", QStringLiteral("Download"));
  mnuInsSkin->setEnabled(false);
  mnuDownSkin->setEnabled(false);
  hemeSkin1->addMenu(mnuThemes);
  hemeSkin1->addMenu(mnuSkin);
  MainMenu1->addMenu(hemeSkin1);

  mnuOptions = SubMenu(this, "mnuOptions", QStringLiteral("Options"));
  mnuPreferences = Action(mnuOptions, "mnuPreferences", QStringLiteral("Preferences"));
  mnuPreferences->setIcon(ImageList2.Icon(TPicture2::Preferences));
  MainMenu1->addMenu(mnuOptions);

  mnuDonate = SubMenu(this, "mnuDonate", QStringLiteral("Donate"));
  Makeadonation1 = Action(mnuDonate, "Makeadonation1", QStringLiteral("Make a donation"));
  MainMenu1->addMenu(mnuDonate);

  mnuHelp = SubMenu(this, "mnuHelp", QStringLiteral("Help"));
  mnuInfo = Action(mnuHelp, "mnuInfo", QStringLiteral("Info"));
  mnuInfo->setIcon(ImageList2.Icon(TPicture2::Info));
  MainMenu1->addMenu(mnuHelp);

  connect(mnuClose, &QAction::triggered, this, [this] { mnuCloseClick(); });
  connect(mnuInsTheme, &QAction::triggered, this, Guard([this] { mnuInsThemeClick(); }));
  connect(mnuDownTheme, &QAction::triggered, this, Guard([this] { mnuDownThemeClick(); }));
  connect(mnuPreferences, &QAction::triggered, this, Guard([this] { mnuPreferencesClick(); }));
  connect(Makeadonation1, &QAction::triggered, this, Guard([this] { Makeadonation1Click(); }));
  connect(mnuInfo, &QAction::triggered, this, Guard([this] { mnuInfoClick(); }));
}

void TfMain::BuildTabs() {
  PopupMenu2 = new TJobListPopup(this);
  tabExtraction = new TExtractionTab(FExtractJobs, Paths(), *PopupMenu2, mnuSISOExtraction);
  tabCreation = new TCreationTab(FCreateJobs, Paths(), ImageList2, *PopupMenu2, mnuSISOCreation);
  tabMenuX = new TMultigameTab(TMultigameTab::MenuX, FMenuXGames, Paths(), *PopupMenu2, mnuSMenuXMultigame);
  tabMXM = new TMultigameTab(TMultigameTab::MXM, FMXMGames, Paths(), *PopupMenu2, mnuSMXMMultigame);
  tabFTP = new TFtpQueueTab(FFTPJobs, *PopupMenu2, mnuSFTP);
  tabFTPExplore = new TFtpExplorerTab(*IdFTP1, ImageList2);
  tabScanfolders = new TScanTab(FScanJobs, FExtractJobs, FFTPJobs, *PopupMenu2);
  tabISOExplorer = new TImageBrowserTab(FExploreImage, ImageList1);
  tabXBEPatch = new TXbePatchTab(openXBEdialog);
  tabEditXBETitle = new TXbeTitleTab(openXBEdialog);
  tabImageEditor = new TPictureEditorTab;
  struct TPage {
    QWidget* Sheet;
    const char* Caption;
    TPicture2 Picture;
  };
  using P = TPicture2;
  const TPage pages[] = {{tabExtraction, "ISO Extraction", P::Extraction},
                         {tabCreation, "ISO Creation", P::Creation},
                         {tabMenuX, "MenuX Multigame", P::MenuX},
                         {tabMXM, "MXM Multigame", P::MXM},
                         {tabFTP, "FTP", P::FTP},
                         {tabFTPExplore, "FTP Explore", P::FTPExplore},
                         {tabScanfolders, "Scan Folders", P::Scan},
                         {tabISOExplorer, "ISO Explore", P::ImageBrowser},
                         {tabXBEPatch, "XBE-Patch", P::XbePatch},
                         {tabEditXBETitle, "Edit XBE-Title", P::XbeTitle},
                         {tabImageEditor, "Image Editor", P::PictureEditor}};
  for (const TPage& p : pages)
    PageControl->addTab(p.Sheet, ImageList2.Icon(p.Picture), QString::fromLatin1(p.Caption));
  JobFileMenus = new TJobFileMenus(*this);
}

void TfMain::BuildTray() {
  PopupMenu3 = Named(new QMenu(this), "PopupMenu3");
  Minimize1 = Action(PopupMenu3, "Minimize1", QStringLiteral("Minimize"));
  Restore1 = Action(PopupMenu3, "Restore1", QStringLiteral("Restore"));
  connect(Minimize1, &QAction::triggered, this, [this] { Minimize1Click(); });
  connect(Restore1, &QAction::triggered, this, [this] { Restore1Click(); });

  RzTrayIcon1 = Named(new QSystemTrayIcon(ProgramIcon(), this), "RzTrayIcon1");
  RzTrayIcon1->setToolTip(QStringLiteral("Zevro Tool"));
  RzTrayIcon1->setContextMenu(PopupMenu3);
  if (QSystemTrayIcon::isSystemTrayAvailable()) RzTrayIcon1->show();
}

void TfMain::FormCreate() {
  // 1. Caption.
  setWindowTitle(QString::fromLatin1(kWindowCaption));
  // 2. Settings.
  ReadSettings();
  // 3. The first tab before anything else.
  PageControl->setCurrentIndex(0);
  // 4.-5.
  tabImageEditor->RegisterPictureFormats();
  ClearShowLabels();
  // 6.-12. The models, each wired to its tab's procedures; the browser's image needs no wiring.
  tabExtraction->WireModel();
  tabScanfolders->WireModel();
  tabCreation->WireModel();
  tabMenuX->WireModel();
  tabMXM->WireModel();
  tabFTP->WireModel();
  // 13.-14. Texts, Qt's own too.
  LoadLanguage(Paths(), Config.Language);
  UseQtTextsFor(Config.Language);
  ApplyLanguage();
  // 15.-16. Theme, skin and disc-size lists.
  FillThemeList(true);
  SelectByText(tabMenuX->cbxDiscSize, QString::fromStdString(Config.Multigame.DiscSize));
  SelectByText(tabMXM->cbxDiscSize, QString::fromStdString(Config.Multigame.DiscSize));
  SelectByText(tabMenuX->cbxSkin, QString::fromStdString(Config.Multigame.Theme));
  SelectByText(tabMXM->cbxSkin, QString::fromStdString(Config.Multigame.Skin));
  // 17. The handlers, once, in this order.
  tabCreation->lvCreateISOChange();
  tabMenuX->cbxMenuXDiscSizeChange();
  tabMXM->cbxMenuXDiscSizeChange();
  tabMenuX->lvMenuXChange();
  tabMXM->lvMenuXChange();
  tabMenuX->cbxMenuXThemeChange();
  tabMXM->cbxMenuXThemeChange();
  tabFTP->lvFTPSelectItem();
  tabScanfolders->LvScanSelectItem();
  // 18. The idle procedure.
  IdleHook = new TIdleHook(this);
  IdleHook->setObjectName(QStringLiteral("IdleHook"));
  tabImageEditor->AttachIdleHook(*IdleHook);
  // 19. Empty undo and paste buffers.
  tabImageEditor->ClearBuffers();
  // 20. The picture editor's view selects with a rubber band.
  tabImageEditor->StartRubberBand();
  // 21.-22.
  DetectCDDrives();
  ApplyFTPSettings();
}

void TfMain::ClearShowLabels() {
  for (const char* name : kShowLabels) findChild<QLabel*>(QString::fromLatin1(name))->clear();
}

void TfMain::ApplyLanguage() {
  ApplyCaptions(this, Tx);
  // Queued jobs keep true totals when the texts are applied again.
  if (FCreateJobs.Count() > 0) tabCreation->UpdateCreateTotals();
  // The page control re-measures its tabs for the new captions.
  PageControl->LeftTabBar()->updateGeometry();
  KeepWithinScreen();
}

void TfMain::KeepWithinScreen() {
  // Back to the layout's own minimum, measured with the new texts, then bounded by the screen.
  setMinimumSize(0, 0);
  // Tabs not shown yet keep the sizes their layouts measured before.
  for (QLayout* part : findChildren<QLayout*>()) part->invalidate();
  if (QLayout* frame = layout()) frame->activate();
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!shown) return;
  const QSize least = minimumSizeHint(), room = shown->availableGeometry().size();
  if (least.width() > room.width() || least.height() > room.height()) {
    setMinimumSize(least.boundedTo(room));
    resize(size().boundedTo(room));
  }
}

void TfMain::ReadSettings() {
  try {
    LoadConfig(Paths());
    FSettingsError.clear();
  } catch (const std::exception& e) {
    // The window goes on with the defaults; the file stays as it is (saving it asks first).
    Config = DefaultConfig(Paths());
    // The start reads the file twice: one message is enough.
    if (FSettingsError != e.what()) ShowMessageBox(e.what(), TMsgKind::Error, mbOK);
    FSettingsError = e.what();
  }
}

void TfMain::FillThemeList(bool atStart) {
  ReadSettings();
  const QString remembered = tabMenuX->cbxSkin->currentText();
  tabMenuX->FillThemes(Config.Themes, atStart ? QString::fromStdString(Config.Multigame.Theme) : remembered);
}

void TfMain::DetectCDDrives() {
  FCDDrives.clear();
  CDROMDrive = FDriveFactory ? FDriveFactory() : nullptr;
  if (CDROMDrive && CDROMDrive->ASPIAvailable) {
    SetScanTimeOuts(*CDROMDrive);
    FCDDrives = ScanSCSIBus(*CDROMDrive);
  }
  tabISOExplorer->ShowDrives(CDROMDrive.get(), FCDDrives);
}

void TfMain::ApplyFTPSettings() {
  ApplyFTPConfig(Config.FTP, *IdFTP1);
}

void TfMain::mnuCloseClick() {
  close();
}

void TfMain::mnuInsThemeClick() {
  const std::vector<std::string> before = Config.Themes;
  // An import that stopped part way has still installed the rows before the failure.
  if (ShowInstallThemes(Paths(), this) == mrOk || Config.Themes != before) FillThemeList(false);
}

void TfMain::mnuDownThemeClick() {
  ShowThemeDownload(Paths(), this);
}

void TfMain::mnuPreferencesClick() {
  ShowOptions(Paths(), this);
  // Whatever the result: the texts of the language now set, and the FTP values into the explorer's
  // client.
  LoadLanguage(Paths(), Config.Language);
  UseQtTextsFor(Config.Language);
  ApplyLanguage();
  ApplyFTPSettings();
}

void TfMain::Makeadonation1Click() {
  ShowDonate(Paths(), this);
}

void TfMain::mnuInfoClick() {
  ShowInfo(Paths(), this);
}

void TfMain::Minimize1Click() {
  showMinimized();
}

void TfMain::Restore1Click() {
  showNormal();
  raise();
  activateWindow();
}
