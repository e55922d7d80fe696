// The main window's layout: tabs, lists, buttons, menus, popups and the tray icon, with their design
// captions. Start-up, texts and the model procedures are in uMainStart.cpp.
#include "app/shell/fMain.h"

#include "app/shell/AppTitle.h"
#include "app/shell/ProgramIcon.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/PageControl.h"
#include "app/widgets/PathEdit.h"
#include "app/widgets/UpDown.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = Named(new QPushButton(caption, parent), name);
  b->setAutoDefault(false);
  b->setMinimumWidth(100);
  return b;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption = QString()) {
  return Named(new QLabel(caption, parent), name);
}

// A value label: left-aligned text that may be long (titles), never wrapping.
QLabel* ShowLabel(QWidget* parent, const char* name) {
  auto* l = Label(parent, name);
  l->setMinimumWidth(60);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

QAction* Action(QMenu* menu, const char* name, const QString& caption) {
  auto* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

QAction* Separator(QMenu* menu, const char* name) {
  auto* a = menu->addSeparator();
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

QMenu* SubMenu(QWidget* parent, const char* name, const QString& caption) {
  auto* m = Named(new QMenu(caption, parent), name);
  m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
  return m;
}

// The common shape of the job tabs: the list above its summary, the buttons in a column beside.
struct TJobTab {
  QWidget* Sheet;
  QVBoxLayout* Left;
  QVBoxLayout* Buttons;
};

TJobTab JobTab(const char* name) {
  TJobTab t;
  t.Sheet = Named(new QWidget, name);
  auto* outer = new QHBoxLayout(t.Sheet);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(6);
  t.Left = new QVBoxLayout;
  t.Left->setSpacing(6);
  t.Buttons = new QVBoxLayout;
  t.Buttons->setSpacing(4);
  outer->addLayout(t.Left, 1);
  outer->addLayout(t.Buttons);
  return t;
}

// A summary group of caption/value pairs laid out in rows, two pairs per row.
QGroupBox* Summary(QWidget* parent, const char* name, const std::vector<std::pair<QLabel*, QLabel*>>& left,
                   const std::vector<std::pair<QLabel*, QLabel*>>& right) {
  auto* box = Named(new QGroupBox(parent), name);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(3);
  for (size_t i = 0; i < left.size(); ++i) {
    left[i].first->setParent(box);
    left[i].second->setParent(box);
    grid->addWidget(left[i].first, int(i), 0);
    grid->addWidget(left[i].second, int(i), 1);
  }
  for (size_t i = 0; i < right.size(); ++i) {
    right[i].first->setParent(box);
    right[i].second->setParent(box);
    grid->addWidget(right[i].first, int(i), 2);
    grid->addWidget(right[i].second, int(i), 3);
  }
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(3, 2);
  return box;
}

TListView* JobList(QWidget* parent, const char* name, const std::vector<TListColumn>& columns) {
  auto* lv = Named(new TListView(parent), name);
  lv->SetColumns(columns);
  return lv;
}

const Qt::Alignment kRight = Qt::AlignRight;

}  // namespace

TfMain* fMain = nullptr;

const std::vector<std::pair<const char*, int>>& TfMain::DiscSizes() {
  static const std::vector<std::pair<const char*, int>> sizes = {
      {"4300 mb DVD-R(W)", 4300}, {"4400 mb DVD-R(W)", 4400}, {"4500 mb DVD-R(W)", 4500},
      {"5000 mb DVD-R(W)", 5000}, {"5500 mb DVD-R(W)", 5500}, {"6000 mb DVD-R(W)", 6000},
      {"6500 mb DVD-R(W)", 6500}, {"7000 mb DVD-R(W)", 7000}, {"7500 mb DVD-R(W)", 7500},
      {"8000 mb DVD-R(W)", 8000}, {"8500 mb DVD-R(W)", 8500}, {"9000 mb DVD-R(W)", 9000},
      {"650 mb CD-R(W)", 650},    {"700 mb CD-R(W)", 700},    {"800 mb CD-R(W)", 800}};
  return sizes;
}

void TfMain::BuildWindow() {
  setObjectName(QStringLiteral("fMain"));
  setWindowTitle(QStringLiteral(ZT_WINDOW_CAPTION));
  setWindowIcon(ProgramIcon());
  ImageList1 = MakeImageList1();
  ImageList2 = MakeImageList2();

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

  BuildPopups();
  struct Page {
    QWidget* sheet;
    const char* caption;
  };
  const Page pages[] = {{BuildExtractionTab(), "ISO Extraction"},
                        {BuildCreationTab(), "ISO Creation"},
                        {BuildMultigameTab(true), "MenuX Multigame"},
                        {BuildMultigameTab(false), "MXM Multigame"},
                        {BuildFTPTab(), "FTP"},
                        {BuildFTPExploreTab(), "FTP Explore"},
                        {BuildScanTab(), "Scan Folders"},
                        {BuildISOExploreTab(), "ISO Explore"},
                        {BuildXBEPatchTab(), "XBE-Patch"},
                        {BuildEditXBETitleTab(), "Edit XBE-Title"},
                        {BuildImageEditorTab(), "Image Editor"}};
  int index = 0;
  for (const Page& p : pages) {
    PageControl->addTab(p.sheet, ImageList2.Icon(index), QString::fromLatin1(p.caption));
    ++index;
  }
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
  mnuLoadJob->setIcon(ImageList2.Icon(12));
  mnuLISOExtraction = Action(mnuLoadJob, "mnuLISOExtraction", QStringLiteral("ISO Extraction"));
  mnuLISOCreation = Action(mnuLoadJob, "mnuLISOCreation", QStringLiteral("ISO Creation"));
  mnuLMenuXMultigame = Action(mnuLoadJob, "mnuLMenuXMultigame", QStringLiteral("MenuX Multigame"));
  mnuLMXMMultigame = Action(mnuLoadJob, "mnuLMXMMultigame", QStringLiteral("MXM Multigame"));
  mnuLFTP = Action(mnuLoadJob, "mnuLFTP", QStringLiteral("FTP"));
  mnuSaveJob = SubMenu(this, "mnuSaveJob", QStringLiteral("Save Job"));
  mnuSaveJob->setIcon(ImageList2.Icon(13));
  mnuSISOExtraction = Action(mnuSaveJob, "mnuSISOExtraction", QStringLiteral("ISO Extraction"));
  mnuSISOCreation = Action(mnuSaveJob, "mnuSISOCreation", QStringLiteral("ISO Creation"));
  mnuSMenuXMultigame = Action(mnuSaveJob, "mnuSMenuXMultigame", QStringLiteral("MenuX Multigame"));
  mnuSMXMMultigame = Action(mnuSaveJob, "mnuSMXMMultigame", QStringLiteral("MXM Multigame"));
  mnuSFTP = Action(mnuSaveJob, "mnuSFTP", QStringLiteral("FTP"));
  mnuFile->addMenu(mnuLoadJob);
  mnuFile->addMenu(mnuSaveJob);
  mnuFile->addSeparator();
  mnuClose = Action(mnuFile, "mnuClose", QStringLiteral("Close"));
  mnuClose->setIcon(ImageList2.Icon(14));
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
  mnuPreferences->setIcon(ImageList2.Icon(15));
  MainMenu1->addMenu(mnuOptions);

  mnuDonate = SubMenu(this, "mnuDonate", QStringLiteral("Donate"));
  Makeadonation1 = Action(mnuDonate, "Makeadonation1", QStringLiteral("Make a donation"));
  MainMenu1->addMenu(mnuDonate);

  mnuHelp = SubMenu(this, "mnuHelp", QStringLiteral("Help"));
  mnuInfo = Action(mnuHelp, "mnuInfo", QStringLiteral("Info"));
  mnuInfo->setIcon(ImageList2.Icon(16));
  MainMenu1->addMenu(mnuHelp);

  connect(mnuClose, &QAction::triggered, this, [this] { mnuCloseClick(); });
}

void TfMain::BuildPopups() {
  PopupMenu2 = Named(new QMenu(this), "PopupMenu2");
  mnuAdd = Action(PopupMenu2, "mnuAdd", QStringLiteral("Add"));
  mnuAddFolder = Action(PopupMenu2, "mnuAddFolder", QStringLiteral("Add Folder"));
  mnuAddFolderFTP = Action(PopupMenu2, "mnuAddFolderFTP", QStringLiteral("Add Folder FTP"));
  mnuAddISO = Action(PopupMenu2, "mnuAddISO", QStringLiteral("Add ISO"));
  mnuEdit = Action(PopupMenu2, "mnuEdit", QStringLiteral("Edit"));
  mnuPreview = Action(PopupMenu2, "mnuPreview", QStringLiteral("Preview"));
  mnuScanFolder = Action(PopupMenu2, "mnuScanFolder", QStringLiteral("Scan Folder"));
  N5 = Separator(PopupMenu2, "N5");
  mnuSelectAll = Action(PopupMenu2, "mnuSelectAll", QStringLiteral("Select All"));
  mnuDeselectAll = Action(PopupMenu2, "mnuDeselectAll", QStringLiteral("Deselect All"));
  N2 = Separator(PopupMenu2, "N2");
  mnuRemove = Action(PopupMenu2, "mnuRemove", QStringLiteral("Remove"));
  mnuRemoveAll = Action(PopupMenu2, "mnuRemoveAll", QStringLiteral("Remove All"));
  N4 = Separator(PopupMenu2, "N4");
  mnuExtractSelected = Action(PopupMenu2, "mnuExtractSelected", QStringLiteral("Extract Selected"));
  mnuFTPSelected = Action(PopupMenu2, "mnuFTPSelected", QStringLiteral("FTP Selected"));
  mnuCreateFiles = Action(PopupMenu2, "mnuCreateFiles", QStringLiteral("Create Files"));
  mnuCreateISOFile = Action(PopupMenu2, "mnuCreateISOFile", QStringLiteral("Create ISO-File"));
  N3 = Separator(PopupMenu2, "N3");
  mnuStart = Action(PopupMenu2, "mnuStart", QStringLiteral("Start"));
  for (QAction* hidden : {mnuAdd, mnuAddFolder, mnuAddISO, mnuEdit, mnuPreview, mnuScanFolder,
                          mnuExtractSelected, mnuFTPSelected, mnuCreateFiles, mnuCreateISOFile, mnuStart})
    hidden->setVisible(false);

  pmExplore = Named(new QMenu(this), "pmExplore");
  mnuExtractFolder = Action(pmExplore, "mnuExtractFolder", QStringLiteral("Extract Folder"));
  mnuExtractFolderFile = Action(pmExplore, "mnuExtractFolderFile", QStringLiteral("Extract File/Folder"));
  mnuReplaceFile = Action(pmExplore, "mnuReplaceFile", QStringLiteral("Replace File"));

  pmFTPExplore = Named(new QMenu(this), "pmFTPExplore");
  pmFTPExpMakefolder = Action(pmFTPExplore, "pmFTPExpMakefolder", QStringLiteral("Make Folder"));
  pmFTPExpRename = Action(pmFTPExplore, "pmFTPExpRename", QStringLiteral("Rename"));
  pmFTPExpDelete = Action(pmFTPExplore, "pmFTPExpDelete", QStringLiteral("Delete"));
  pmFTPExpMove = Action(pmFTPExplore, "pmFTPExpMove", QStringLiteral("Move"));
  pmFTPExplore->addSeparator();
  pmFTPExpRefresh = Action(pmFTPExplore, "pmFTPExpRefresh", QStringLiteral("Refresh"));

  PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
  mnuActualSize = Action(PopupMenu1, "mnuActualSize", QStringLiteral("Actual size"));
  mnuFullpage = Action(PopupMenu1, "mnuFullpage", QStringLiteral("Full page"));
  mnuFittopage = Action(PopupMenu1, "mnuFittopage", QStringLiteral("Fit to page"));
  mnuFitWidth = Action(PopupMenu1, "mnuFitWidth", QStringLiteral("Fit Width"));
  mnuFitHeigth = Action(PopupMenu1, "mnuFitHeigth", QStringLiteral("Fit Height"));
}

void TfMain::AttachPopup(QMenu* menu, QAbstractScrollArea* view) {
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this, [this, menu, view](const QPoint& pos) {
    FPopupComponents[menu] = view;
    if (menu == PopupMenu2) PopupComponent = qobject_cast<TListView*>(view);
    // Scroll areas report the position in their viewport.
    menu->popup(view->viewport()->mapToGlobal(pos));
  });
}

QWidget* TfMain::PopupComponentOf(QMenu* menu) const {
  return FPopupComponents.value(menu, nullptr);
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

QWidget* TfMain::BuildExtractionTab() {
  TJobTab t = JobTab("tabExtraction");
  tabExtraction = t.Sheet;
  lvISOExtract =
      JobList(t.Sheet, "lvISOExtract",
              {{"Auto Patch", 75}, {"ISO", 160}, {"Extract to", 150}, {"Size", 70, kRight}, {"Status", 70}});
  lvISOExtract->SetCheckBoxes(true);
  t.Left->addWidget(lvISOExtract, 1);

  lExXBETitle = Label(t.Sheet, "lExXBETitle", QStringLiteral("XBE-Title:"));
  lExTotalFiles = Label(t.Sheet, "lExTotalFiles", QStringLiteral("Files:"));
  lExFolders = Label(t.Sheet, "lExFolders", QStringLiteral("Folders:"));
  lExTotalISOs = Label(t.Sheet, "lExTotalISOs", QStringLiteral("Total ISO's"));
  lExTotalSize = Label(t.Sheet, "lExTotalSize", QStringLiteral("Total size"));
  lExXBETitleShow = ShowLabel(t.Sheet, "lExXBETitleShow");
  lExTotalFilesShow = ShowLabel(t.Sheet, "lExTotalFilesShow");
  lExFoldersShow = ShowLabel(t.Sheet, "lExFoldersShow");
  lExTotalISOsShow = ShowLabel(t.Sheet, "lExTotalISOsShow");
  lExTotalSizeShow = ShowLabel(t.Sheet, "lExTotalSizeShow");
  t.Left->addWidget(Summary(
      t.Sheet, "gbExSummary",
      {{lExXBETitle, lExXBETitleShow}, {lExTotalFiles, lExTotalFilesShow}, {lExFolders, lExFoldersShow}},
      {{lExTotalISOs, lExTotalISOsShow}, {lExTotalSize, lExTotalSizeShow}}));

  btnExAddISO = Button(t.Sheet, "btnExAddISO", QStringLiteral("Add"));
  btnExEditISO = Button(t.Sheet, "btnExEditISO", QStringLiteral("Edit"));
  btnExRemove = Button(t.Sheet, "btnExRemove", QStringLiteral("Remove"));
  btnExStart = Button(t.Sheet, "btnExStart", QStringLiteral("Start"));
  for (auto* b : {btnExAddISO, btnExEditISO, btnExRemove}) t.Buttons->addWidget(b);
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnExStart);

  ddExtract = new TExDragDrop(lvISOExtract, QStringLiteral("ddExtract"));
  AttachPopup(PopupMenu2, lvISOExtract);
  return t.Sheet;
}

QWidget* TfMain::BuildCreationTab() {
  TJobTab t = JobTab("tabCreation");
  tabCreation = t.Sheet;
  lvCreateISO = JobList(t.Sheet, "lvCreateISO",
                        {{"Source Folder", 150},
                         {"Target Folder", 130},
                         {"Filename", 100},
                         {"Size", 70, kRight},
                         {"Status", 70}});
  t.Left->addWidget(lvCreateISO, 1);

  lCrTotaltoCreate = Label(t.Sheet, "lCrTotaltoCreate", QStringLiteral("Total ISO's:"));
  lCrTotalSize = Label(t.Sheet, "lCrTotalSize", QStringLiteral("Total size:"));
  lCrTotaltoCreateShow = ShowLabel(t.Sheet, "lCrTotaltoCreateShow");
  lCrTotalSizeShow = ShowLabel(t.Sheet, "lCrTotalSizeShow");
  t.Left->addWidget(Summary(t.Sheet, "gbCrSummary",
                            {{lCrTotaltoCreate, lCrTotaltoCreateShow}, {lCrTotalSize, lCrTotalSizeShow}},
                            {}));

  btnCrAddFolder = Button(t.Sheet, "btnCrAddFolder", QStringLiteral("Add Folder"));
  btnCrAddFTPFolder = Button(t.Sheet, "btnCrAddFTPFolder", QStringLiteral("Add Folder FTP"));
  btnCrEdit = Button(t.Sheet, "btnCrEdit", QStringLiteral("Edit"));
  btnCrRemove = Button(t.Sheet, "btnCrRemove", QStringLiteral("Remove"));
  btnCrStart = Button(t.Sheet, "btnCrStart", QStringLiteral("Start"));
  for (auto* b : {btnCrAddFolder, btnCrAddFTPFolder, btnCrEdit, btnCrRemove}) t.Buttons->addWidget(b);
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnCrStart);

  ddCreate = new TExDragDrop(lvCreateISO, QStringLiteral("ddCreate"));
  AttachPopup(PopupMenu2, lvCreateISO);
  return t.Sheet;
}

QWidget* TfMain::BuildMultigameTab(bool menuX) {
  TJobTab t = JobTab(menuX ? "tabMenuX" : "tabMXM");
  TListView* list = JobList(
      t.Sheet, menuX ? "lvMenuX" : "LvMXM",
      {{"Name", 125}, {"Discription", 125}, {"Game Folder", 175}, {"Size", 75, kRight}, {"Image", 75}});
  t.Left->addWidget(list, 1);

  auto* bottom = new QHBoxLayout;
  auto* disc = Named(new QGroupBox(QStringLiteral("Disc"), t.Sheet), menuX ? "gbMenuXDisc" : "gbMXMDisc");
  auto* grid = new QGridLayout(disc);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(3);
  QLabel* sizeLabel = Label(disc, menuX ? "lMenuXDiscSize" : "lMXMDiscSize", QStringLiteral("Disc-size:"));
  auto* sizes = Named(new QComboBox(disc), menuX ? "cbxMenuXDiscSize" : "cbxMXMDiscSize");
  for (const auto& s : DiscSizes()) sizes->addItem(QString::fromLatin1(s.first));
  QLabel* usedLabel =
      Label(disc, menuX ? "lMenuXUsedDiscSpace" : "lMXMUsedDiscSpace", QStringLiteral("Used:"));
  QLabel* usedShow = ShowLabel(disc, menuX ? "lMenuXUsedDiscSpaceShow" : "lMXMUsedDiscSpaceShow");
  auto* bar = Named(new QProgressBar(disc), menuX ? "pbMenuxUsed" : "pbMXMUsed");
  bar->setTextVisible(false);
  bar->setFixedHeight(14);
  bar->setRange(0, 4300);
  bar->setValue(0);
  grid->addWidget(sizeLabel, 0, 0);
  grid->addWidget(sizes, 0, 1);
  grid->addWidget(usedLabel, 1, 0);
  grid->addWidget(usedShow, 1, 1);
  grid->addWidget(bar, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  bottom->addWidget(disc, 3);

  auto* themeBox = new QVBoxLayout;
  QLabel* themeLabel = Label(t.Sheet, menuX ? "lMenuXSelectTheme" : "lMXMSelectSkin",
                             menuX ? QStringLiteral("Select Theme:") : QStringLiteral("Select skin:"));
  auto* theme = Named(new QComboBox(t.Sheet), menuX ? "cbxMenuXTheme" : "cbxMXMSkin");
  if (!menuX) theme->addItem(QStringLiteral("Default"));
  themeBox->addStretch(1);
  themeBox->addWidget(themeLabel);
  themeBox->addWidget(theme);
  themeBox->addStretch(1);
  bottom->addLayout(themeBox, 2);
  t.Left->addLayout(bottom);

  const char* p = menuX ? "btnMenuX" : "btnMXM";
  auto name = [p](const char* rest) { return QByteArray(p) + rest; };
  QPushButton* addFolder = Button(t.Sheet, name("AddFolder").constData(), QStringLiteral("Add Folder"));
  QPushButton* addISO = Button(t.Sheet, name("AddISO").constData(), QStringLiteral("Add ISO"));
  QPushButton* edit = Button(t.Sheet, name("Edit").constData(), QStringLiteral("Edit"));
  QPushButton* remove = Button(t.Sheet, name("Remove").constData(), QStringLiteral("Remove"));
  QPushButton* preview = Button(t.Sheet, name("Preview").constData(), QStringLiteral("Preview"));
  QPushButton* files = Button(t.Sheet, name("CreateFiles").constData(), QStringLiteral("Create files"));
  QPushButton* iso = Button(t.Sheet, name("CreateISO").constData(), QStringLiteral("Create ISO image"));
  for (auto* b : {addFolder, addISO, edit, remove, preview}) t.Buttons->addWidget(b);
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(files);
  t.Buttons->addWidget(iso);

  auto* drop = new TExDragDrop(list, menuX ? QStringLiteral("ddMenuX") : QStringLiteral("ddMXM"));
  AttachPopup(PopupMenu2, list);
  if (menuX) {
    tabMenuX = t.Sheet;
    lvMenuX = list;
    gbMenuXDisc = disc;
    lMenuXDiscSize = sizeLabel;
    cbxMenuXDiscSize = sizes;
    lMenuXUsedDiscSpace = usedLabel;
    lMenuXUsedDiscSpaceShow = usedShow;
    pbMenuxUsed = bar;
    lMenuXSelectTheme = themeLabel;
    cbxMenuXTheme = theme;
    btnMenuXAddFolder = addFolder;
    btnMenuXAddISO = addISO;
    btnMenuXEdit = edit;
    btnMenuXRemove = remove;
    btnMenuXPreview = preview;
    btnMenuXCreateFiles = files;
    btnMenuXCreateISO = iso;
    ddMenuX = drop;
  } else {
    tabMXM = t.Sheet;
    LvMXM = list;
    gbMXMDisc = disc;
    lMXMDiscSize = sizeLabel;
    cbxMXMDiscSize = sizes;
    lMXMUsedDiscSpace = usedLabel;
    lMXMUsedDiscSpaceShow = usedShow;
    pbMXMUsed = bar;
    lMXMSelectSkin = themeLabel;
    cbxMXMSkin = theme;
    btnMXMAddFolder = addFolder;
    btnMXMAddISO = addISO;
    btnMXMEdit = edit;
    btnMXMRemove = remove;
    btnMXMPreview = preview;
    btnMXMCreateFiles = files;
    btnMXMCreateISO = iso;
    ddMXM = drop;
    // MXM writes disc images only.
    btnMXMCreateFiles->setEnabled(false);
  }
  return t.Sheet;
}

QWidget* TfMain::BuildFTPTab() {
  TJobTab t = JobTab("tabFTP");
  tabFTP = t.Sheet;
  lvFTP = JobList(t.Sheet, "lvFTP",
                  {{"Folder", 180}, {"Xbox Directory", 160}, {"Size", 70, kRight}, {"Status", 80}});
  t.Left->addWidget(lvFTP, 1);

  lFTPXbeTitle = Label(t.Sheet, "lFTPXbeTitle", QString());
  lFTPFiles = Label(t.Sheet, "lFTPFiles", QStringLiteral("Files:"));
  lFTPFolders = Label(t.Sheet, "lFTPFolders", QStringLiteral("Folders:"));
  lFTPTotalFTPs = Label(t.Sheet, "lFTPTotalFTPs", QStringLiteral("FTP"));
  lFTPTotalSize = Label(t.Sheet, "lFTPTotalSize", QStringLiteral("Total size"));
  lFTPXbeTitleShow = ShowLabel(t.Sheet, "lFTPXbeTitleShow");
  lFTPFilesShow = ShowLabel(t.Sheet, "lFTPFilesShow");
  lFTPFoldersShow = ShowLabel(t.Sheet, "lFTPFoldersShow");
  lFTPTotalFTPsShow = ShowLabel(t.Sheet, "lFTPTotalFTPsShow");
  lFTPTotalSizeShow = ShowLabel(t.Sheet, "lFTPTotalSizeShow");
  t.Left->addWidget(
      Summary(t.Sheet, "gbFTPSummary",
              {{lFTPXbeTitle, lFTPXbeTitleShow}, {lFTPFiles, lFTPFilesShow}, {lFTPFolders, lFTPFoldersShow}},
              {{lFTPTotalFTPs, lFTPTotalFTPsShow}, {lFTPTotalSize, lFTPTotalSizeShow}}));

  btnFTPAddFolder = Button(t.Sheet, "btnFTPAddFolder", QStringLiteral("Add Folder"));
  btnFTPAddISO = Button(t.Sheet, "btnFTPAddISO", QStringLiteral("Add ISO"));
  btnFTPEdit = Button(t.Sheet, "btnFTPEdit", QStringLiteral("Edit"));
  btnFTPRemove = Button(t.Sheet, "btnFTPRemove", QStringLiteral("Remove"));
  btnFTPTransfer = Button(t.Sheet, "btnFTPTransfer", QStringLiteral("Start"));
  for (auto* b : {btnFTPAddFolder, btnFTPAddISO, btnFTPEdit, btnFTPRemove}) t.Buttons->addWidget(b);
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnFTPTransfer);

  ddFTP = new TExDragDrop(lvFTP, QStringLiteral("ddFTP"));
  AttachPopup(PopupMenu2, lvFTP);
  return t.Sheet;
}

QWidget* TfMain::BuildFTPExploreTab() {
  tabFTPExplore = Named(new QWidget, "tabFTPExplore");
  auto* sheetLay = new QVBoxLayout(tabFTPExplore);
  sheetLay->setContentsMargins(0, 0, 0, 0);
  Panel30 = Named(new QWidget(tabFTPExplore), "Panel30");
  sheetLay->addWidget(Panel30);
  // 9-pixel margins left, right and bottom.
  auto* grid = new QGridLayout(Panel30);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  Panel32 = Named(new QWidget(Panel30), "Panel32");
  Panel35 = Named(new QWidget(Panel30), "Panel35");
  Panel34 = Named(new QWidget(Panel30), "Panel34");
  Panel32->setFixedWidth(9);
  Panel35->setFixedWidth(9);
  Panel34->setFixedHeight(9);

  Splitter2 = Named(new QSplitter(Qt::Horizontal, Panel30), "Splitter2");
  Splitter2->setHandleWidth(5);
  Splitter2->setChildrenCollapsible(false);

  Panel38 = Named(new QWidget(Splitter2), "Panel38");
  auto* local = new QVBoxLayout(Panel38);
  local->setContentsMargins(0, 0, 0, 0);
  local->setSpacing(0);
  Panel39 = Named(new QWidget(Panel38), "Panel39");
  Panel39->setFixedHeight(41);
  btnFTPExpDirLclUp = Named(new QToolButton(Panel39), "btnFTPExpDirLclUp");
  btnFTPExpDirLclUp->setGeometry(0, 8, 23, 22);
  btnFTPExpDirLclUp->setArrowType(Qt::UpArrow);
  ShellComboBox1 = Named(new QComboBox(Panel39), "ShellComboBox1");
  ShellComboBox1->setEditable(true);
  ShellComboBox1->setMaxVisibleItems(8);
  ShellComboBox1->setGeometry(24, 8, 200, 22);
  ShellListView1 = Named(new QTreeView(Panel38), "ShellListView1");
  ShellModel = new QFileSystemModel(this);
  ShellModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
  ShellModel->setReadOnly(false);
  ShellListView1->setModel(ShellModel);
  ShellListView1->setRootIsDecorated(false);
  ShellListView1->setItemsExpandable(false);
  ShellListView1->setSortingEnabled(true);
  ShellListView1->sortByColumn(0, Qt::AscendingOrder);
  ShellListView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  ShellListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  QString home = QDir::homePath();
  ShellModel->setRootPath(home);
  ShellListView1->setRootIndex(ShellModel->index(home));
  ShellListView1->header()->resizeSection(0, 180);
  // The other columns as wide as their captions need.
  for (int i = 1; i < ShellListView1->header()->count(); ++i)
    ShellListView1->header()->resizeSection(
        i, qMax(ShellListView1->header()->sectionSize(i), ShellListView1->header()->sectionSizeHint(i)));
  ShellComboBox1->addItem(home);
  Panel40 = Named(new QWidget(Panel38), "Panel40");
  Panel40->setFixedHeight(41);
  local->addWidget(Panel39);
  local->addWidget(ShellListView1, 1);
  local->addWidget(Panel40);

  pFTPExp = Named(new QWidget(Splitter2), "pFTPExp");
  auto* remote = new QVBoxLayout(pFTPExp);
  remote->setContentsMargins(0, 0, 0, 0);
  remote->setSpacing(0);
  Panel36 = Named(new QWidget(pFTPExp), "Panel36");
  Panel36->setFixedHeight(41);
  btnFTPExpDirFTPUp = Named(new QToolButton(Panel36), "btnFTPExpDirFTPUp");
  btnFTPExpDirFTPUp->setGeometry(0, 8, 23, 22);
  btnFTPExpDirFTPUp->setArrowType(Qt::UpArrow);
  eFTPExpDir = Named(new QLineEdit(Panel36), "eFTPExpDir");
  eFTPExpDir->setGeometry(24, 8, 353, 22);
  eFTPExpDir->setEnabled(false);
  lvFTPExplore =
      JobList(pFTPExp, "lvFTPExplore", {{"Name", 200}, {"Size", 100}, {"Date", 75}, {"Attrib", 75}});
  lvFTPExplore->setSortingEnabled(true);
  AttachPopup(pmFTPExplore, lvFTPExplore);
  lvFTPExplore->sortByColumn(0, Qt::AscendingOrder);
  Panel37 = Named(new QWidget(pFTPExp), "Panel37");
  Panel37->setFixedHeight(41);
  btnFTPExpConnect = Button(Panel37, "btnFTPExpConnect", QStringLiteral("Connect"));
  btnFTPExpConnect->setMinimumWidth(0);
  btnFTPExpConnect->setGeometry(8, 8, 97, 25);
  btnFTPExpDisconnect = Button(Panel37, "btnFTPExpDisconnect", QStringLiteral("Disconnect"));
  btnFTPExpDisconnect->setMinimumWidth(0);
  btnFTPExpDisconnect->setGeometry(112, 8, 97, 25);
  btnFTPExpDisconnect->setEnabled(false);
  remote->addWidget(Panel36);
  remote->addWidget(lvFTPExplore, 1);
  remote->addWidget(Panel37);

  Splitter2->addWidget(Panel38);
  Splitter2->addWidget(pFTPExp);
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);
  Splitter2->setSizes({280, 375});

  grid->addWidget(Panel32, 0, 0);
  grid->addWidget(Splitter2, 0, 1);
  grid->addWidget(Panel35, 0, 2);
  grid->addWidget(Panel34, 1, 0, 1, 3);
  // The path fields follow their panes' widths.
  Panel39->installEventFilter(this);
  Panel36->installEventFilter(this);
  return tabFTPExplore;
}

QWidget* TfMain::BuildScanTab() {
  TJobTab t = JobTab("tabScanfolders");
  tabScanfolders = t.Sheet;
  lvScan = JobList(t.Sheet, "lvScan", {{"XBE-Title", 200}, {"Filename", 250}, {"Size", 80, kRight}});
  lvScan->SetCheckBoxes(true);
  t.Left->addWidget(lvScan, 1);

  lScanXBETitile = Label(t.Sheet, "lScanXBETitile", QStringLiteral("XBE-Title"));
  lScanFiles = Label(t.Sheet, "lScanFiles", QStringLiteral("Files"));
  lScanFolders = Label(t.Sheet, "lScanFolders", QStringLiteral("Folders"));
  lScanTotalFound = Label(t.Sheet, "lScanTotalFound", QStringLiteral("Total ISO's"));
  lScanTotalSize = Label(t.Sheet, "lScanTotalSize", QStringLiteral("Total size"));
  lScanXBETitileShow = ShowLabel(t.Sheet, "lScanXBETitileShow");
  lScanFilesShow = ShowLabel(t.Sheet, "lScanFilesShow");
  lScanFoldersShow = ShowLabel(t.Sheet, "lScanFoldersShow");
  lScanTotalFoundShow = ShowLabel(t.Sheet, "lScanTotalFoundShow");
  lScanTotalSizeShow = ShowLabel(t.Sheet, "lScanTotalSizeShow");
  t.Left->addWidget(Summary(
      t.Sheet, "gbScanSummary",
      {{lScanXBETitile, lScanXBETitileShow}, {lScanFiles, lScanFilesShow}, {lScanFolders, lScanFoldersShow}},
      {{lScanTotalFound, lScanTotalFoundShow}, {lScanTotalSize, lScanTotalSizeShow}}));

  btnSFScan = Button(t.Sheet, "btnSFScan", QStringLiteral("Scan Folder"));
  btnSFSelectAll = Button(t.Sheet, "btnSFSelectAll", QStringLiteral("Select All"));
  btnSFRemove = Button(t.Sheet, "btnSFRemove", QStringLiteral("Remove"));
  btnSFExtractiSelected = Button(t.Sheet, "btnSFExtractiSelected", QStringLiteral("Extract Selected"));
  btnSFFTPSelected = Button(t.Sheet, "btnSFFTPSelected", QStringLiteral("FTP Selected"));
  for (auto* b : {btnSFScan, btnSFSelectAll, btnSFRemove}) t.Buttons->addWidget(b);
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnSFExtractiSelected);
  t.Buttons->addWidget(btnSFFTPSelected);

  ddScanFolder = new TExDragDrop(lvScan, QStringLiteral("ddScanFolder"));
  AttachPopup(PopupMenu2, lvScan);
  return t.Sheet;
}

QWidget* TfMain::BuildISOExploreTab() {
  tabISOExplorer = Named(new QWidget, "tabISOExplorer");
  auto* outer = new QVBoxLayout(tabISOExplorer);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(6);
  auto* views = new QHBoxLayout;
  views->setSpacing(3);
  tvExplore = Named(new QTreeWidget(tabISOExplorer), "tvExplore");
  tvExplore->setHeaderHidden(true);
  tvExplore->setFixedWidth(160);
  tvExplore->setEditTriggers(QAbstractItemView::NoEditTriggers);
  KeepSelectionVisible(tvExplore);
  lvExplore =
      JobList(tabISOExplorer, "lvExplore",
              {{"Name", 190}, {"Sector", 75, kRight}, {"Size", 80, kRight}, {"Attr", 55}, {"R-Node", 60}});
  lvExplore->SetMultiSelect(true);
  views->addWidget(tvExplore);
  views->addWidget(lvExplore, 1);
  outer->addLayout(views, 1);

  auto* bottom = new QHBoxLayout;
  lExpXBETitle = Label(tabISOExplorer, "lExpXBETitle", QStringLiteral("XBE-Title:"));
  lExpFiles = Label(tabISOExplorer, "lExpFiles", QStringLiteral("Files:"));
  lExpFolders = Label(tabISOExplorer, "lExpFolders", QStringLiteral("Folders:"));
  lExpTotalSize = Label(tabISOExplorer, "lExpTotalSize", QStringLiteral("Total size:"));
  lExpXBETitleShow = ShowLabel(tabISOExplorer, "lExpXBETitleShow");
  lExpFilesShow = ShowLabel(tabISOExplorer, "lExpFilesShow");
  lExpFoldersShow = ShowLabel(tabISOExplorer, "lExpFoldersShow");
  lExpTotalSizeShow = ShowLabel(tabISOExplorer, "lExpTotalSizeShow");
  bottom->addWidget(
      Summary(tabISOExplorer, "gbExpSummary", {{lExpXBETitle, lExpXBETitleShow}, {lExpFiles, lExpFilesShow}},
              {{lExpFolders, lExpFoldersShow}, {lExpTotalSize, lExpTotalSizeShow}}),
      1);
  auto* actions = new QVBoxLayout;
  actions->setSpacing(4);
  btnExpLoadISO = Button(tabISOExplorer, "btnExpLoadISO", QStringLiteral("Explore ISO"));
  cbExploreDrives = Named(new QComboBox(tabISOExplorer), "cbExploreDrives");
  cbExploreDrives->setEditable(false);
  cbExploreDrives->setMinimumWidth(160);
  btnExpExploreCD = Button(tabISOExplorer, "btnExpExploreCD", QStringLiteral("Explore Disc"));
  // Shown only when drive discovery finds a drive.
  cbExploreDrives->setVisible(false);
  btnExpExploreCD->setVisible(false);
  auto* row1 = new QHBoxLayout;
  row1->addStretch(1);
  row1->addWidget(btnExpLoadISO);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(cbExploreDrives);
  row2->addWidget(btnExpExploreCD);
  actions->addLayout(row1);
  actions->addLayout(row2);
  actions->addStretch(1);
  bottom->addLayout(actions);
  outer->addLayout(bottom);

  ddExplore = new TExDragDrop(lvExplore, QStringLiteral("ddExplore"));
  AttachPopup(pmExplore, tvExplore);
  AttachPopup(pmExplore, lvExplore);
  return tabISOExplorer;
}

namespace {

// A form of label/field rows with the check box and the action button below.
QWidget* XbeForm(const char* name, const std::vector<std::pair<QLabel*, QWidget*>>& rows, QCheckBox* backup,
                 QPushButton* action) {
  auto* sheet = Named(new QWidget, name);
  auto* outer = new QVBoxLayout(sheet);
  outer->setContentsMargins(16, 16, 16, 16);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  int r = 0;
  for (const auto& row : rows) {
    row.first->setParent(sheet);
    row.second->setParent(sheet);
    grid->addWidget(row.first, r, 0);
    grid->addWidget(row.second, r, 1);
    ++r;
  }
  backup->setParent(sheet);
  action->setParent(sheet);
  grid->addWidget(backup, r, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(1, 360);
  outer->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(action);
  outer->addLayout(buttons);
  outer->addStretch(1);
  return sheet;
}

}  // namespace

QWidget* TfMain::BuildXBEPatchTab() {
  lPatchXBEFile = Label(nullptr, "lPatchXBEFile", QStringLiteral("XBE-File:"));
  lPatchXBETitle = Label(nullptr, "lPatchXBETitle", QStringLiteral("Title:"));
  cbePatchXBEFile = Named(new TPathEdit(TPathEdit::File), "cbePatchXBEFile");
  cbePatchXBEFile->SetOwnDialog(false);
  ePatchCurrentTitle = Named(new QLineEdit, "ePatchCurrentTitle");
  ePatchCurrentTitle->setReadOnly(true);
  cbPatchBackup = Named(new QCheckBox(QStringLiteral("Create a new file")), "cbPatchBackup");
  cbPatchBackup->setChecked(true);
  btnPatchApplyPatch = Button(nullptr, "btnPatchApplyPatch", QStringLiteral("Apply patch"));
  tabXBEPatch =
      XbeForm("tabXBEPatch", {{lPatchXBEFile, cbePatchXBEFile}, {lPatchXBETitle, ePatchCurrentTitle}},
              cbPatchBackup, btnPatchApplyPatch);
  return tabXBEPatch;
}

QWidget* TfMain::BuildEditXBETitleTab() {
  lRenameXBEFile = Label(nullptr, "lRenameXBEFile", QStringLiteral("XBE-File:"));
  lRenameXBETitle = Label(nullptr, "lRenameXBETitle", QStringLiteral("Title:"));
  lRenameXBENewTitle = Label(nullptr, "lRenameXBENewTitle", QStringLiteral("New Title:"));
  ceRenameXBEFile = Named(new TPathEdit(TPathEdit::File), "ceRenameXBEFile");
  ceRenameXBEFile->SetOwnDialog(false);
  eRenameXBETitle = Named(new QLineEdit, "eRenameXBETitle");
  eRenameXBETitle->setReadOnly(true);
  eRenameXBENewTitle = Named(new QLineEdit, "eRenameXBENewTitle");
  eRenameXBENewTitle->setMaxLength(40);
  cbRenameXBEMakeBackup = Named(new QCheckBox(QStringLiteral("Create a new file")), "cbRenameXBEMakeBackup");
  cbRenameXBEMakeBackup->setChecked(true);
  btnRenameXBEEdit = Button(nullptr, "btnRenameXBEEdit", QStringLiteral("Edit Title"));
  tabEditXBETitle = XbeForm("tabEditXBETitle",
                            {{lRenameXBEFile, ceRenameXBEFile},
                             {lRenameXBETitle, eRenameXBETitle},
                             {lRenameXBENewTitle, eRenameXBENewTitle}},
                            cbRenameXBEMakeBackup, btnRenameXBEEdit);
  openXBEdialog.Filter = QStringLiteral("xbe files (*.xbe)|*.xbe");
  return tabEditXBETitle;
}

QWidget* TfMain::BuildImageEditorTab() {
  tabImageEditor = Named(new QWidget, "tabImageEditor");
  auto* outer = new QVBoxLayout(tabImageEditor);
  outer->setContentsMargins(6, 6, 6, 0);
  outer->setSpacing(4);
  auto* body = new QHBoxLayout;
  auto* tools = new QVBoxLayout;
  tools->setSpacing(3);
  auto speed = [this](const char* name, const char* caption) {
    auto* b = Named(new QToolButton(tabImageEditor), name);
    b->setText(QString::fromLatin1(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setAutoRaise(false);
    return b;
  };
  btnOpen = speed("btnOpen", "&Open");
  btnSave = speed("btnSave", "&Save As ...");
  btnSave->setEnabled(false);
  btnCopySelection = speed("btnCopySelection", "&Copy Selection");
  btnPastetoSelection = speed("btnPastetoSelection", "&Paste into Selection");
  btnCropToSelection = speed("btnCropToSelection", "C&rop to Selection");
  btnUndo = speed("btnUndo", "&Undo");
  btnConverttopng = speed("btnConverttopng", "Co&nvert to PNG");
  btnResize = speed("btnResize", "&Resize");
  for (auto* b : {btnOpen, btnSave, btnCopySelection, btnPastetoSelection, btnCropToSelection, btnUndo,
                  btnConverttopng, btnResize})
    tools->addWidget(b);

  gbView = Named(new QGroupBox(QStringLiteral("View"), tabImageEditor), "gbView");
  auto* viewLay = new QHBoxLayout(gbView);
  viewLay->setContentsMargins(8, 4, 8, 6);
  ZoomEdit = Named(new QLineEdit(QStringLiteral("100"), gbView), "ZoomEdit");
  ZoomEdit->setMaxLength(3);
  ZoomEdit->setFixedWidth(40);
  ZoomUpDown = Named(new TUpDown(ZoomEdit, 5, 999, 100, gbView), "ZoomUpDown");
  viewLay->addWidget(ZoomEdit);
  viewLay->addWidget(ZoomUpDown);
  viewLay->addWidget(new QLabel(QStringLiteral("%"), gbView));
  viewLay->addStretch(1);
  tools->addWidget(gbView);

  gbRotate = Named(new QGroupBox(QStringLiteral("Rotate"), tabImageEditor), "gbRotate");
  auto* rotLay = new QVBoxLayout(gbRotate);
  rotLay->setContentsMargins(8, 4, 8, 6);
  rotLay->setSpacing(2);
  rb90degree = Named(new QRadioButton(QStringLiteral(" 90 Degrees"), gbRotate), "rb90degree");
  rb180degree = Named(new QRadioButton(QStringLiteral("180 Degrees"), gbRotate), "rb180degree");
  rb270degree = Named(new QRadioButton(QStringLiteral("270 Degrees"), gbRotate), "rb270degree");
  rb90degree->setChecked(true);
  btnRotate = Named(new QToolButton(gbRotate), "btnRotate");
  btnRotate->setText(QStringLiteral("Ro&tate"));
  btnRotate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  rotLay->addWidget(rb90degree);
  rotLay->addWidget(rb180degree);
  rotLay->addWidget(rb270degree);
  rotLay->addWidget(btnRotate);
  tools->addWidget(gbRotate);
  tools->addStretch(1);
  body->addLayout(tools);

  ImageSBox = Named(new QScrollArea(tabImageEditor), "ImageSBox");
  ImageSBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ImageSBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ImageSBox->setAlignment(Qt::AlignCenter);
  ImageSBox->viewport()->setCursor(Qt::CrossCursor);
  ImageSBox->setContextMenuPolicy(Qt::CustomContextMenu);
  ImageSBoxPicture = Named(new QLabel, "ImageSBoxPicture");
  ImageSBoxPicture->setAlignment(Qt::AlignCenter);
  ImageSBox->setWidget(ImageSBoxPicture);
  ImageSBox->setWidgetResizable(true);
  AttachPopup(PopupMenu1, ImageSBox);
  body->addWidget(ImageSBox, 1);
  outer->addLayout(body, 1);

  StatusBar1 = Named(new QStatusBar(tabImageEditor), "StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  const int widths[4] = {75, 75, 75, 200};
  for (int i = 0; i < 4; ++i) {
    StatusPanels[i] = new QLabel(StatusBar1);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    StatusPanels[i]->setFixedWidth(widths[i]);
    StatusPanels[i]->setFrameShape(QFrame::Panel);
    StatusPanels[i]->setFrameShadow(QFrame::Sunken);
    StatusBar1->addWidget(StatusPanels[i]);
  }
  outer->addWidget(StatusBar1);

  OpenPictureDialog1 = TFileDialog(TFileDialog::Open);
  SavePictureDialog1 = TFileDialog(TFileDialog::Save);
  return tabImageEditor;
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
  // A disc-size list remembers its entry when it gets the focus, to go back to on a refusal.
  if (event->type() == QEvent::FocusIn && (watched == cbxMenuXDiscSize || watched == cbxMXMDiscSize))
    FDiscSizeIndex = static_cast<QComboBox*>(watched)->currentIndex();
  if (event->type() == QEvent::Resize) {
    if (watched == Panel39)
      ShellComboBox1->setFixedWidth(qMax(40, Panel39->width() - ShellComboBox1->x() - 5));
    else if (watched == Panel36)
      eFTPExpDir->setFixedWidth(qMax(40, Panel36->width() - eFTPExpDir->x()));
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfMain::mnuCloseClick() {
  close();
}

void TfMain::Minimize1Click() {
  showMinimized();
}

void TfMain::Restore1Click() {
  showNormal();
  raise();
  activateWindow();
}
