/*
 * Shows one multigame project and turns the user's actions into calls on it. The constructor
 * builds the controls and hands the list to the shared popup; WireModel must follow, because it
 * connects the project's callbacks and the handlers. Add and remove commands change only the
 * project, and its callbacks then update the rows, the used space and the selections. Each row
 * carries a pointer to its game, which ties the list to the project. lvMenuXChange derives the
 * button states from the rows after list or selection changes.
 */
#include "app/tabs/MultigameTab.h"

#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fMultigameSelect.h"
#include "app/dialogs/fPreview.h"
#include "app/dialogs/fSelectMGTarget.h"
#include "app/progress/fMultigameProgress.h"
#include "app/seams/CommandGuard.h"
#include "app/tabs/JobListPopup.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ListView.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "multigame/DiscSizes.h"
#include "multigame/ThemeName.h"
#include "multigame/uMultigame.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <functional>

using namespace tabs;
using uMultigame::TGame;
using uMultigame::TGameHolder;

namespace {

// The object names of one tab's controls.
struct TNames {
  const char *Sheet, *List, *Disc, *DiscSizeLabel, *DiscSizes, *UsedLabel, *UsedShow, *Bar, *SkinLabel,
      *Skins, *Buttons, *Drop;
};

// Indexed by TKind, so the entries must stay in the order of the enum: MenuX first, then MXM.
const TNames kNames[] = {
    {"tabMenuX", "lvMenuX", "gbMenuXDisc", "lMenuXDiscSize", "cbxMenuXDiscSize", "lMenuXUsedDiscSpace",
     "lMenuXUsedDiscSpaceShow", "pbMenuxUsed", "lMenuXSelectTheme", "cbxMenuXTheme", "btnMenuX", "ddMenuX"},
    {"tabMXM", "LvMXM", "gbMXMDisc", "lMXMDiscSize", "cbxMXMDiscSize", "lMXMUsedDiscSpace",
     "lMXMUsedDiscSpaceShow", "pbMXMUsed", "lMXMSelectSkin", "cbxMXMSkin", "btnMXM", "ddMXM"},
};

// Selects the entry whose text equals Text ignoring case (or none), without running a handler.
void SelectByText(QComboBox* list, const QString& text) {
  QSignalBlocker block(list);
  list->setCurrentIndex(list->findText(text, Qt::MatchFixedString));
}

}  // namespace

TMultigameTab::TMultigameTab(TKind kind, TGameHolder& project, const AppPaths& paths,
                             TJobListPopup& listPopup, QAction* saveJob, QWidget* parent)
    : QWidget(parent), FKind(kind), FProject(project), FPaths(paths), FSaveJob(saveJob) {
  const TNames& n = kNames[kind];
  const bool menuX = kind == MenuX;
  setObjectName(QString::fromLatin1(n.Sheet));
  TJobFrame t = JobFrame(this);
  // The first column is the row's own text and the rest are its sub-items, counted from 0. Game
  // Folder is therefore sub-item 1 and Image sub-item 3; CanCreateMenuXFiles and btnMenuXEditClick
  // rely on these numbers, so a new or moved column must be matched there and in GameAdded.
  lvGames = JobList(
      this, n.List,
      {{"Name", 125}, {"Discription", 125}, {"Game Folder", 175}, {"Size", 75, kRight}, {"Image", 75}});
  t.Left->addWidget(lvGames, 1);

  auto* bottom = new QHBoxLayout;
  gbDisc = Named(new QGroupBox(QStringLiteral("Disc"), this), n.Disc);
  auto* grid = new QGridLayout(gbDisc);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(3);
  lDiscSize = Label(gbDisc, n.DiscSizeLabel, QStringLiteral("Disc-size:"));
  cbxDiscSize = Named(new QComboBox(gbDisc), n.DiscSizes);
  for (const auto& s : uMultigame::DiscSizes()) cbxDiscSize->addItem(QString::fromLatin1(s.Text));
  lUsedDiscSpace = Label(gbDisc, n.UsedLabel, QStringLiteral("Used:"));
  lUsedDiscSpaceShow = ShowLabel(gbDisc, n.UsedShow);
  // An empty project uses nothing.
  lUsedDiscSpaceShow->setText(QStringLiteral("0 MB"));
  pbUsed = Named(new QProgressBar(gbDisc), n.Bar);
  pbUsed->setTextVisible(false);
  pbUsed->setFixedHeight(14);
  // A starting range only: DiscSizeChanged sets the maximum again when the project reports its
  // disc size.
  pbUsed->setRange(0, 4300);
  pbUsed->setValue(0);
  grid->addWidget(lDiscSize, 0, 0);
  grid->addWidget(cbxDiscSize, 0, 1);
  grid->addWidget(lUsedDiscSpace, 1, 0);
  grid->addWidget(lUsedDiscSpaceShow, 1, 1);
  grid->addWidget(pbUsed, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  bottom->addWidget(gbDisc, 3);

  auto* themeBox = new QVBoxLayout;
  lSelectSkin =
      Label(this, n.SkinLabel, menuX ? QStringLiteral("Select Theme:") : QStringLiteral("Select skin:"));
  cbxSkin = Named(new QComboBox(this), n.Skins);
  // MXM gets its entry here, while the MenuX list stays empty until FillThemes is called.
  if (!menuX) cbxSkin->addItem(QStringLiteral("Default"));
  themeBox->addStretch(1);
  themeBox->addWidget(lSelectSkin);
  themeBox->addWidget(cbxSkin);
  themeBox->addStretch(1);
  bottom->addLayout(themeBox, 2);
  t.Left->addLayout(bottom);

  // Joins the tab's prefix and the rest into the object name: "btnMXM" and "Edit" give
  // "btnMXMEdit". The temporary byte array lives until the Button call returns, so the pointer
  // into it is valid for the call.
  auto button = [&](const char* rest, const char* caption) {
    return Button(this, (QByteArray(n.Buttons) + rest).constData(), QString::fromLatin1(caption));
  };
  btnAddFolder = button("AddFolder", "Add Folder");
  btnAddISO = button("AddISO", "Add ISO");
  btnEdit = button("Edit", "Edit");
  btnRemove = button("Remove", "Remove");
  btnPreview = button("Preview", "Preview");
  btnCreateFiles = button("CreateFiles", "Create files");
  btnCreateISO = button("CreateISO", "Create ISO image");
  for (auto* b : {btnAddFolder, btnAddISO, btnEdit, btnRemove, btnPreview}) t.Buttons->addWidget(b);
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnCreateFiles);
  t.Buttons->addWidget(btnCreateISO);
  // MXM writes disc images only.
  if (!menuX) btnCreateFiles->setEnabled(false);

  ddGames = new TExDragDrop(lvGames, QString::fromLatin1(n.Drop));
  using P = TJobListPopup;
  // Remove All has no button to copy a state from, so it follows the create buttons. lvMenuXChange
  // enables btnCreateISO exactly when the list has rows, which makes Remove All available for a
  // list that is not empty.
  auto removeAll =
      menuX
          ? std::function<bool()>([this] { return btnCreateFiles->isEnabled() || btnCreateISO->isEnabled(); })
          : P::EnabledOf(btnCreateISO);
  listPopup.Serve(lvGames, {P::Mirror(listPopup.mnuAddFolder, btnAddFolder),
                            P::Mirror(listPopup.mnuAddISO, btnAddISO, P::EnabledOf(btnAddISO)),
                            P::Mirror(listPopup.mnuEdit, btnEdit, P::EnabledOf(btnEdit)),
                            P::Mirror(listPopup.mnuRemove, btnRemove, P::EnabledOf(btnRemove)),
                            P::Mirror(listPopup.mnuPreview, btnPreview, P::EnabledOf(btnPreview)),
                            P::Mirror(listPopup.mnuCreateFiles, btnCreateFiles, P::EnabledOf(btnCreateFiles)),
                            P::Mirror(listPopup.mnuCreateISOFile, btnCreateISO, P::EnabledOf(btnCreateISO)),
                            {listPopup.mnuRemoveAll, nullptr, [this] { ClearJobList(); }, removeAll}});
}

void TMultigameTab::WireModel() {
  // These functions hold a bare pointer to the tab, so the project must not call them once the tab
  // is gone. Assigning them replaces whatever the project had in the same places.
  FProject.OnGameAdded = [this](TGame& game) { GameAdded(game); };
  FProject.OnUsedChanged = [this](int64_t mb) { UsedChanged(mb); };
  FProject.OnDiscSizeChanged = [this](int64_t mb) { DiscSizeChanged(mb); };
  FProject.OnSkinChanged = [this](const std::string& skin) { SkinChanged(skin); };
  FProject.OnGameRemoved = [this](const std::string&, const std::string&, int64_t) { GameRemoved(); };
  auto changed = [this] { lvMenuXChange(); };
  connect(lvGames, &QTreeWidget::itemSelectionChanged, this, changed);
  // Watching the model as well as the selection keeps the buttons right when rows come or go
  // without the selection changing.
  connect(lvGames->model(), &QAbstractItemModel::rowsInserted, this, changed);
  connect(lvGames->model(), &QAbstractItemModel::rowsRemoved, this, changed);
  // Only the user's choices run these handlers; code that selects an entry does not.
  connect(cbxDiscSize, &QComboBox::activated, this, Guard([this] { cbxMenuXDiscSizeChange(); }));
  cbxDiscSize->installEventFilter(this);
  connect(cbxSkin, &QComboBox::activated, this, Guard([this] { cbxMenuXThemeChange(); }));

  // Lets one line connect a button to a member function, with each click run through Guard.
  // Handlers can therefore throw, as btnMenuXCreateFilesClick does on a failed build.
  auto click = [this](QPushButton* button, void (TMultigameTab::*handler)()) {
    connect(button, &QPushButton::clicked, this, Guard([this, handler] { (this->*handler)(); }));
  };
  click(btnAddFolder, &TMultigameTab::btnMenuXAddFolderClick);
  click(btnAddISO, &TMultigameTab::btnMenuXAddISOClick);
  click(btnEdit, &TMultigameTab::btnMenuXEditClick);
  click(btnRemove, &TMultigameTab::btnMenuXRemoveClick);
  click(btnPreview, &TMultigameTab::btnMenuXPreviewClick);
  // Only MenuX connects btnCreateFiles; on MXM the button stays disabled and has no handler. The
  // two kinds also build their disc image through different project calls, hence the separate ISO
  // handlers.
  if (FKind == MenuX) {
    click(btnCreateFiles, &TMultigameTab::btnMenuXCreateFilesClick);
    click(btnCreateISO, &TMultigameTab::btnMenuXCreateISOClick);
  } else {
    click(btnCreateISO, &TMultigameTab::btnMXMCreateISOClick);
  }
  connect(ddGames, &TExDragDrop::Dropped, this,
          [this](int count) { Guarded([&] { ddMenuXDropped(count); }); });
}

void TMultigameTab::FillThemes(const std::vector<std::string>& themes, const QString& wanted) {
  QSignalBlocker block(cbxSkin);
  cbxSkin->clear();
  // A theme's name becomes a folder name: a name that cannot be one is not offered.
  for (const std::string& theme : themes)
    if (themes::IsValidThemeName(theme)) cbxSkin->addItem(QString::fromStdString(theme));
  const int index = cbxSkin->findText(wanted, Qt::MatchFixedString);
  // An unknown name falls back to the first entry, and an empty list ends with nothing selected.
  // The project is not told of the selection here: the MenuX builders read the theme from this box
  // when they start.
  cbxSkin->setCurrentIndex(index >= 0 ? index : 0);
}

void TMultigameTab::GameAdded(TGame& game) {
  QTreeWidgetItem* row =
      lvGames->AddRow(QString::fromStdString(game.MenuName),
                      {QString::fromStdString(game.Description), QString::fromStdString(game.GamePath),
                       QString::number(game.SizeMB), QString::fromStdString(game.Picture)});
  // The row keeps the address of the project's own game, not a copy. Edit and Remove reach the
  // game through it and GameRemoved matches rows by it, so a game must stay at one address for as
  // long as its row exists.
  lvGames->SetJob(row, &game);
  lvGames->SelectRow(row, false);
}

void TMultigameTab::GameRemoved() {
  // The project still has the game in hand, but no longer in its list.
  lvGames->DeleteRowsOfDroppedJobs([this](const void* game) {
    for (int i = 0; i < FProject.Count(); ++i)
      if (&FProject.GetGame(i) == game) return true;
    return false;
  });
}

void TMultigameTab::UsedChanged(int64_t sizeMB) {
  // Adds 3 MB once anything is used: 100 shows as "103 MB", while 0 stays "0 MB". The label gets
  // the full number but the bar is held in its range, so with a maximum of 4300 a used size of
  // 4400 reads "4403 MB" beside a full bar.
  int64_t shown = sizeMB > 0 ? sizeMB + 3 : sizeMB;
  pbUsed->setValue(int(std::clamp<int64_t>(shown, pbUsed->minimum(), pbUsed->maximum())));
  lUsedDiscSpaceShow->setText(QString::number(shown) + QStringLiteral(" MB"));
}

void TMultigameTab::DiscSizeChanged(int64_t sizeMB) {
  // The bar counts in int, so the 64-bit size is limited before the cast.
  pbUsed->setMaximum(int(std::clamp<int64_t>(sizeMB, 0, INT32_MAX)));
  const int i = uMultigame::DiscSizeIndexOf(sizeMB);
  // A negative index means that no entry has this size; the box then keeps its selection and only
  // the bar's range changes.
  if (i >= 0 && cbxDiscSize->currentIndex() != i) {
    QSignalBlocker block(cbxDiscSize);
    cbxDiscSize->setCurrentIndex(i);
  }
}

void TMultigameTab::SkinChanged(const std::string& skin) {
  QString wanted = QString::fromStdString(skin);
  QString current = cbxSkin->currentIndex() >= 0 ? cbxSkin->currentText() : QString();
  // An exact match needs no work. Otherwise the search ignores case, and a skin that is not in the
  // list leaves the box with no selection.
  if (current == wanted) return;
  SelectByText(cbxSkin, wanted);
}

// Reads the paths from the Game Folder column of the rows, not from the project. An empty list
// gives true, which is why lvMenuXChange checks for rows itself before asking.
bool TMultigameTab::CanCreateMenuXFiles() const {
  // An image game cannot go into a folder of menu files; a folder named "Game.v2" can.
  for (int i = 0; i < lvGames->Count(); ++i)
    if (!IsFolderPath(TListView::SubItem(lvGames->Row(i), 1).toStdString())) return false;
  return true;
}

void TMultigameTab::lvMenuXChange() {
  bool rows = lvGames->Count() > 0;
  bool selected = rows && lvGames->Selected() != nullptr;
  btnEdit->setEnabled(selected);
  btnRemove->setEnabled(selected);
  btnPreview->setEnabled(rows);
  btnCreateISO->setEnabled(rows);
  btnCreateFiles->setEnabled(FKind == MenuX && rows && CanCreateMenuXFiles());
  // The Save Job item copies the state just given to btnCreateISO, so this line must stay after
  // that one.
  FSaveJob->setEnabled(btnCreateISO->isEnabled());
}

void TMultigameTab::cbxMenuXDiscSizeChange() {
  QString usedText = lUsedDiscSpaceShow->text();
  int64_t before = FProject.DiscSizeMB;
  if (cbxDiscSize->currentIndex() >= 0)
    FProject.SetDiscSizeMB(uMultigame::DiscSizeMBOf(cbxDiscSize->currentText().toStdString()));
  // The new size is already in the project at this point: it is set first, compared with the used
  // size, and taken back if it is too small. A disc exactly as large as the used size is accepted.
  if (FProject.DiscSizeMB < FProject.UsedSizeMB) {
    // The text is built while the box still shows the refused entry; once the old selection is
    // back, the message would name the wrong size.
    std::string text = (cbxDiscSize->currentText() + QLatin1Char(' ')).toStdString() +
                       Lang.Text("cannot be selected") + "\r" + Lang.Text("Used") + " " +
                       usedText.toStdString();
    ShowMessageBox(text, TMsgKind::Error, mbOK);
    // The size the project had comes back directly; its entry, or none, is selected again.
    FProject.SetDiscSizeMB(before);
    const int index = uMultigame::DiscSizeIndexOf(before);
    QSignalBlocker block(cbxDiscSize);
    cbxDiscSize->setCurrentIndex(index);
    FDiscSizeIndex = index;
    return;
  }
  FDiscSizeIndex = cbxDiscSize->currentIndex();
}

void TMultigameTab::ClearJobList() {
  const char* name = FKind == MenuX ? "MenuX Multigame" : "MXM Multigame";
  // Declining the question leaves the project and the list untouched.
  if (!RemoveAllConfirmed(name)) return;
  // Each game the project hands back goes at once.
  while (FProject.Count() > 0) FProject.Delete(0);
  lvMenuXChange();
}

void TMultigameTab::cbxMenuXThemeChange() {
  FProject.SetSkin(cbxSkin->currentText().toStdString());
}

bool TMultigameTab::eventFilter(QObject* watched, QEvent* event) {
  // The disc-size list remembers its entry when it gets the focus, to go back to on a refusal.
  if (watched == cbxDiscSize && event->type() == QEvent::FocusIn)
    FDiscSizeIndex = cbxDiscSize->currentIndex();
  // The event is only observed: the base class answers false, so the combo box still receives its
  // focus event.
  return QWidget::eventFilter(watched, event);
}

void TMultigameTab::btnMenuXAddFolderClick() {
  std::string folder, name, description, picture;
  // The first argument is false for a new game; btnMenuXEditClick passes true for an existing one.
  // Any result but mrOk leaves the project as it was.
  if (SelectMultigameFolder(false, folder, name, description, picture, window()) != mrOk) return;
  // No row is added here: it comes from the project's OnGameAdded callback, so adding one as well
  // would show the game twice.
  FProject.AddGame(name, description, folder, picture);
}

void TMultigameTab::btnMenuXAddISOClick() {
  std::string image, name, description, picture;
  if (SelectMultigameImage(false, image, name, description, picture, window()) != mrOk) return;
  // The image path goes where a folder game has its folder, so GamePath holds either kind, and
  // IsFolderPath is what tells them apart later.
  FProject.AddGame(name, description, image, picture);
}

void TMultigameTab::btnMenuXEditClick() {
  QTreeWidgetItem* row = lvGames->Selected();
  if (!row) return;
  TGame* game = TListView::JobOf<TGame>(row);
  // The dialog starts from the texts of the row. Sub-item 2, the size, is not read, as the dialog
  // has no use for it.
  std::string name = row->text(0).toStdString();
  std::string description = TListView::SubItem(row, 0).toStdString();
  std::string folder = TListView::SubItem(row, 1).toStdString();
  std::string picture = TListView::SubItem(row, 3).toStdString();
  // The folder dialog serves image games too: the path cannot be changed either way.
  if (SelectMultigameFolder(true, folder, name, description, picture, window()) != mrOk || !game) return;
  // None of the five callbacks reports an edit, so the row is brought up to date by hand after the
  // project. The size cell is left alone, since the path stays the same.
  FProject.EditGame(name, description, folder, picture, *game);
  row->setText(0, QString::fromStdString(name));
  TListView::SetSubItem(row, 0, QString::fromStdString(description));
  TListView::SetSubItem(row, 1, QString::fromStdString(folder));
  TListView::SetSubItem(row, 3, QString::fromStdString(picture));
}

void TMultigameTab::btnMenuXRemoveClick() {
  QTreeWidgetItem* row = lvGames->Selected();
  if (!row) return;
  if (ShowMessageBox(Quoted(row->text(0).toStdString()) + " \r" + Lang.Text("Remove?"),
                     TMsgKind::Confirmation, mbYes | mbNo) != idYes)
    return;
  // The row is not deleted here: removing the game makes the project call GameRemoved, which drops
  // the row. A row without a game has nothing to remove and stays.
  if (TGame* game = TListView::JobOf<TGame>(row)) FProject.Remove(*game);
  lvMenuXChange();
}

void TMultigameTab::btnMenuXPreviewClick() {
  ShowMenuPreview(FProject, FPaths, FKind == MenuX ? QStringLiteral("MenuX") : QStringLiteral("Media X Menu"),
                  window());
}

void TMultigameTab::btnMenuXCreateFilesClick() {
  std::string folder;
  if (SelectMultigameTargetFolder(folder, window()) != mrOk) return;
  const std::string theme = cbxSkin->currentText().toStdString();
  work::TWorkOutcome outcome;
  {
    // The menu is written in a moment; the window waits for it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back even when the build throws. The inner block ends before
    // the outcome is looked at, so the normal cursor is already back when a message box opens.
    struct TRestore {
      ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    outcome = FProject.CreateMenuXFiles(FPaths, folder, theme, work::NullDisplay());
  }
  // A failure is thrown so that the guard around the click deals with it. An outcome that is
  // neither failed nor finished ends without a message.
  if (outcome.IsFailed()) throw EZevroError(outcome.Message);
  if (outcome.IsFinished())
    ShowMessageBox(Lang.Text("MenuX Files are created succesfully"), TMsgKind::Information, mbOK);
}

void TMultigameTab::btnMenuXCreateISOClick() {
  std::string image;
  if (SelectMultigameTargetFile(image, window()) != mrOk) return;
  // The theme is read once, before the build, and the lambda takes its own copies of the image
  // path and the theme. The build then does not depend on the combo box or on this function's
  // locals.
  const std::string theme = cbxSkin->currentText().toStdString();
  RunMultigameBuild(
      image,
      [this, image, theme](work::IWorkDisplay& display) {
        return FProject.CreateMenuXImage(FPaths, image, theme, display);
      },
      window());
}

void TMultigameTab::btnMXMCreateISOClick() {
  std::string image;
  if (SelectMultigameTargetFile(image, window()) != mrOk) return;
  RunMultigameBuild(
      image,
      [this, image](work::IWorkDisplay& display) { return FProject.CreateMXMImage(FPaths, image, display); },
      window());
}

void TMultigameTab::ddMenuXDropped(int count) {
  // The paths are taken now: a message box shown for one of them must not see them change.
  const QStringList items = ddGames->Items.mid(0, count);
  for (const QString& item : items) {
    // The ending slash goes first, so the path is tested, searched for its title and stored in one
    // form.
    const std::string path = WithoutSlash(item.toStdString());
    if (IsFolderPath(path)) {
      // A dropped game gets its title as both name and description, and no picture, because no
      // dialog asks for them; Edit can change them afterwards.
      const std::string title = ReadXbeTitle(DefaultXbeOf(path));
      FProject.AddGame(title, title, path, "");
    } else if (RegularFileSize(path) &&
               LowerAscii(std::filesystem::path(path).extension().string()) == ".iso") {
      TxISO image;
      image.Open(path);
      FProject.AddGame(image.Title, image.Title, path, "");
    }
  }
}
