/*
 * Drives two file panes, one backed by a local file system model and one rebuilt from FTP
 * listings, and copies entries between them by drag and drop. A console handler sends its command
 * through the shared client, relative to the server's current folder, and in most cases
 * ListRemoteFolder then lists again and rebuilds the rows. Each row stores the raw name that later
 * commands need. The client's connection callback, not the button handlers, sets the buttons and
 * empties the console pane. A drag is recorded at the mouse press, accepted in eventFilter and
 * carried out from a timer after the drop, and a reconnect follows it. FFilling must be set while
 * the tab writes to rows, or its own changes would be taken for renames.
 */
#include "app/tabs/FtpExplorerTab.h"

#include "app/dialogs/fFTPExpSelect.h"
#include "app/progress/fFTPExpProgress.h"
#include "app/seams/CommandGuard.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ColumnFit.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/FtpClient.h"
#include "platform/TextCodec.h"
#include "transfer/ExplorerTransfer.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

using namespace tabs;

namespace {

// Rows carry the picture they show (the folder picture or none) and the name's bytes as the server
// sent them.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
// File rows store -1 instead, so IsFolderRow can tell the two apart from the row alone, without
// asking the server again.
constexpr int kFolderImage = int(TPicture2::Folder);

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Console names are shown as UTF-8 when they are, else as the Western code page.
QString Shown(const std::string& consoleText) {
  // For display and for comparing captions only. The way back can change bytes: a lone E9 is not
  // valid UTF-8 and is shown as é, which would be written back as C3 A9. Commands on listed
  // entries therefore use RowName.
  return Q(ImageNameToLocal(consoleText));
}

// A local path's bytes, as the file system holds them.
std::string LocalBytes(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// The modification time as the system writes a date and time; empty when the listing gave none.
QString DateText(const TFtpListItem& item) {
  if (item.Year == 0) return QString();
  const QDateTime t(QDate(item.Year, item.Month, item.Day), QTime(item.Hour, item.Minute));
  // An impossible date, such as 31 February, is shown as empty text as well.
  return t.isValid() ? QLocale::system().toString(t, QLocale::ShortFormat) : QString();
}

// The pictures of local entries and of console files: the desktop's icon theme where it has one, else
// the style's folder and file pictures.
class TShellIcons : public QFileIconProvider {
 public:
  // The fallback pictures are fetched here, once, so icon() only reads constant members when the
  // model's thread calls it. A QApplication must exist before the first ShellIcons() call.
  TShellIcons()
      : FFolder(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
        FFile(QApplication::style()->standardIcon(QStyle::SP_FileIcon)) {}
  QIcon icon(const QFileInfo& info) const override {
    const QIcon themed = QFileIconProvider::icon(info);
    if (!themed.isNull()) return themed;
    return info.isDir() ? FFolder : FFile;
  }
  using QFileIconProvider::icon;

 private:
  const QIcon FFolder, FFile;
};

// One for the program's life: the model asks it from its own thread, also while it is torn down.
QFileIconProvider* ShellIcons() {
  // Never deleted, since a model does not own its icon provider and may still be using it at
  // shutdown.
  static auto* icons = new TShellIcons();
  return icons;
}

}  // namespace

// Builds both panes first and connects them afterwards. eventFilter reads both lists whatever
// object it watches, so no filter may be installed before both lists exist.
TFtpExplorerTab::TFtpExplorerTab(TFtpClient& client, const TImageList& pictures, QWidget* parent)
    : QWidget(parent), FClient(client), FFolderIcon(pictures.Icon(TPicture2::Folder)) {
  pmFTPExplore = new TPopupMenu(QStringLiteral("pmFTPExplore"), this);
  pmFTPExpMakefolder = Action(pmFTPExplore, "pmFTPExpMakefolder", QStringLiteral("Make Folder"));
  pmFTPExpRename = Action(pmFTPExplore, "pmFTPExpRename", QStringLiteral("Rename"));
  pmFTPExpDelete = Action(pmFTPExplore, "pmFTPExpDelete", QStringLiteral("Delete"));
  pmFTPExpMove = Action(pmFTPExplore, "pmFTPExpMove", QStringLiteral("Move"));
  pmFTPExplore->addSeparator();
  pmFTPExpRefresh = Action(pmFTPExplore, "pmFTPExpRefresh", QStringLiteral("Refresh"));

  setObjectName(QStringLiteral("tabFTPExplore"));
  auto* sheetLay = new QVBoxLayout(this);
  sheetLay->setContentsMargins(0, 0, 0, 0);
  Panel30 = Named(new QWidget(this), "Panel30");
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
  ShellModel->setIconProvider(ShellIcons());
  // Hidden entries are left out, because QDir::Hidden is not among the flags.
  ShellModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
  // The model is read-only by default; this lets an in-place edit in the list rename the local
  // file or folder.
  ShellModel->setReadOnly(false);
  ShellListView1->setModel(ShellModel);
  ShellListView1->setRootIsDecorated(false);
  // The tree view is used as a flat list: a folder is entered through the activated signal and
  // SetLocalFolder, not by expanding its row.
  ShellListView1->setItemsExpandable(false);
  ShellListView1->setSortingEnabled(true);
  ShellListView1->sortByColumn(0, Qt::AscendingOrder);
  // Sorted by name, with no arrow in the header: the arrow's room would widen every column.
  ShellListView1->header()->setSortIndicatorShown(false);
  // A double click is not an edit trigger, so it stays free for entering a folder.
  ShellListView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  ShellListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  KeepSelectionVisible(ShellListView1);
  ShellListView1->setDragEnabled(true);
  ShellListView1->setDragDropMode(QAbstractItemView::DragDrop);
  // a drop copies; nothing dragged between the panes is ever moved away
  ShellListView1->setDefaultDropAction(Qt::CopyAction);
  const QString home = QDir::homePath();
  // The model's root path only decides what is loaded and watched. The view still shows the top of
  // the file system until its own root index is set, so both calls are needed.
  ShellModel->setRootPath(home);
  ShellListView1->setRootIndex(ShellModel->index(home));
  ShellListView1->header()->resizeSection(0, 180);
  // The other columns as wide as their captions need.
  for (int i = 1; i < ShellListView1->header()->count(); ++i)
    ShellListView1->header()->resizeSection(
        i, qMax(ShellListView1->header()->sectionSize(i), ShellListView1->header()->sectionSizeHint(i)));
  new TColumnFit(ShellListView1);
  ShowLocalPath();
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
  // Enabled by IdFTP1Connected while there is a connection. It stays read-only even then: the user
  // walks through the rows and the Up button.
  eFTPExpDir->setEnabled(false);
  eFTPExpDir->setReadOnly(true);
  lvFTPExplore =
      JobList(pFTPExp, "lvFTPExplore", {{"Name", 200}, {"Size", 100}, {"Date", 75}, {"Attrib", 75}});
  // rows are placed in caption order as they are listed
  lvFTPExplore->setSortingEnabled(false);
  pmFTPExplore->Attach(lvFTPExplore);
  // Double clicks walk the folders, so only the edit key or the Rename item opens the editor, and
  // only on rows that ListRemoteFolder marked editable.
  lvFTPExplore->setEditTriggers(QAbstractItemView::EditKeyPressed);
  lvFTPExplore->setDragEnabled(true);
  lvFTPExplore->setDragDropMode(QAbstractItemView::DragDrop);
  lvFTPExplore->setDefaultDropAction(Qt::CopyAction);
  Panel37 = Named(new QWidget(pFTPExp), "Panel37");
  Panel37->setFixedHeight(41);
  // Both buttons stay in the pane however narrow it is made.
  Panel37->setMinimumWidth(112 + 97 + 8);
  // Placed where the pane has them, 97 px wide.
  btnFTPExpConnect = Named(new QPushButton(QStringLiteral("Connect"), Panel37), "btnFTPExpConnect");
  btnFTPExpConnect->setAutoDefault(false);
  btnFTPExpConnect->setGeometry(8, 8, 97, 25);
  btnFTPExpDisconnect = Named(new QPushButton(QStringLiteral("Disconnect"), Panel37), "btnFTPExpDisconnect");
  btnFTPExpDisconnect->setAutoDefault(false);
  // Ends at 112 + 97 = 209, which leaves 8 pixels of margin within the panel's minimum width of
  // 217.
  btnFTPExpDisconnect->setGeometry(112, 8, 97, 25);
  btnFTPExpDisconnect->setEnabled(false);
  remote->addWidget(Panel36);
  remote->addWidget(lvFTPExplore, 1);
  remote->addWidget(Panel37);

  Splitter2->addWidget(Panel38);
  Splitter2->addWidget(pFTPExp);
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);
  Splitter2->setSizes({280, kConsolePaneWidth});
  Splitter2->installEventFilter(this);
  // The signal comes from dragging the handle, not from setSizes, so the adjustments made by
  // KeepConsolePaneWidth do not set the flag.
  connect(Splitter2, &QSplitter::splitterMoved, this, [this] { FPaneMoved = true; });

  grid->addWidget(Panel32, 0, 0);
  grid->addWidget(Splitter2, 0, 1);
  grid->addWidget(Panel35, 0, 2);
  grid->addWidget(Panel34, 1, 0, 1, 3);
  // The path fields follow their panes' widths.
  Panel39->installEventFilter(this);
  Panel36->installEventFilter(this);
  // presses, drags and drops reach the lists' viewports
  ShellListView1->viewport()->installEventFilter(this);
  lvFTPExplore->viewport()->installEventFilter(this);

  connect(btnFTPExpConnect, &QPushButton::clicked, this, Guard([this] { btnFTPExpConnectClick(); }));
  connect(btnFTPExpDisconnect, &QPushButton::clicked, this, Guard([this] { btnFTPExpDisconnectClick(); }));
  connect(btnFTPExpDirFTPUp, &QToolButton::clicked, this, Guard([this] { btnFTPExpDirFTPUpClick(); }));
  connect(btnFTPExpDirLclUp, &QToolButton::clicked, this, Guard([this] { btnFTPExpDirLclUpClick(); }));
  connect(lvFTPExplore, &QTreeWidget::itemDoubleClicked, this, Guard([this] { lvFTPExploreDblClick(); }));
  // itemChanged fires for icons, roles and flags too, not just for finished edits. The flag and
  // the column test narrow it down to a caption the user typed.
  connect(lvFTPExplore, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
    if (!FFilling && column == 0) Guarded([&] { lvFTPExploreEdited(row); });
  });
  connect(pmFTPExplore, &QMenu::aboutToShow, this, [this] { pmFTPExplorePopup(); });
  connect(pmFTPExpMakefolder, &QAction::triggered, this, Guard([this] { pmFTPExpMakefolderClick(); }));
  connect(pmFTPExpRename, &QAction::triggered, this, Guard([this] { pmFTPExpRenameClick(); }));
  connect(pmFTPExpDelete, &QAction::triggered, this, Guard([this] { pmFTPExpDeleteClick(); }));
  connect(pmFTPExpMove, &QAction::triggered, this, Guard([this] { pmFTPExpMoveClick(); }));
  connect(pmFTPExpRefresh, &QAction::triggered, this, Guard([this] { pmFTPExpRefreshClick(); }));
  // Activating a file does nothing; only folders are entered.
  connect(ShellListView1, &QTreeView::activated, this, [this](const QModelIndex& index) {
    if (ShellModel->isDir(index)) SetLocalFolder(ShellModel->filePath(index));
  });
  connect(ShellComboBox1, &QComboBox::activated, this,
          [this](int index) { SetLocalFolder(ShellComboBox1->itemText(index)); });
  connect(ShellComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    const QString typed = ShellComboBox1->lineEdit()->text();
    if (QFileInfo(typed).isDir()) SetLocalFolder(typed);
  });
  // The callback captures this tab, so the destructor has to clear it.
  FClient.OnConnectionChanged = [this](bool connected) { IdFTP1Connected(connected); };
}

TFtpExplorerTab::~TFtpExplorerTab() {
  // A call after this point would reach a destroyed object.
  FClient.OnConnectionChanged = nullptr;
}

void TFtpExplorerTab::KeepConsolePaneWidth() {
  // The console pane keeps its width and the local pane takes the rest, as long as the local pane
  // still shows its columns; once the user moves the splitter, the panes stay as they are put.
  if (FPaneMoved) return;
  // With a splitter 800 wide the room is 795; if the local pane needs 100, the console pane gets
  // min(375, 695) = 375 and the local pane 420. At 400 wide the room is 395 and the console pane
  // shrinks to 295. It never goes below its own minimum, even when the local pane then gets less
  // than its hint.
  const int room = Splitter2->width() - Splitter2->handleWidth();
  const int console = qMax(pFTPExp->minimumSizeHint().width(),
                           qMin(kConsolePaneWidth, room - Panel38->minimumSizeHint().width()));
  // Sizes are set only when they differ, so a resize that leaves the console pane right causes no
  // second layout.
  if (Splitter2->sizes().value(1) != console) Splitter2->setSizes({room - console, console});
}

// ---------------------------------------------------------------------------------------------------
// The console pane

std::string TFtpExplorerTab::RowName(const QTreeWidgetItem* row) {
  return row->data(0, kNameRole).toByteArray().toStdString();
}

bool TFtpExplorerTab::IsFolderRow(const QTreeWidgetItem* row) {
  return row->data(0, kImageRole).toInt() == kFolderImage;
}

QIcon TFtpExplorerTab::FileIcon(const std::string& name) {
  // the icon of the extension alone: no local file is needed
  const size_t dot = name.rfind('.');
  // "Song.MP3" gives "mp3" and so shares its icon with "a.mp3". A name without a dot gives the
  // empty string, which is a cache key like the others.
  const QString ext = dot == std::string::npos ? QString() : Shown(name.substr(dot + 1)).toLower();
  auto it = FFileIcons.find(ext);
  if (it != FFileIcons.end()) return it.value();
  // The made-up path keeps isDir() false, so when the theme has no picture the provider falls back
  // to the file picture and not to the folder.
  const QIcon icon = ShellIcons()->icon(QFileInfo(QStringLiteral("/nonexistent/file.") + ext));
  FFileIcons.insert(ext, icon);
  return icon;
}

void TFtpExplorerTab::btnFTPExpConnectClick() {
  if (FClient.Connected()) return;
  // If this throws, the listing is skipped and the error goes to the guard around the button's
  // handler.
  FClient.Connect(FtpConnectTimeoutMs(Config.FTP.Timeout));
  ListRemoteFolder();
}

void TFtpExplorerTab::btnFTPExpDisconnectClick() {
  if (FClient.Connected()) FClient.Disconnect();
}

// Clearing the list deletes its rows, so a row pointer taken before a disconnect must not be used
// after it.
void TFtpExplorerTab::IdFTP1Connected(bool connected) {
  btnFTPExpConnect->setEnabled(!connected);
  btnFTPExpDisconnect->setEnabled(connected);
  eFTPExpDir->setEnabled(connected);
  if (!connected) {
    lvFTPExplore->clear();
    eFTPExpDir->clear();
  }
}

// Shows the server's current folder, whatever it is, so callers change folder first. The old rows
// are deleted before the server is asked: a failed List leaves an empty pane, and callers must
// copy what they need out of a row beforehand.
void TFtpExplorerTab::ListRemoteFolder() {
  lvFTPExplore->clear();
  FClient.List();
  // the rows in caption order, as the list sorts them: without regard to case, then with it
  std::vector<const TFtpListItem*> items;
  // The pointers refer to entries of the client's own listing, so nothing may list again until the
  // rows are made.
  for (const TFtpListItem& item : FClient.DirectoryListing()) items.push_back(&item);
  std::stable_sort(items.begin(), items.end(), [](const TFtpListItem* a, const TFtpListItem* b) {
    const QString x = Shown(a->Name), y = Shown(b->Name);
    // "Apps", "readme" and "README" come out as "Apps", "README", "readme": case decides only
    // between names that are otherwise equal. Names shown identically keep the server's order.
    const int c = x.compare(y, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : x < y;
  });
  FFilling = true;
  for (const TFtpListItem* item : items) {
    const bool folder = item->ItemType == TFtpItemType::Directory;
    // The size is in whole kilobytes, rounded down: 1536 bytes show as "1 kb" and 1023 bytes as "0
    // kb".
    QTreeWidgetItem* row = lvFTPExplore->AddRow(
        Shown(item->Name), {QString::number(item->Size / 1024) + QStringLiteral(" kb"), DateText(*item),
                            Q(item->OwnerPermissions + item->GroupPermissions + item->OtherPermissions)});
    row->setData(0, kImageRole, folder ? kFolderImage : -1);
    row->setData(0, kNameRole, QByteArray::fromStdString(item->Name));
    row->setIcon(0, folder ? FFolderIcon : FileIcon(item->Name));
    // "." and ".." cannot be renamed
    if (!explorer::IsDotName(item->Name)) row->setFlags(row->flags() | Qt::ItemIsEditable);
  }
  FFilling = false;
  // The path comes from the client and is not tracked here, so it needs no working out after a
  // step such as "..".
  eFTPExpDir->setText(Shown(FClient.RetrieveCurrentDir()));
}

void TFtpExplorerTab::lvFTPExploreDblClick() {
  QTreeWidgetItem* row = lvFTPExplore->Selected();
  if (!row) return;
  // A folder row moves the server first, so the listing below is the new folder's. A file row only
  // refreshes the current one.
  if (IsFolderRow(row)) FClient.ChangeDir(RowName(row));
  ListRemoteFolder();
}

void TFtpExplorerTab::btnFTPExpDirFTPUpClick() {
  // This button is not disabled with the connection, so the handler has to test for it.
  if (!FClient.Connected()) return;
  FClient.ChangeDirUp();
  ListRemoteFolder();
}

// Runs each time the menu is about to open, since the selection and the connection may have
// changed since the last time.
void TFtpExplorerTab::pmFTPExplorePopup() {
  const bool connected = FClient.Connected();
  QTreeWidgetItem* row = lvFTPExplore->Selected();
  // "." and ".." name the folder itself and its parent: never renamed, moved or removed
  const bool usable = row && !explorer::IsDotName(RowName(row));
  pmFTPExpMakefolder->setEnabled(connected);
  pmFTPExpRefresh->setEnabled(connected);
  // These three need no connection test: the list is emptied on disconnect, so a selected row
  // implies a connection.
  pmFTPExpRename->setEnabled(usable);
  pmFTPExpDelete->setEnabled(usable);
  pmFTPExpMove->setEnabled(usable);
}

void TFtpExplorerTab::pmFTPExpMakefolderClick() {
  std::string name;
  if (ShowFTPExpSelect("New Folder", "Name of folder", name, "", window()) != 1 || name.empty()) return;
  // 257 is the standard reply to MKD; 200 and 250 are taken as success too. A relative name is
  // created in the server's current folder.
  FClient.SendCmd("MKD " + name, {200, 250, 257});
  ListRemoteFolder();
}

void TFtpExplorerTab::pmFTPExpRenameClick() {
  QTreeWidgetItem* row = lvFTPExplore->Selected();
  if (!row || explorer::IsDotName(RowName(row))) return;
  // This only opens the editor. The rename itself happens later, when the finished edit raises
  // itemChanged and lvFTPExploreEdited runs.
  lvFTPExplore->editItem(row, 0);
}

void TFtpExplorerTab::lvFTPExploreEdited(QTreeWidgetItem* row) {
  // At this moment the caption already holds the new text while the stored name is still the old
  // one, so the row supplies both sides of the rename.
  const std::string from = RowName(row);
  const QString text = row->text(0);
  // The test is against the shown form, not the raw bytes. Otherwise closing the editor on an
  // untouched name with a lone E9 byte would count as a change and send its UTF-8 form.
  if (text.isEmpty() || text == Shown(from)) {
    // nothing to rename: the caption stays what it was
    FFilling = true;
    row->setText(0, Shown(from));
    FFilling = false;
    return;
  }
  const std::string to = text.toStdString();
  try {
    // On failure the caption shows a name the server does not have, so the folder is listed again
    // before the error is passed on. That listing deletes the row.
    FClient.Rename(from, to);
  } catch (...) {
    ListRemoteFolder();
    throw;
  }
  // The stored name must follow, or the next command would address the old one. The folder is not
  // listed again here, so the row keeps its place and icon until the next listing sorts it anew.
  FFilling = true;
  row->setData(0, kNameRole, QByteArray::fromStdString(to));
  FFilling = false;
}

void TFtpExplorerTab::pmFTPExpMoveClick() {
  QTreeWidgetItem* row = lvFTPExplore->Selected();
  if (!row || explorer::IsDotName(RowName(row))) return;
  const std::string name = RowName(row);
  std::string to;
  if (ShowFTPExpSelect("Move to", "To", to, FClient.RetrieveCurrentDir(), window()) != 1) return;
  // a blank answer names no folder to move to
  if (to.empty()) return;
  try {
    // A move is an FTP rename to a path in another folder: "Demo" moved to "/E/Games" is renamed
    // to "/E/Games/Demo". The entry keeps its own name.
    FClient.Rename(name, WithSlash(to) + name);
  } catch (...) {
    ListRemoteFolder();
    throw;
  }
  ListRemoteFolder();
}

void TFtpExplorerTab::pmFTPExpDeleteClick() {
  QTreeWidgetItem* row = lvFTPExplore->Selected();
  if (!row || explorer::IsDotName(RowName(row))) return;
  // Name and kind are read now because the listings made during the removal delete this row.
  const std::string name = RowName(row);
  const bool folder = IsFolderRow(row);
  // The full path serves the question only; the commands below use the bare name, relative to the
  // current folder.
  const std::string path = WithSlash(FClient.RetrieveCurrentDir()) + name;
  if (ShowMessageBox(Quoted(ImageNameToLocal(path)) + " " + Lang.Text("Remove?"), TMsgKind::Confirmation,
                     mbYes | mbNo) != idYes)
    return;
  if (folder)
    DeleteRemoteFolder(name);
  else
    FClient.Delete(name);
  ListRemoteFolder();
  ShowMessageBox(Lang.Text("Remove") + " " + Lang.Text("Finished"), TMsgKind::Information, mbOK);
}

void TFtpExplorerTab::DeleteRemoteFolder(const std::string& name) {
  DeleteRemoteFolder(name, 0);
}

// On entry the server must be in the folder that holds the named one, and on a normal return it is
// there again; an error leaves it where the walk had got to. For A holding folder B and file x,
// the steps are: enter A, enter B, go up, remove B, delete x, go up, remove A.
void TFtpExplorerTab::DeleteRemoteFolder(const std::string& name, int depth) {
  // a name from a listing goes into commands on the console: it must name one entry of this folder
  CheckSafeListedName(name);
  // Going on with ".." would empty the parent folder, and with "." the current one.
  if (explorer::IsDotName(name)) return;
  // Bounds the recursion when folders nest without end, for instance through a link back to a
  // folder above. It is tested before ChangeDir, so the message can build the path from the
  // containing folder.
  if (depth >= explorer::kMaxFolderDepth)
    throw EZevroError(explorer::TooDeepMessage(WithSlash(FClient.RetrieveCurrentDir()) + name));
  FClient.ChangeDir(name);
  // the user sees the folder being emptied
  ListRemoteFolder();
  FClient.List();
  // Names are copied because each nested call lists other folders and so replaces the client's
  // listing.
  std::vector<std::string> files, folders;
  for (const TFtpListItem& item : FClient.DirectoryListing()) {
    // The event loop does not run during the removal, so the window is painted directly here and
    // after each step.
    window()->repaint();
    if (item.ItemType != TFtpItemType::Directory) {
      // File names are checked before anything in this folder is removed. Folder names are checked
      // at the start of their own recursive call.
      CheckSafeListedName(item.Name);
      files.push_back(item.Name);
    } else if (!explorer::IsDotName(item.Name)) {
      folders.push_back(item.Name);
    }
  }
  // Subfolders go first. Each call returns with the server back in this folder, which both the
  // next relative name and the listing rely on.
  for (const std::string& folder : folders) {
    DeleteRemoteFolder(folder, depth + 1);
    ListRemoteFolder();
    window()->repaint();
  }
  for (const std::string& file : files) {
    FClient.Delete(file);
    window()->repaint();
  }
  // The folder must be left before it can be removed, because its name is relative to the parent.
  // By now it should be empty, as RMD commonly requires.
  FClient.ChangeDir("..");
  FClient.RemoveDir(name);
}

void TFtpExplorerTab::pmFTPExpRefreshClick() {
  ListRemoteFolder();
}

// ---------------------------------------------------------------------------------------------------
// The local pane

QString TFtpExplorerTab::LocalFolder() const {
  // The view's root index is the one record of the local folder; no field holds a second copy that
  // could differ.
  return ShellModel->filePath(ShellListView1->rootIndex());
}

void TFtpExplorerTab::SetLocalFolder(const QString& path) {
  // Removes "..", doubled and trailing separators, so "/home/a/../b/" becomes "/home/b".
  const QString clean = QDir::cleanPath(path);
  ShellModel->setRootPath(clean);
  ShellListView1->setRootIndex(ShellModel->index(clean));
  ShowLocalPath();
}

void TFtpExplorerTab::ShowLocalPath() {
  // the folder with the folders above it, the top one first
  QStringList chain;
  // For /home/user the chain becomes "/", "/home", "/home/user" and entry 2 is made current.
  // cdUp() fails at the root, which ends the loop.
  for (QDir dir(LocalFolder());;) {
    chain.prepend(dir.absolutePath());
    if (!dir.cdUp()) break;
  }
  // Clearing and refilling change the current index; the blocker keeps those passing states from
  // being signalled.
  QSignalBlocker block(ShellComboBox1);
  ShellComboBox1->clear();
  ShellComboBox1->addItems(chain);
  ShellComboBox1->setCurrentIndex(int(chain.size()) - 1);
}

void TFtpExplorerTab::btnFTPExpDirLclUpClick() {
  QDir dir(LocalFolder());
  if (dir.cdUp()) SetLocalFolder(dir.absolutePath());
}

// ---------------------------------------------------------------------------------------------------
// Dragging between the panes

void TFtpExplorerTab::lvFTPExploreMouseDown(QTreeWidgetItem* row) {
  if (!row) return;
  // Holds the server's raw bytes for a console row and file system bytes for a local one. Each
  // drop handler relies on the press having been in the opposite list. A press beside the rows
  // leaves the earlier record in place.
  FDragCaption = RowName(row);
  FDragIsFolder = IsFolderRow(row);
}

void TFtpExplorerTab::ShellListView1MouseDown(const QModelIndex& index) {
  if (!index.isValid()) return;
  FDragCaption = LocalBytes(ShellModel->fileName(index));
  FDragIsFolder = ShellModel->isDir(index);
}

bool TFtpExplorerTab::lvFTPExploreDragOver(QObject* source) const {
  // source() is the widget the drag began in and is null for a drag from another program, so files
  // from outside are not accepted.
  return source && source == ShellListView1;
}

bool TFtpExplorerTab::ShellListView1DragOver(QObject* source) const {
  return source && source == lvFTPExplore;
}

void TFtpExplorerTab::Reconnect(const std::string& saved) {
  if (FClient.Connected()) FClient.Disconnect();
  // a console that has gone away must not hold the window for ever
  int timeout = FtpConnectTimeoutMs(Config.FTP.Timeout);
  if (timeout <= 0) timeout = kReconnectTimeoutMs;
  FClient.Connect(timeout);
  // A new login starts in the folder the server chooses, so the saved one has to be entered again
  // before listing.
  FClient.ChangeDir(saved);
  ListRemoteFolder();
}

void TFtpExplorerTab::lvFTPExploreDragDrop() {
  // Read before the transfer, which may leave the server in another folder or without a
  // connection; Reconnect needs it afterwards.
  const std::string saved = FClient.RetrieveCurrentDir();
  const std::string local = WithSlash(LocalBytes(LocalFolder()));
  const std::string caption = FDragCaption;
  // This inner guard shows a failed transfer's error here, so Reconnect below still runs.
  // Answering No only leaves the lambda, so the tab reconnects then too.
  Guarded([&] {
    const std::string source = local + caption;
    const std::string text = "Do you want to transfer " + Quoted(source) + "\rTo " +
                             Quoted(ImageNameToLocal(WithSlash(saved) + caption)) + " ?";
    if (ShowMessageBox(text, TMsgKind::Confirmation, mbYes | mbNo) != idYes) return;
    // the entry that was dragged, whatever is selected now
    ShowFTPExpProgress(source, saved, FClient, 1, IsDirectory(source), window());
  });
  Reconnect(saved);
}

void TFtpExplorerTab::ShellListView1DragDrop() {
  const std::string saved = FClient.RetrieveCurrentDir();
  const std::string local = LocalBytes(LocalFolder());
  const std::string caption = FDragCaption;
  // The kind noted at the press is used because a console entry cannot be looked up on the local
  // disk; the upload asks the disk instead.
  const bool folder = FDragIsFolder;
  Guarded([&] {
    const std::string text = "Do you want to transfer " +
                             Quoted(ImageNameToLocal(WithSlash(saved) + caption)) + "\rTo " + Quoted(local) +
                             " ?";
    if (ShowMessageBox(text, TMsgKind::Confirmation, mbYes | mbNo) != idYes) return;
    // A download passes the name relative to the server's current folder with 0; the upload passes
    // a full local path with 1.
    ShowFTPExpProgress(caption, local, FClient, 0, folder, window());
  });
  Reconnect(saved);
}

bool TFtpExplorerTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Splitter2 && event->type() == QEvent::Resize) KeepConsolePaneWidth();
  // The fields fill their panel but keep at least 40 pixels: in a panel 300 wide, the box at x =
  // 24 becomes 300 - 24 - 5 = 271.
  if (event->type() == QEvent::Resize) {
    if (watched == Panel39)
      ShellComboBox1->setFixedWidth(qMax(40, Panel39->width() - ShellComboBox1->x() - 5));
    else if (watched == Panel36)
      eFTPExpDir->setFixedWidth(qMax(40, Panel36->width() - eFTPExpDir->x()));
  }
  const bool console = watched == lvFTPExplore->viewport();
  const bool local = watched == ShellListView1->viewport();
  if (!console && !local) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton && (e->buttons() & Qt::LeftButton)) {
        FDragX = e->position().toPoint().x();
        FDragY = e->position().toPoint().y();
        if (console)
          lvFTPExploreMouseDown(lvFTPExplore->itemAt(e->position().toPoint()));
        else
          ShellListView1MouseDown(ShellListView1->indexAt(e->position().toPoint()));
      }
      // The press is only noted. It still goes on to the list, which needs it to select the row
      // and start the drag.
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (console ? lvFTPExploreDragOver(e->source()) : ShellListView1DragOver(e->source())) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
      } else {
        e->ignore();
      }
      // Returning true keeps the event from the list, whose own drop rules would otherwise
      // override this answer.
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      // The source is tested again, since this branch answers for the drop on its own.
      if (!(console ? lvFTPExploreDragOver(e->source()) : ShellListView1DragOver(e->source()))) {
        e->ignore();
        return true;
      }
      // taken as a copy, so the list the drag came from keeps its rows
      e->setDropAction(Qt::CopyAction);
      e->accept();
      // the transfer runs once the drag has ended
      QTimer::singleShot(0, this, [this, console] {
        // Needed besides the handlers' inner guards, because they ask for the current folder and
        // reconnect outside those.
        Guarded([&] {
          if (console)
            lvFTPExploreDragDrop();
          else
            ShellListView1DragDrop();
        });
      });
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
