/*
 * Browses an Xbox image file or disc as a folder tree beside a list of one folder's entries, and
 * runs extraction and replacement on what is selected. An image is read into a local reader first;
 * once it proves readable, TakeImage moves it into the shared image and ShowImageTree rebuilds the
 * child index, tree, list and totals. Tree nodes and rows store positions in the image's entries
 * instead of pointers, and the commands resolve them through EntryOf and FolderIdOf. Those
 * positions fit only the image they were made from, so replacing the image must be followed by a
 * rebuild. FillNode adds a folder's sub-nodes at most once, either during the rebuild or when the
 * node is opened.
 */
#include "app/tabs/ImageBrowserTab.h"

#include "app/progress/fExpProgress.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialogs.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tabs;

namespace {

// Where tree nodes and list rows keep what they stand for.
constexpr int kFolderIdRole = Qt::UserRole;
constexpr int kEntryRole = Qt::UserRole + 2;   // position in the image's entries, +1 (0: none)
// Set even when a folder turns out to have no sub-folders, so it means "looked at", not "has
// children".
constexpr int kFilledRole = Qt::UserRole + 3;  // a node whose sub-folders are made

// Up to this many folders the whole tree is made and opened at once; a larger tree opens its root
// and makes each folder's nodes when it is opened.
constexpr int kOpenAllFolders = 2000;

// A stored name as the views show it: its local form, with NUL and other control bytes as "?".
QString ShownName(const TDirEntry& e) {
  // For display only: different stored names can come out the same, as a NUL and a tab both turn
  // into "?". Entries are therefore found by position, never by this text.
  QString name = QString::fromStdString(ImageNameToLocal(e.NameBytes()));
  for (QChar& c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('?');
  return name;
}

// One letter per known bit, lowest bit first: 0x21 gives "RF" and 0x30 gives "DF". Bits 0x08 and
// 0x40 have no letter and are dropped, and 0 gives an empty text.
QString AttrLetters(uint8_t a) {
  QString s;
  if (a & 0x01) s += QLatin1Char('R');
  if (a & 0x02) s += QLatin1Char('O');
  if (a & 0x04) s += QLatin1Char('S');
  if (a & 0x10) s += QLatin1Char('D');
  if (a & 0x20) s += QLatin1Char('F');
  if (a & 0x80) s += QLatin1Char('N');
  return s;
}

// An open-file filter that offers only files of exactly this name. Characters the filter syntax
// gives a meaning match as "?".
QString OnlyNamed(const QString& name) {
  // The description loses only "|", which separates it from the pattern, while the pattern loses
  // every special character and the space. "a b[1].xbe" becomes "a b[1].xbe|a?b?1?.xbe". As "?"
  // stands for any one character, the exact name still matches, and so may others of the same
  // shape.
  QString desc = name, pattern = name;
  desc.replace(QLatin1Char('|'), QLatin1Char('?'));
  for (QChar& c : pattern)
    if (QStringLiteral("|;*?[]() ").contains(c)) c = QLatin1Char('?');
  return desc + QLatin1Char('|') + pattern;
}

QString Plain(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// The image belongs to the caller and is held by reference, so opening another one here changes
// the caller's object too. The pictures are held the same way, and both must outlive the tab.
TImageBrowserTab::TImageBrowserTab(TxISO& image, const TImageList& pictures, QWidget* parent)
    : QWidget(parent), FExploreImage(image), FPictures(pictures) {
  pmExplore = new TPopupMenu(QStringLiteral("pmExplore"), this);
  mnuExtractFolder = Action(pmExplore, "mnuExtractFolder", QStringLiteral("Extract Folder"));
  mnuExtractFolderFile = Action(pmExplore, "mnuExtractFolderFile", QStringLiteral("Extract File/Folder"));
  mnuReplaceFile = Action(pmExplore, "mnuReplaceFile", QStringLiteral("Replace File"));

  setObjectName(QStringLiteral("tabISOExplorer"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(6);
  auto* views = new QHBoxLayout;
  views->setSpacing(3);
  tvExplore = Named(new QTreeWidget(this), "tvExplore");
  tvExplore->setHeaderHidden(true);
  tvExplore->setFixedWidth(160);
  tvExplore->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Lets Qt measure one row instead of all of them, which matters when up to kOpenAllFolders nodes
  // are opened at once. It holds because each node is a single line with an icon of the same kind.
  tvExplore->setUniformRowHeights(true);
  KeepSelectionVisible(tvExplore);
  lvExplore =
      JobList(this, "lvExplore",
              {{"Name", 190}, {"Sector", 75, kRight}, {"Size", 80, kRight}, {"Attr", 55}, {"R-Node", 60}});
  // Extraction takes any number of rows; ReplaceAllowed then has to insist on exactly one.
  lvExplore->SetMultiSelect(true);
  views->addWidget(tvExplore);
  views->addWidget(lvExplore, 1);
  outer->addLayout(views, 1);

  pExpUnread = Named(new QWidget(this), "pExpUnread");
  auto* unread = new QHBoxLayout(pExpUnread);
  unread->setContentsMargins(0, 0, 0, 0);
  auto* unreadIcon = Named(new QLabel(pExpUnread), "lExpUnreadIcon");
  unreadIcon->setTextFormat(Qt::PlainText);
  unreadIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  // Plain text, wrapped: the message names a path of the image.
  lExpUnreadShow = Named(new QLabel(pExpUnread), "lExpUnreadShow");
  lExpUnreadShow->setTextFormat(Qt::PlainText);
  lExpUnreadShow->setWordWrap(true);
  lExpUnreadShow->setTextInteractionFlags(Qt::TextSelectableByMouse);
  unread->addWidget(unreadIcon, 0, Qt::AlignTop);
  unread->addWidget(lExpUnreadShow, 1);
  // Hidden until ShowUnread finds something to report.
  pExpUnread->setVisible(false);
  outer->addWidget(pExpUnread);

  auto* bottom = new QHBoxLayout;
  lExpXBETitle = Label(this, "lExpXBETitle", QStringLiteral("XBE-Title:"));
  lExpFiles = Label(this, "lExpFiles", QStringLiteral("Files:"));
  lExpFolders = Label(this, "lExpFolders", QStringLiteral("Folders:"));
  lExpTotalSize = Label(this, "lExpTotalSize", QStringLiteral("Total size:"));
  lExpXBETitleShow = ShowLabel(this, "lExpXBETitleShow");
  lExpFilesShow = ShowLabel(this, "lExpFilesShow");
  lExpFoldersShow = ShowLabel(this, "lExpFoldersShow");
  lExpTotalSizeShow = ShowLabel(this, "lExpTotalSizeShow");
  bottom->addWidget(
      Summary(this, "gbExpSummary", {{lExpXBETitle, lExpXBETitleShow}, {lExpFiles, lExpFilesShow}},
              {{lExpFolders, lExpFoldersShow}, {lExpTotalSize, lExpTotalSizeShow}}),
      1);
  auto* actions = new QVBoxLayout;
  actions->setSpacing(4);
  btnExpLoadISO = Button(this, "btnExpLoadISO", QStringLiteral("Explore ISO"));
  cbExploreDrives = Named(new QComboBox(this), "cbExploreDrives");
  cbExploreDrives->setEditable(false);
  // Drive names are at most 30 characters: the list is as wide as the longest.
  cbExploreDrives->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  btnExpExploreCD = Button(this, "btnExpExploreCD", QStringLiteral("Explore Disc"));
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
  // One menu serves both views; pmExplorePopup picks the items by the view it was opened on.
  pmExplore->Attach(tvExplore);
  pmExplore->Attach(lvExplore);

  // A folder shows its open picture while it is selected, and only then: the style's folder picture
  // opens for an expanded node too, so both states are given.
  const QIcon closed = FPictures.Icon(TPicture1::Folder);
  const QIcon open = FPictures.Icon(TPicture1::FolderOpen);
  // The pixmaps are copied at each size the source icon offers: with two sizes per picture this
  // adds 2 x 2 for each state, 8 in all. Both pictures are read in their normal, unexpanded form
  // and only filed under a different mode.
  for (QIcon::State state : {QIcon::Off, QIcon::On}) {
    for (const QSize& size : closed.availableSizes())
      FFolderIcon.addPixmap(closed.pixmap(size, QIcon::Normal, QIcon::Off), QIcon::Normal, state);
    for (const QSize& size : open.availableSizes())
      FFolderIcon.addPixmap(open.pixmap(size, QIcon::Normal, QIcon::Off), QIcon::Selected, state);
  }

  connect(btnExpLoadISO, &QPushButton::clicked, this, Guard([this] { btnExpLoadISOClick(); }));
  connect(btnExpExploreCD, &QPushButton::clicked, this, Guard([this] { btnExpExploreCDClick(); }));
  // Only a click lists a folder; moving through the tree with the keys does not.
  connect(tvExplore, &QTreeWidget::itemClicked, this, Guard([this] { tvExploreClick(); }));
  // Also fires when ShowImageTree expands a large tree's root, which is filled by then; the filled
  // mark makes that second call return at once.
  connect(tvExplore, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { FillNode(node); });
  connect(pmExplore, &QMenu::aboutToShow, this, [this] { pmExplorePopup(); });
  connect(mnuExtractFolder, &QAction::triggered, this, Guard([this] { mnuExtractFolderClick(); }));
  connect(mnuExtractFolderFile, &QAction::triggered, this, Guard([this] { mnuExtractFolderFileClick(); }));
  connect(mnuReplaceFile, &QAction::triggered, this, Guard([this] { mnuReplaceFileClick(); }));
  connect(ddExplore, &TExDragDrop::Dropped, this,
          Guard([this] { ddExploreDropped(int(ddExplore->Items.size())); }));
}

// Defined here because the header only declares TChildIndex, and the unique_ptr needs the full
// type to delete it.
TImageBrowserTab::~TImageBrowserTab() = default;

// Only pointers to the drive object and the drive list are kept, so both must stay alive and the
// list unchanged while the tab can use them.
void TImageBrowserTab::ShowDrives(TCDROM* drive, const std::vector<TCDDrives>& drives) {
  FDrive = drive;
  FDrives = &drives;
  cbExploreDrives->clear();
  if (drives.empty()) {
    btnExpExploreCD->setVisible(false);
    cbExploreDrives->setVisible(false);
    return;
  }
  // Added in the list's order, so a combo index is also the index into FDrives;
  // btnExpExploreCDClick depends on it. Sorting or skipping items here would open the wrong drive.
  for (const TCDDrives& d : drives) {
    // A NUL in the inquiry's strings would end the name early: shown as a blank.
    QString name = QString::fromLatin1(d.Name.data(), qsizetype(d.Name.size()));
    name.replace(QChar(0), QLatin1Char(' '));
    cbExploreDrives->addItem(name);
  }
  btnExpExploreCD->setVisible(true);
  cbExploreDrives->setVisible(true);
  cbExploreDrives->setCurrentIndex(0);
}

// ---- opening ---------------------------------------------------------------------------------------

void TImageBrowserTab::TakeImage(TxISO&& fresh) {
  // The index reads the entries it was made of: it goes before they do.
  FChildren.reset();
  // From here until ShowImageTree runs, the tree and list still hold positions of the previous
  // entries. Both callers rebuild the view right after this call.
  FExploreImage = std::move(fresh);
}

void TImageBrowserTab::OpenImageFile(const std::string& path) {
  TxISO fresh;
  fresh.Open(path);
  // Thrown before TakeImage, so the positions stored in the tree and list still fit the entries
  // held.
  if (!fresh.Valid) throw EZevroError(Quoted(path) + " " + Lang.Text("does not seem like a XISO-File"));
  TakeImage(std::move(fresh));
  // The name is read from the held image because fresh has been moved from.
  ShowImageTree(FExploreImage.ImageFile);
}

void TImageBrowserTab::btnExpLoadISOClick() {
  int filterIndex = 1;
  const QString chosen = FileDialogs().OpenFile(this, QStringLiteral("ISO-Files (*.iso)|*.iso"), filterIndex,
                                                QString(), QString());
  if (chosen.isEmpty()) return;
  OpenImageFile(chosen.toStdString());
}

void TImageBrowserTab::btnExpExploreCDClick() {
  if (!FDrive || !FDrive->ASPIAvailable || !FDrives) return;
  const int index = cbExploreDrives->currentIndex();
  // The index is -1 while the combo is empty, so the lower bound is needed as well as the upper
  // one.
  if (index < 0 || index >= int(FDrives->size())) return;
  const TCDDrives& d = (*FDrives)[size_t(index)];
  TxISO fresh;
  // Messages about the disc name the drive as the list shows it.
  if (!fresh.OpenDisc(d.HostAdapter, d.Target, d.Lun, FDrive,
                      cbExploreDrives->itemText(index).trimmed().toStdString())) {
    ShowMessageBox("The disc doesn't have XBox Filesystem", TMsgKind::Warning, mbOK);
    return;
  }
  TakeImage(std::move(fresh));
  // Has neither folder nor extension, so it passes through the caption's shortening unchanged.
  ShowImageTree("XDVD");
}

void TImageBrowserTab::ddExploreDropped(int itemsCount) {
  // Opens the first path ending in .iso, in any letter case, and ignores the rest. If that one is
  // invalid the exception leaves the loop, and later paths aren't tried.
  for (int i = 0; i < itemsCount && i < ddExplore->Items.size(); ++i) {
    const QString& path = ddExplore->Items[i];
    if (QFileInfo(path).suffix().toLower() != QLatin1String("iso")) continue;
    OpenImageFile(path.toStdString());
    return;
  }
}

// ---- tree and list ---------------------------------------------------------------------------------

void TImageBrowserTab::ShowImageTree(const std::string& name) {
  // Keeps the view from repainting while it is emptied and refilled; it is switched on again
  // before the root is selected.
  tvExplore->setUpdatesEnabled(false);
  tvExplore->clear();
  FNodes = 0;
  // Must exist before any node is made: FillNode reads its children from it, and HasSubFolders
  // asks it whether a node needs an expand arrow.
  FChildren = std::make_unique<xdvdfs::TChildIndex>(FExploreImage.Entries);
  FUnread.clear();
  // Gathered before the nodes too, since a node's warning icon is chosen once, when the node is
  // made.
  for (const TxISO::TUnreadFolder& u : FExploreImage.UnreadFolders) FUnread.insert(u.FolderId);

  // Cuts the folder and the last extension only: "/games/Demo.v2.iso" gives "Demo.v2".
  auto* root = new QTreeWidgetItem(QStringList{QFileInfo(Plain(name)).completeBaseName()});
  root->setData(0, kFolderIdRole, 0);
  root->setIcon(0, FUnread.count(0) ? style()->standardIcon(QStyle::SP_MessageBoxWarning)
                                    : FPictures.Icon(FExploreImage.SourceKind != 0 ? TPicture1::ImageRoot
                                                                                   : TPicture1::DiscRoot));
  tvExplore->addTopLevelItem(root);
  ++FNodes;
  // 2000 folders still open fully; 2001 get just the root and its direct sub-folders.
  if (FExploreImage.FolderCount <= kOpenAllFolders) {
    // The whole tree, opened, as long as it is small enough to make at once.
    std::vector<QTreeWidgetItem*> open{root};
    // Walks with its own stack instead of recursion, so deep nesting can't exhaust the call stack.
    // A node is filled before its children are counted, as it has none until then.
    while (!open.empty()) {
      QTreeWidgetItem* node = open.back();
      open.pop_back();
      FillNode(node);
      for (int i = 0; i < node->childCount(); ++i) open.push_back(node->child(i));
    }
    tvExplore->expandAll();
  } else {
    FillNode(root);
    root->setExpanded(true);
  }
  tvExplore->setUpdatesEnabled(true);
  tvExplore->setCurrentItem(root);
  // Selecting the root from code isn't a click, so tvExploreClick doesn't run and the list has to
  // be filled directly.
  ListImageFolder(0);

  lExpXBETitleShow->setText(Plain(FExploreImage.Title));
  lExpFilesShow->setText(QString::number(FExploreImage.FileCount));
  lExpFoldersShow->setText(QString::number(FExploreImage.FolderCount));
  // Bytes to megabytes in floating point, so 1572864 gives 1.5 and the fraction reaches the
  // formatter.
  lExpTotalSizeShow->setText(Plain(FormatMb(double(FExploreImage.TotalSize) / 1048576)));
  ShowUnread();
}

void TImageBrowserTab::ShowUnread() {
  const auto& unread = FExploreImage.UnreadFolders;
  if (unread.empty()) {
    pExpUnread->setVisible(false);
    lExpUnreadShow->clear();
    return;
  }
  std::string text = FExploreImage.UnreadText(unread.front());
  // A walk that stopped names each folder above the stop with the same cause; those are one cut.
  std::unordered_set<std::string> cuts;
  // The NUL keeps path and reason apart, so "ab" with "c" can't equal "a" with "bc". Three unread
  // folders of which two share path and reason make two cuts, and the text ends in "(and 1 more)".
  for (const auto& u : unread) cuts.insert(u.Path + '\0' + u.Reason);
  if (cuts.size() > 1) text += " (and " + std::to_string(cuts.size() - 1) + " more)";
  lExpUnreadShow->setText(Plain(text));
  pExpUnread->setVisible(true);
}

// Ids of 0 and below answer no, in step with FillNode, which gives no children to a nested node
// with such an id. The search stops at the first folder among the entries.
bool TImageBrowserTab::HasSubFolders(int32_t folderId) const {
  if (!FChildren || folderId <= 0) return false;
  for (uint32_t i : FChildren->Children(folderId))
    if (FExploreImage.Entries[i].IsFolder()) return true;
  return false;
}

QTreeWidgetItem* TImageBrowserTab::MakeFolderNode(uint32_t entryIndex) {
  const TDirEntry& e = FExploreImage.Entries[entryIndex];
  auto* node = new QTreeWidgetItem(QStringList{ShownName(e)});
  node->setData(0, kFolderIdRole, e.FolderId);
  // Widened before adding 1, so that even the largest 32-bit position can't wrap round to 0, the
  // value for "no entry".
  node->setData(0, kEntryRole, qulonglong(entryIndex) + 1);
  node->setIcon(
      0, FUnread.count(e.FolderId) ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : FFolderIcon);
  // Qt draws no arrow for a node without children, and this one has none yet. Forcing the arrow is
  // what lets the user open it, and opening it is what calls FillNode.
  node->setChildIndicatorPolicy(HasSubFolders(e.FolderId) ? QTreeWidgetItem::ShowIndicator
                                                          : QTreeWidgetItem::DontShowIndicator);
  ++FNodes;
  // The node has no parent yet; FillNode's addChildren takes ownership of it.
  return node;
}

void TImageBrowserTab::FillNode(QTreeWidgetItem* node) {
  if (!node || !FChildren || node->data(0, kFilledRole).toBool()) return;
  // Marked before the id is checked, so a folder with nothing to list isn't examined again at each
  // opening.
  node->setData(0, kFilledRole, true);
  // Only the root lists folder 0; a folder without a table (-1) has nothing below it.
  const int32_t id = FolderIdOf(node);
  // A nested node with id 0 would otherwise receive the root's own folders, itself among them, and
  // the loop in ShowImageTree would never run out of nodes.
  if (id < 0 || (id == 0 && node->parent())) return;
  QList<QTreeWidgetItem*> nodes;
  for (uint32_t i : FChildren->Children(id))
    if (FExploreImage.Entries[i].IsFolder()) nodes.append(MakeFolderNode(i));
  // Added in one call, so the view handles a single insertion rather than one per folder.
  node->addChildren(nodes);
}

void TImageBrowserTab::ListImageFolder(int32_t folderId) {
  lvExplore->setUpdatesEnabled(false);
  lvExplore->clear();
  // Before the first image is shown there is no index, and the list just stays empty.
  if (FChildren) {
    // The alignments are read from the header once and copied to every row, so the columns'
    // definition in the constructor is the only place to change them.
    Qt::Alignment align[5];
    for (int c = 0; c < 5; ++c)
      align[c] = Qt::Alignment(lvExplore->headerItem()->data(c, Qt::TextAlignmentRole).toInt());
    QList<QTreeWidgetItem*> rows;
    const auto children = FChildren->Children(folderId);
    rows.reserve(qsizetype(children.size()));
    for (uint32_t i : children) {
      const TDirEntry& e = FExploreImage.Entries[i];
      const QString name = ShownName(e);
      auto* row =
          new QTreeWidgetItem(QStringList{name, QString::number(e.StartSector), QString::number(e.FileSize),
                                          AttrLetters(e.Attributes), QString::number(e.RightOffset)});
      for (int c = 0; c < 5; ++c)
        if (align[c]) row->setTextAlignment(c, align[c]);
      // Replaces Qt's default flags, which would also allow dragging, dropping onto the row and
      // check boxes.
      row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      row->setData(0, kFolderIdRole, e.FolderId);
      row->setData(0, kEntryRole, qulonglong(i) + 1);
      // Folders take the closed picture here rather than FFolderIcon, so a selected row doesn't
      // change to the open one.
      row->setIcon(0, e.IsFolder() ? FPictures.Icon(TPicture1::Folder) : GetFileIcon(name));
      rows.append(row);
    }
    lvExplore->addTopLevelItems(rows);
  }
  lvExplore->setUpdatesEnabled(true);
}

void TImageBrowserTab::tvExploreClick() {
  const QList<QTreeWidgetItem*> selected = tvExplore->selectedItems();
  // A click can also clear the selection; the list then keeps the folder it shows.
  if (selected.isEmpty()) return;
  ListImageFolder(FolderIdOf(selected.front()));
}

QIcon TImageBrowserTab::GetFileIcon(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  // Cached by lower-case extension, so "A.XBE" and "b.xbe" share one lookup. A folder with
  // thousands of files asks the type database once per extension.
  auto it = FTypeIcons.find(ext);
  if (it != FTypeIcons.end()) return it.value();
  // Only the made-up name is matched; no file is opened. The icon falls back from the exact type
  // to its generic type, then to the tab's own file picture.
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + ext, QMimeDatabase::MatchExtension);
  const QIcon icon = QIcon::fromTheme(
      type.iconName(), QIcon::fromTheme(type.genericIconName(), FPictures.Icon(TPicture1::File)));
  FTypeIcons.insert(ext, icon);
  return icon;
}

const TDirEntry* TImageBrowserTab::EntryOf(const QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  const qulonglong at = item->data(0, kEntryRole).toULongLong();
  // Positions are stored one higher, so with 10 entries the values 1 to 10 are accepted and lead
  // to Entries[0] to Entries[9]. The pointer returned lasts only until the image is replaced.
  if (at == 0 || at > FExploreImage.Entries.size()) return nullptr;
  return &FExploreImage.Entries[at - 1];
}

int32_t TImageBrowserTab::FolderIdOf(const QTreeWidgetItem* item) {
  // A null item and an item without a stored id also give 0, the same as the root, so callers that
  // must tell them apart have to check first.
  return item ? item->data(0, kFolderIdRole).toInt() : 0;
}

std::vector<uint32_t> TImageBrowserTab::SelectedEntries() const {
  std::vector<uint32_t> items;
  // The 1 is taken off again here: the result holds plain entry positions, and rows without an
  // entry are skipped.
  for (QTreeWidgetItem* row : lvExplore->SelectedRows())
    if (EntryOf(row)) items.push_back(uint32_t(row->data(0, kEntryRole).toULongLong() - 1));
  return items;
}

// ---- popup commands --------------------------------------------------------------------------------

bool TImageBrowserTab::ReplaceAllowed() const {
  // Used both to enable the menu item and again when the command runs, so the two can't disagree.
  const std::vector<QTreeWidgetItem*> rows = lvExplore->SelectedRows();
  if (rows.size() != 1) return false;
  const TDirEntry* e = EntryOf(rows.front());
  // Only into an image file, never into a disc.
  return e && !e->IsFolder() && FExploreImage.Valid && FExploreImage.SourceKind == 1;
}

void TImageBrowserTab::pmExplorePopup() {
  // The state is worked out each time the menu is about to open, so selection changes in between
  // need no upkeep.
  const QWidget* on = pmExplore->PopupComponent();
  mnuExtractFolder->setVisible(on == tvExplore);
  mnuExtractFolder->setEnabled(!tvExplore->selectedItems().isEmpty());
  mnuExtractFolderFile->setVisible(on == lvExplore);
  mnuExtractFolderFile->setEnabled(lvExplore->Selected() != nullptr);
  mnuReplaceFile->setVisible(on == lvExplore);
  mnuReplaceFile->setEnabled(ReplaceAllowed());
}

void TImageBrowserTab::mnuExtractFolderClick() {
  const QList<QTreeWidgetItem*> selected = tvExplore->selectedItems();
  if (selected.isEmpty()) return;
  // The root is recognised by having no parent and always extracts from folder 0.
  const int32_t folderId = selected.front()->parent() ? FolderIdOf(selected.front()) : 0;
  const std::string target = BrowseForFolder(this);
  if (target.empty()) return;
  // FDrive is handed over for image files as well, and is null if ShowDrives was never called.
  ExtractImageFolder(FExploreImage, folderId, target, FDrive, this);
}

void TImageBrowserTab::mnuExtractFolderFileClick() {
  const std::vector<uint32_t> items = SelectedEntries();
  if (items.empty()) return;
  const std::string target = BrowseForFolder(this);
  if (target.empty()) return;
  // The positions refer to the entries of the image passed along with them, so the two belong
  // together.
  ExtractImageItems(FExploreImage, target, FDrive, items, this);
}

void TImageBrowserTab::mnuReplaceFileClick() {
  // Besides repeating the menu's check, this ensures that exactly one row with a file entry is
  // selected, which is why the entry is used below without a null test.
  if (!ReplaceAllowed()) return;
  const TDirEntry* e = EntryOf(lvExplore->Selected());
  int filterIndex = 1;
  const QString chosen =
      FileDialogs().OpenFile(this, OnlyNamed(ShownName(*e)), filterIndex, QString(), QString());
  if (chosen.isEmpty()) return;
  // The place and size are the entry's own; the list is not refreshed.
  if (FExploreImage.ReplaceFile(chosen.toStdString(), e->StartSector, e->FileSize))
    ShowMessageBox(Lang.Text("Replace File") + " " + Lang.Text("Finished"), TMsgKind::Information, mbOK);
}
