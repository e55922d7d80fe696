// The main window's start-up in its fixed order, the interface texts it applies, the theme list, and
// the select and change handlers that keep the buttons in step with the lists.
#include "app/shell/fMain.h"

#include "app/NumberText.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/IdleHook.h"
#include "app/shell/AppTitle.h"
#include "app/widgets/PageControl.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "picture/Picture.h"
#include "platform/AppPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// The interface text for an English key.
QString Tx(const char* key) {
  return QString::fromStdString(Lang.Text(key));
}

QString Str(const std::string& text) {
  return QString::fromStdString(text);
}

QString MBText(double mb) {
  return QString::fromStdString(FormatMB(mb));
}

QString Colon(const char* key) {
  return Tx(key) + QLatin1Char(':');
}

// Selects the entry whose text equals Text ignoring case (or none), without running a handler.
void SelectByText(QComboBox* list, const QString& text) {
  QSignalBlocker block(list);
  list->setCurrentIndex(list->findText(text, Qt::MatchFixedString));
}

}  // namespace

TfMain::TfMain(const AppPaths& paths, TDriveFactory drives, QWidget* parent)
    : QMainWindow(parent), FPaths(std::make_unique<AppPaths>(paths)), FDriveFactory(std::move(drives)) {
  fMain = this;
  IdFTP1 = std::make_unique<TFtpClient>();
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
  // The models go first, so no model procedure reaches a list that is being torn down.
  FExploreImage.reset();
  FFTPJobs.reset();
  FMXMGames.reset();
  FMenuXGames.reset();
  FScanJobs.reset();
  FCreateJobs.reset();
  FExtractJobs.reset();
  if (fMain == this) fMain = nullptr;
}

void TfMain::FormCreate() {
  // 1. Caption.
  setWindowTitle(QStringLiteral(ZT_WINDOW_CAPTION));
  // 2. Settings.
  LoadConfig(Paths());
  // 3. The first tab before anything else.
  PageControl->setCurrentIndex(0);
  // 4.-5.
  RegisterPictureFormats();
  ClearShowLabels();
  // 6.-12. The models, each wired to the window's procedures.
  InstallModels();
  // 13.-14. Texts.
  LoadLanguage(Paths(), Config.Language);
  ApplyLanguage();
  // 15.-16. Theme, skin and disc-size lists.
  FillThemeList(true);
  SelectByText(cbxMenuXDiscSize, Str(Config.Multigame.DiscSize));
  SelectByText(cbxMXMDiscSize, Str(Config.Multigame.DiscSize));
  SelectByText(cbxMenuXTheme, Str(Config.Multigame.Theme));
  SelectByText(cbxMXMSkin, Str(Config.Multigame.Skin));
  // 17. The handlers, once, in this order.
  lvCreateISOChange();
  cbxMenuXDiscSizeChange(cbxMenuXDiscSize);
  cbxMenuXDiscSizeChange(cbxMXMDiscSize);
  lvMenuXChange(lvMenuX);
  lvMenuXChange(LvMXM);
  cbxMenuXThemeChange(cbxMenuXTheme);
  cbxMenuXThemeChange(cbxMXMSkin);
  lvFTPSelectItem();
  LvScanSelectItem();
  // 18. The idle procedure: the picture editor's enabling sets OnIdle when its tab's commands exist.
  IdleHook = new TIdleHook(this);
  IdleHook->setObjectName(QStringLiteral("IdleHook"));
  // 19. Empty undo and paste buffers.
  FUndoPicture = zt::picture::TPicture();
  FPastePicture = zt::picture::TPicture();
  FUndoStream.clear();
  // 20. The rubber-band selection comes with the picture editor's view.
  // 21.-22.
  DetectCDDrives();
  ApplyFTPSettings();
}

void TfMain::InstallModels() {
  // 6.
  FExtractJobs = std::make_unique<TxISOHolder>();
  FExtractJobs->OnJobAdded = [this](TxISO* job) { ExtractJobAdded(job); };
  FExtractJobs->OnJobRemoved = [this](const std::string& image) { ExtractJobRemoved(image); };
  lvISOExtractSelectItem();
  // 7.
  FScanJobs = std::make_unique<TxISOHolder>();
  FScanJobs->OnJobAdded = [this](TxISO* job) { ScanJobAdded(job); };
  FScanJobs->OnJobRemoved = [this](const std::string& image) { ScanJobRemoved(image); };
  // 8. (OnFilesChanged stays empty)
  FCreateJobs = std::make_unique<TcISOHolder>();
  FCreateJobs->OnJobAdded = [this](TcISO* job) { CreateJobAdded(job); };
  FCreateJobs->OnSizeChanged = [this](long double) { CreateTotalsChanged(); };
  FCreateJobs->OnJobRemoved = [this](const std::string& source) { CreateJobRemoved(source); };
  // 9.-10.
  auto project = [this](TListView* list, QComboBox* sizes, QComboBox* skins, QProgressBar* bar,
                        QLabel* used) {
    auto p = std::make_unique<TGameHolder>();
    p->OnGameAdded = [this, list](TGame& game) { GameAdded(list, game); };
    p->OnUsedChanged = [this, bar, used](int64_t mb) { UsedChanged(bar, used, mb); };
    p->OnDiscSizeChanged = [this, sizes, bar](int64_t mb) { DiscSizeChanged(sizes, bar, mb); };
    p->OnSkinChanged = [this, skins](const std::string& skin) { SkinChanged(skins, skin); };
    p->OnGameRemoved = [this, list](const std::string& path, const std::string& name, int64_t) {
      GameRemoved(list, path, name);
    };
    return p;
  };
  FMenuXGames = project(lvMenuX, cbxMenuXDiscSize, cbxMenuXTheme, pbMenuxUsed, lMenuXUsedDiscSpaceShow);
  FMXMGames = project(LvMXM, cbxMXMDiscSize, cbxMXMSkin, pbMXMUsed, lMXMUsedDiscSpaceShow);
  // 11.
  FFTPJobs = std::make_unique<TFTPFileListHolder>();
  FFTPJobs->OnJobAdded = [this](TFTPFileList* job) { FTPJobAdded(job); };
  FFTPJobs->OnJobRemoved = [this](const std::string& path) { FTPJobRemoved(path); };
  // 12.
  FExploreImage = std::make_unique<TxISO>();

  // The lists report their own changes to the select and change handlers.
  connect(lvISOExtract, &QTreeWidget::itemSelectionChanged, this, [this] { lvISOExtractSelectItem(); });
  connect(lvFTP, &QTreeWidget::itemSelectionChanged, this, [this] { lvFTPSelectItem(); });
  connect(lvScan, &QTreeWidget::itemSelectionChanged, this, [this] { LvScanSelectItem(); });
  auto creationChanged = [this] { lvCreateISOChange(); };
  connect(lvCreateISO, &QTreeWidget::itemSelectionChanged, this, creationChanged);
  connect(lvCreateISO->model(), &QAbstractItemModel::rowsInserted, this, creationChanged);
  connect(lvCreateISO->model(), &QAbstractItemModel::rowsRemoved, this, creationChanged);
  for (TListView* list : {lvMenuX, LvMXM}) {
    auto changed = [this, list] { lvMenuXChange(list); };
    connect(list, &QTreeWidget::itemSelectionChanged, this, changed);
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, changed);
    connect(list->model(), &QAbstractItemModel::rowsRemoved, this, changed);
  }
  // Only the user's choices run these handlers; code that selects an entry does not.
  for (QComboBox* sizes : {cbxMenuXDiscSize, cbxMXMDiscSize}) {
    connect(sizes, &QComboBox::activated, this, Guard([this, sizes] { cbxMenuXDiscSizeChange(sizes); }));
    sizes->installEventFilter(this);
  }
  for (QComboBox* skins : {cbxMenuXTheme, cbxMXMSkin})
    connect(skins, &QComboBox::activated, this, Guard([this, skins] { cbxMenuXThemeChange(skins); }));
}

void TfMain::UpdateFTPTotals() {
  lFTPTotalSizeShow->setText(MBText(FFTPJobs->TotalKB / 1024));
  lFTPTotalFTPsShow->setText(QString::number(FFTPJobs->Count()));
}

void TfMain::FTPJobAdded(TFTPFileList* job) {
  lvFTP->AddRow(Str(job->Path), {Str(job->BoxDir), MBText(double(job->TotalSize) / 1048576), QString()});
  job->OnStatus = [this](const std::string& path, const std::string& boxDir, const std::string& status) {
    FTPJobStatus(path, boxDir, status);
  };
  UpdateFTPTotals();
  lvFTPSelectItem();
}

void TfMain::FTPJobRemoved(const std::string& path) {
  if (QTreeWidgetItem* row = lvFTP->FindCaption(Str(path))) lvFTP->DeleteRow(row);
  UpdateFTPTotals();
  lvFTPSelectItem();
}

void TfMain::FTPJobStatus(const std::string& path, const std::string&, const std::string& status) {
  if (QTreeWidgetItem* row = lvFTP->FindCaption(Str(path), true)) TListView::SetSubItem(row, 2, Str(status));
}

void TfMain::GameAdded(TListView* list, TGame& game) {
  QTreeWidgetItem* row = list->AddRow(Str(game.MenuName), {Str(game.Description), Str(game.GamePath),
                                                           QString::number(game.SizeMB), Str(game.Picture)});
  list->SelectRow(row, false);
}

void TfMain::GameRemoved(TListView* list, const std::string& gamePath, const std::string& menuName) {
  QString path = Str(gamePath), name = Str(menuName);
  for (int i = 0; i < list->Count(); ++i)
    if (TListView::SubItem(list->Row(i), 1) == path && list->Row(i)->text(0) == name) {
      list->DeleteRow(list->Row(i));
      return;
    }
}

void TfMain::UsedChanged(QProgressBar* bar, QLabel* label, int64_t sizeMB) {
  int64_t shown = sizeMB > 0 ? sizeMB + 3 : sizeMB;
  bar->setValue(int(std::clamp<int64_t>(shown, bar->minimum(), bar->maximum())));
  label->setText(QString::number(shown) + QStringLiteral(" MB"));
}

void TfMain::DiscSizeChanged(QComboBox* list, QProgressBar* bar, int64_t sizeMB) {
  bar->setMaximum(int(std::clamp<int64_t>(sizeMB, 0, INT32_MAX)));
  const auto& sizes = DiscSizes();
  for (int i = 0; i < int(sizes.size()); ++i)
    if (sizes[size_t(i)].second == sizeMB) {
      if (list->currentIndex() != i) {
        QSignalBlocker block(list);
        list->setCurrentIndex(i);
      }
      return;
    }
}

void TfMain::SkinChanged(QComboBox* list, const std::string& skin) {
  QString wanted = Str(skin);
  QString current = list->currentIndex() >= 0 ? list->currentText() : QString();
  if (current == wanted) return;
  SelectByText(list, wanted);
}

TGameHolder& TfMain::ProjectOf(QObject* control) const {
  bool mxm = control == LvMXM || control == cbxMXMDiscSize || control == cbxMXMSkin;
  return mxm ? *FMXMGames : *FMenuXGames;
}

int TfMain::DiscSizeMBOf(const QString& entry) {
  for (const auto& s : DiscSizes())
    if (entry == QLatin1String(s.first)) return s.second;
  return 0;
}

void TfMain::UpdateExtractTotals() {
  lExTotalISOsShow->setText(QString::number(FExtractJobs->Count()));
  lExTotalSizeShow->setText(MBText(FExtractJobs->TotalKB() / 1024));
}

void TfMain::UpdateScanTotals() {
  lScanTotalFoundShow->setText(QString::number(FScanJobs->Count()));
  lScanTotalSizeShow->setText(MBText(FScanJobs->TotalKB() / 1024));
}

void TfMain::ExtractJobAdded(TxISO* job) {
  QTreeWidgetItem* row =
      lvISOExtract->AddRow(QString(), {Str(job->ImageFile), Str(job->TargetFolder),
                                       MBText(double(job->TotalSize) / 1048576), QStringLiteral("Waiting")});
  lvISOExtract->SelectRow(row, true);
  lvISOExtract->SetChecked(row, job->AutoPatch);
  if (!job->OnStatus)
    job->OnStatus = [this](const std::string& image, const std::string& status) {
      ExtractJobStatus(image, status);
    };
  UpdateExtractTotals();
}

void TfMain::ExtractJobRemoved(const std::string& imageFile) {
  if (QTreeWidgetItem* row = lvISOExtract->FindSubItem(0, Str(imageFile))) lvISOExtract->DeleteRow(row);
  UpdateExtractTotals();
}

void TfMain::ExtractJobStatus(const std::string& imageFile, const std::string& status) {
  QString image = Str(imageFile);
  for (int i = 0; i < lvISOExtract->Count(); ++i)
    if (TListView::SubItem(lvISOExtract->Row(i), 0) == image)
      TListView::SetSubItem(lvISOExtract->Row(i), 3, Str(status));
}

void TfMain::ScanJobAdded(TxISO* job) {
  QTreeWidgetItem* row =
      lvScan->AddRow(Str(job->Title), {Str(job->ImageFile), MBText(double(job->TotalSize) / 1048576)});
  lvScan->SelectRow(row, true);
}

void TfMain::ScanJobRemoved(const std::string& imageFile) {
  if (QTreeWidgetItem* row = lvScan->FindSubItem(0, Str(imageFile))) lvScan->DeleteRow(row);
  UpdateScanTotals();
  LvScanSelectItem();
}

void TfMain::CreateJobAdded(TcISO* job) {
  QTreeWidgetItem* row =
      lvCreateISO->AddRow(Str(job->Source), {Str(job->TargetFolder), Str(job->ImageName),
                                             MBText(double(job->TotalSize) / 1048576), Str(job->Status)});
  lvCreateISO->SelectRow(row, false);
  lCrTotaltoCreateShow->setText(QString::number(FCreateJobs->Count()));
  job->OnStatus = [this](const std::string& source, const std::string& status) {
    CreateJobStatus(source, status);
  };
  lvCreateISO->SetRowPicture(row, ImageList2.Icon(job->FromFtp ? 21 : 7));
}

void TfMain::CreateJobRemoved(const std::string& source) {
  if (QTreeWidgetItem* row = lvCreateISO->FindCaption(Str(source))) lvCreateISO->DeleteRow(row);
}

void TfMain::CreateTotalsChanged() {
  UpdateCreateTotals();
}

void TfMain::CreateJobStatus(const std::string& source, const std::string& status) {
  if (QTreeWidgetItem* row = lvCreateISO->FindCaption(Str(source), true))
    TListView::SetSubItem(row, 3, Str(status));
}

namespace {

// A picture-dialog filter: every format first under one entry, then one entry per format.
QString PictureFilter(bool writing) {
  QStringList patterns, entries;
  for (const auto& f : zt::picture::PictureFormats()) {
    if (writing ? !f.CanWrite : !f.CanRead) continue;
    QString pattern = QStringLiteral("*.") + Str(f.Extension);
    patterns << pattern;
    entries << Str(f.Description) + QStringLiteral(" (") + pattern + QStringLiteral(")|") + pattern;
  }
  QString all = patterns.join(QLatin1Char(';'));
  entries.prepend(QStringLiteral("All (") + all + QStringLiteral(")|") + all);
  return entries.join(QLatin1Char('|'));
}

}  // namespace

void TfMain::RegisterPictureFormats() {
  // The picture layer knows its formats; the picture dialogs offer them.
  OpenPictureDialog1.Filter = PictureFilter(false);
  SavePictureDialog1.Filter = PictureFilter(true);
}

void TfMain::DetectCDDrives() {
  FCDDrives.clear();
  CDROMDrive = FDriveFactory ? FDriveFactory() : nullptr;
  if (!CDROMDrive || !CDROMDrive->ASPIAvailable) {
    btnExpExploreCD->setVisible(false);
    cbExploreDrives->setVisible(false);
    return;
  }
  SetScanTimeOuts(*CDROMDrive);
  FCDDrives = ScanSCSIBus(*CDROMDrive);
  if (FCDDrives.empty()) return;
  for (const TCDDrives& d : FCDDrives) cbExploreDrives->addItem(Str(d.Name));
  btnExpExploreCD->setVisible(true);
  cbExploreDrives->setVisible(true);
  cbExploreDrives->setCurrentIndex(0);
}

void TfMain::ApplyFTPSettings() {
  IdFTP1->Host = Config.FTP.Host;
  IdFTP1->Username = Config.FTP.Username;
  IdFTP1->Password = Config.FTP.Password;
  IdFTP1->Passive = Config.FTP.PassiveMode;
  IdFTP1->Port = Config.FTP.Port;
}

void TfMain::ClearShowLabels() {
  for (QLabel* l :
       {lExXBETitleShow,      lExTotalFilesShow,  lExFoldersShow,     lExTotalISOsShow, lExTotalSizeShow,
        lCrTotaltoCreateShow, lCrTotalSizeShow,   lFTPXbeTitleShow,   lFTPFilesShow,    lFTPFoldersShow,
        lFTPTotalFTPsShow,    lFTPTotalSizeShow,  lScanXBETitileShow, lScanFilesShow,   lScanFoldersShow,
        lScanTotalFoundShow,  lScanTotalSizeShow, lExpXBETitleShow,   lExpFilesShow,    lExpFoldersShow,
        lExpTotalSizeShow})
    l->clear();
}

void TfMain::ApplyLanguage() {
  mnuFile->setTitle(Tx("File"));
  mnuOptions->setTitle(Tx("Options"));

  btnExAddISO->setText(Tx("Add"));
  btnExEditISO->setText(Tx("Edit"));
  btnExRemove->setText(Tx("Remove"));
  btnExStart->setText(Tx("Start"));
  lvISOExtract->SetColumnCaption(2, Tx("Extract to"));
  lvISOExtract->SetColumnCaption(3, Tx("Size"));
  lvISOExtract->SetColumnCaption(4, Tx("Status"));
  lExXBETitle->setText(Colon("XBE-Title"));
  lExTotalFiles->setText(Colon("Files"));
  lExFolders->setText(Colon("Folders"));
  lExTotalISOs->setText(Tx("Total ISO's"));
  lExTotalSize->setText(Tx("Total size"));

  btnCrAddFolder->setText(Tx("Add Folder"));
  btnCrAddFTPFolder->setText(Tx("Add Folder") + QStringLiteral(" FTP"));
  btnCrEdit->setText(Tx("Edit"));
  btnCrStart->setText(Tx("Start"));
  btnCrRemove->setText(Tx("Remove"));
  const char* creationColumns[] = {"Source Folder", "Target Folder", "Filename", "Size", "Status"};
  for (int i = 0; i < 5; ++i) lvCreateISO->SetColumnCaption(i, Tx(creationColumns[i]));
  lCrTotaltoCreate->setText(Colon("Total ISO's"));
  lCrTotalSize->setText(Colon("Total size"));
  lCrTotaltoCreateShow->setText(QStringLiteral("0"));
  lCrTotalSizeShow->setText(QStringLiteral("0 MB"));
  // Queued jobs keep true totals when the texts are applied again.
  if (FCreateJobs && FCreateJobs->Count() > 0) UpdateCreateTotals();

  btnMenuXAddFolder->setText(Tx("Add Folder"));
  btnMenuXAddISO->setText(Tx("Add ISO"));
  btnMenuXEdit->setText(Tx("Edit"));
  btnMenuXRemove->setText(Tx("Remove"));
  btnMenuXPreview->setText(Tx("Preview"));
  btnMenuXCreateFiles->setText(Tx("Create files"));
  btnMenuXCreateISO->setText(Tx("Create ISO image"));
  const char* gameColumns[] = {"Name", "Discription", "Game folder", "Size", "Image"};
  for (int i = 0; i < 5; ++i) lvMenuX->SetColumnCaption(i, Tx(gameColumns[i]));
  lMenuXDiscSize->setText(Colon("Disc-size"));
  lMenuXUsedDiscSpace->setText(Colon("Used"));
  lMenuXSelectTheme->setText(Colon("Select Theme"));
  gbMenuXDisc->setTitle(Tx("Disc"));

  btnMXMAddFolder->setText(Tx("Add Folder"));
  btnMXMPreview->setText(Tx("Preview"));
  btnMXMAddISO->setText(Tx("Add ISO"));
  btnMXMEdit->setText(Tx("Edit"));
  btnMXMRemove->setText(Tx("Remove"));
  btnMXMCreateISO->setText(Tx("Create ISO image"));
  btnMXMCreateFiles->setText(Tx("Create files"));
  for (int i = 0; i < 5; ++i) LvMXM->SetColumnCaption(i, Tx(gameColumns[i]));
  lMXMDiscSize->setText(Colon("Disc-size"));
  lMXMUsedDiscSpace->setText(Colon("Used"));
  lMXMSelectSkin->setText(Colon("Select skin"));
  gbMXMDisc->setTitle(Tx("Disc"));

  btnPatchApplyPatch->setText(Tx("Apply patch"));
  lPatchXBEFile->setText(Colon("XBE-File"));
  lPatchXBETitle->setText(Colon("Title"));
  cbPatchBackup->setText(Tx("Create a new file"));
  btnRenameXBEEdit->setText(Tx("Edit Title"));
  lRenameXBEFile->setText(Colon("XBE-File"));
  lRenameXBETitle->setText(Colon("Title"));
  lRenameXBENewTitle->setText(Colon("New Title"));
  cbRenameXBEMakeBackup->setText(Tx("Create a new file"));

  lFTPFolders->setText(Colon("Folders"));
  lFTPFiles->setText(Colon("Files"));
  lFTPXbeTitle->clear();
  lFTPTotalFTPs->setText(QStringLiteral("FTP"));
  lFTPTotalSize->setText(Tx("Total size"));
  btnFTPAddFolder->setText(Tx("Add Folder"));
  btnFTPEdit->setText(Tx("Edit"));
  btnFTPRemove->setText(Tx("Remove"));
  btnFTPTransfer->setText(Tx("Start"));
  btnFTPAddISO->setText(Tx("Add ISO"));
  lvFTP->SetColumnCaption(0, Tx("Source Folder"));
  lvFTP->SetColumnCaption(1, QStringLiteral("XBox ") + Tx("Target Folder"));
  lvFTP->SetColumnCaption(2, Tx("Size"));
  lvFTP->SetColumnCaption(3, Tx("Status"));

  PageControl->setTabText(PageControl->indexOf(tabExtraction), Tx("ISO Extraction"));
  PageControl->setTabText(PageControl->indexOf(tabCreation), Tx("ISO Creation"));
  PageControl->setTabText(PageControl->indexOf(tabEditXBETitle), Tx("Edit XBE-Title"));
  mnuLoadJob->setTitle(Tx("Load job"));
  mnuSaveJob->setTitle(Tx("Save job"));
  mnuLISOExtraction->setText(Tx("ISO Extraction"));
  mnuLISOCreation->setText(Tx("ISO Creation"));
  mnuSISOExtraction->setText(Tx("ISO Extraction"));
  mnuSISOCreation->setText(Tx("ISO Creation"));
  mnuClose->setText(Tx("Exit"));
  mnuPreferences->setText(Tx("Preferences"));

  lScanXBETitile->setText(Tx("XBE-Title"));
  lScanFiles->setText(Tx("Files"));
  lScanFolders->setText(Tx("Folders"));
  btnSFScan->setText(Tx("Scan Folder"));
  btnSFSelectAll->setText(Tx("Select All"));
  btnSFRemove->setText(Tx("Remove"));
  mnuDeselectAll->setText(Tx("Deselect All"));
  mnuRemoveAll->setText(Tx("Remove All"));
  btnSFExtractiSelected->setText(Tx("Extract Selected"));
  btnSFFTPSelected->setText(Tx("FTP Selected"));
  PageControl->setTabText(PageControl->indexOf(tabScanfolders), Tx("Scan Folder"));
  lScanTotalFound->setText(Tx("Total ISO's"));
  lScanTotalSize->setText(Tx("Total size"));
  mnuInsTheme->setText(Tx("Install"));
  mnuInsSkin->setText(Tx("Install"));

  lExpXBETitle->setText(Tx("XBE-Title"));
  lExpFiles->setText(Tx("Total Files"));
  lExpTotalSize->setText(Tx("Total size"));
  lvExplore->SetColumnCaption(0, Tx("Name"));
  lvExplore->SetColumnCaption(2, Tx("Size"));
  mnuExtractFolder->setText(Tx("Extract Folder"));
  mnuExtractFolderFile->setText(Tx("Extract File/Folder"));
  mnuReplaceFile->setText(Tx("Replace File"));
  lvFTPExplore->SetColumnCaption(0, Tx("Name"));
  lvFTPExplore->SetColumnCaption(1, Tx("Size"));
  // The page control re-measures its tabs for the new captions.
  PageControl->LeftTabBar()->updateGeometry();
}

void TfMain::FillThemeList(bool atStart) {
  LoadConfig(Paths());
  QString remembered = cbxMenuXTheme->currentText();
  QSignalBlocker block(cbxMenuXTheme);
  cbxMenuXTheme->clear();
  for (const std::string& theme : Config.Themes) cbxMenuXTheme->addItem(Str(theme));
  QString wanted = atStart ? Str(Config.Multigame.Theme) : remembered;
  int index = cbxMenuXTheme->findText(wanted, Qt::MatchFixedString);
  cbxMenuXTheme->setCurrentIndex(index >= 0 ? index : 0);
}

void TfMain::UpdateCreateTotals() {
  lCrTotalSizeShow->setText(MBText(double(FCreateJobs->TotalKB / 1024)));
  lCrTotaltoCreateShow->setText(QString::number(FCreateJobs->Count()));
}

void TfMain::lvISOExtractSelectItem() {
  QTreeWidgetItem* selected = lvISOExtract->Selected();
  TxISO* job = selected ? FExtractJobs->FindByImage(TListView::SubItem(selected, 0).toStdString()) : nullptr;
  if (job) {
    lExXBETitleShow->setText(Str(job->Title));
    lExFoldersShow->setText(QString::number(job->FolderCount));
    lExTotalFilesShow->setText(QString::number(job->FileCount));
  } else if (!selected) {
    lExXBETitleShow->clear();
    lExFoldersShow->clear();
    lExTotalFilesShow->clear();
  }
  btnExStart->setEnabled(lvISOExtract->Count() > 0);
  btnExEditISO->setEnabled(lvISOExtract->Selected() != nullptr);
  btnExRemove->setEnabled(lvISOExtract->Selected() != nullptr);
  mnuSISOExtraction->setEnabled(btnExStart->isEnabled());
}

void TfMain::lvCreateISOChange() {
  btnCrEdit->setEnabled(lvCreateISO->Count() > 0 && lvCreateISO->Selected() != nullptr);
  btnCrRemove->setEnabled(btnCrEdit->isEnabled());
  btnCrStart->setEnabled(lvCreateISO->Count() > 0);
  mnuSISOCreation->setEnabled(btnCrStart->isEnabled());
}

void TfMain::lvFTPSelectItem() {
  QTreeWidgetItem* selected = lvFTP->Selected();
  if (selected) {
    lFTPXbeTitle->clear();
    if (TFTPFileList* job = FFTPJobs->FindByPath(selected->text(0).toStdString())) {
      lFTPFilesShow->setText(QString::number(job->FileCount));
      lFTPFoldersShow->setText(QString::number(job->FolderCount));
    }
  } else {
    lFTPFilesShow->clear();
    lFTPFoldersShow->clear();
  }
  btnFTPEdit->setEnabled(lvFTP->Selected() != nullptr);
  btnFTPRemove->setEnabled(btnFTPEdit->isEnabled());
  btnFTPTransfer->setEnabled(lvFTP->Count() > 0);
  mnuSFTP->setEnabled(btnFTPTransfer->isEnabled());
}

void TfMain::LvScanSelectItem() {
  QTreeWidgetItem* selected = lvScan->Selected();
  TxISO* job = selected ? FScanJobs->FindByImage(TListView::SubItem(selected, 0).toStdString()) : nullptr;
  if (job) {
    lScanXBETitileShow->setText(Str(job->Title));
    lScanFilesShow->setText(QString::number(job->FileCount));
    lScanFoldersShow->setText(QString::number(job->FolderCount));
  } else if (!selected) {
    lScanXBETitileShow->clear();
    lScanFilesShow->clear();
    lScanFoldersShow->clear();
  }
  btnSFRemove->setEnabled(lvScan->Selected() != nullptr);
  bool rows = lvScan->Count() > 0;
  btnSFSelectAll->setEnabled(rows);
  btnSFFTPSelected->setEnabled(rows);
  btnSFExtractiSelected->setEnabled(rows);
}

bool TfMain::CanCreateMenuXFiles() const {
  for (int i = 0; i < lvMenuX->Count(); ++i) {
    QString folder = TListView::SubItem(lvMenuX->Row(i), 1);
    QString name = folder.section(QLatin1Char('/'), -1);
    if (name.contains(QLatin1Char('.'))) return false;
  }
  return true;
}

void TfMain::lvMenuXChange(TListView* list) {
  bool rows = list->Count() > 0;
  bool selected = rows && list->Selected() != nullptr;
  if (list == lvMenuX) {
    btnMenuXEdit->setEnabled(selected);
    btnMenuXRemove->setEnabled(selected);
    btnMenuXPreview->setEnabled(rows);
    btnMenuXCreateISO->setEnabled(rows);
    btnMenuXCreateFiles->setEnabled(rows && CanCreateMenuXFiles());
  } else {
    btnMXMEdit->setEnabled(selected);
    btnMXMRemove->setEnabled(selected);
    btnMXMPreview->setEnabled(rows);
    btnMXMCreateISO->setEnabled(rows);
    btnMXMCreateFiles->setEnabled(false);
  }
  mnuSMenuXMultigame->setEnabled(btnMenuXCreateISO->isEnabled());
  mnuSMXMMultigame->setEnabled(btnMXMCreateISO->isEnabled());
}

void TfMain::cbxMenuXDiscSizeChange(QComboBox* list) {
  TGameHolder& project = ProjectOf(list);
  QLabel* used = list == cbxMXMDiscSize ? lMXMUsedDiscSpaceShow : lMenuXUsedDiscSpaceShow;
  QString usedText = used->text();
  int64_t before = project.DiscSizeMB;
  if (list->currentIndex() >= 0) project.SetDiscSizeMB(DiscSizeMBOf(list->currentText()));
  if (project.DiscSizeMB < project.UsedSizeMB) {
    std::string text = (list->currentText() + QLatin1Char(' ')).toStdString() +
                       Lang.Text("cannot be selected") + "\r" + Lang.Text("Used") + " " +
                       usedText.toStdString();
    ShowMessageBox(text, TMsgKind::Error, mbOK);
    // The size the project had comes back directly; its entry, or none, is selected again.
    project.SetDiscSizeMB(before);
    int index = -1;
    for (int i = 0; i < int(DiscSizes().size()); ++i)
      if (DiscSizes()[size_t(i)].second == before) index = i;
    QSignalBlocker block(list);
    list->setCurrentIndex(index);
    FDiscSizeIndex = index;
    return;
  }
  FDiscSizeIndex = list->currentIndex();
}

void TfMain::cbxMenuXThemeChange(QComboBox* list) {
  ProjectOf(list).SetSkin(list->currentText().toStdString());
}
