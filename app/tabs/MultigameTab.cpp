#include "app/tabs/MultigameTab.h"

#include "app/seams/CommandGuard.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "multigame/DiscSizes.h"
#include "multigame/uMultigame.h"

#include <QAction>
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

using namespace tabs;
using uMultigame::TGame;
using uMultigame::TGameHolder;

namespace {

// The object names of one tab's controls.
struct TNames {
  const char *Sheet, *List, *Disc, *DiscSizeLabel, *DiscSizes, *UsedLabel, *UsedShow, *Bar, *SkinLabel,
      *Skins, *Buttons, *Drop;
};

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

TMultigameTab::TMultigameTab(TKind kind, TGameHolder& project, TPopupMenu& listPopup, QAction* saveJob,
                             QWidget* parent)
    : QWidget(parent), FKind(kind), FProject(project), FSaveJob(saveJob) {
  const TNames& n = kNames[kind];
  const bool menuX = kind == MenuX;
  setObjectName(QString::fromLatin1(n.Sheet));
  TJobFrame t = JobFrame(this);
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
  pbUsed = Named(new QProgressBar(gbDisc), n.Bar);
  pbUsed->setTextVisible(false);
  pbUsed->setFixedHeight(14);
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
  if (!menuX) cbxSkin->addItem(QStringLiteral("Default"));
  themeBox->addStretch(1);
  themeBox->addWidget(lSelectSkin);
  themeBox->addWidget(cbxSkin);
  themeBox->addStretch(1);
  bottom->addLayout(themeBox, 2);
  t.Left->addLayout(bottom);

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
  listPopup.Attach(lvGames);
}

void TMultigameTab::WireModel() {
  FProject.OnGameAdded = [this](TGame& game) { GameAdded(game); };
  FProject.OnUsedChanged = [this](int64_t mb) { UsedChanged(mb); };
  FProject.OnDiscSizeChanged = [this](int64_t mb) { DiscSizeChanged(mb); };
  FProject.OnSkinChanged = [this](const std::string& skin) { SkinChanged(skin); };
  FProject.OnGameRemoved = [this](const std::string&, const std::string&, int64_t) { GameRemoved(); };
  auto changed = [this] { lvMenuXChange(); };
  connect(lvGames, &QTreeWidget::itemSelectionChanged, this, changed);
  connect(lvGames->model(), &QAbstractItemModel::rowsInserted, this, changed);
  connect(lvGames->model(), &QAbstractItemModel::rowsRemoved, this, changed);
  // Only the user's choices run these handlers; code that selects an entry does not.
  connect(cbxDiscSize, &QComboBox::activated, this, Guard([this] { cbxMenuXDiscSizeChange(); }));
  cbxDiscSize->installEventFilter(this);
  connect(cbxSkin, &QComboBox::activated, this, Guard([this] { cbxMenuXThemeChange(); }));
}

void TMultigameTab::GameAdded(TGame& game) {
  QTreeWidgetItem* row =
      lvGames->AddRow(QString::fromStdString(game.MenuName),
                      {QString::fromStdString(game.Description), QString::fromStdString(game.GamePath),
                       QString::number(game.SizeMB), QString::fromStdString(game.Picture)});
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
  int64_t shown = sizeMB > 0 ? sizeMB + 3 : sizeMB;
  pbUsed->setValue(int(std::clamp<int64_t>(shown, pbUsed->minimum(), pbUsed->maximum())));
  lUsedDiscSpaceShow->setText(QString::number(shown) + QStringLiteral(" MB"));
}

void TMultigameTab::DiscSizeChanged(int64_t sizeMB) {
  pbUsed->setMaximum(int(std::clamp<int64_t>(sizeMB, 0, INT32_MAX)));
  const int i = uMultigame::DiscSizeIndexOf(sizeMB);
  if (i >= 0 && cbxDiscSize->currentIndex() != i) {
    QSignalBlocker block(cbxDiscSize);
    cbxDiscSize->setCurrentIndex(i);
  }
}

void TMultigameTab::SkinChanged(const std::string& skin) {
  QString wanted = QString::fromStdString(skin);
  QString current = cbxSkin->currentIndex() >= 0 ? cbxSkin->currentText() : QString();
  if (current == wanted) return;
  SelectByText(cbxSkin, wanted);
}

bool TMultigameTab::CanCreateMenuXFiles() const {
  for (int i = 0; i < lvGames->Count(); ++i) {
    QString folder = TListView::SubItem(lvGames->Row(i), 1);
    QString name = folder.section(QLatin1Char('/'), -1);
    if (name.contains(QLatin1Char('.'))) return false;
  }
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
  FSaveJob->setEnabled(btnCreateISO->isEnabled());
}

void TMultigameTab::cbxMenuXDiscSizeChange() {
  QString usedText = lUsedDiscSpaceShow->text();
  int64_t before = FProject.DiscSizeMB;
  if (cbxDiscSize->currentIndex() >= 0)
    FProject.SetDiscSizeMB(uMultigame::DiscSizeMBOf(cbxDiscSize->currentText().toStdString()));
  if (FProject.DiscSizeMB < FProject.UsedSizeMB) {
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

void TMultigameTab::cbxMenuXThemeChange() {
  FProject.SetSkin(cbxSkin->currentText().toStdString());
}

bool TMultigameTab::eventFilter(QObject* watched, QEvent* event) {
  // The disc-size list remembers its entry when it gets the focus, to go back to on a refusal.
  if (watched == cbxDiscSize && event->type() == QEvent::FocusIn)
    FDiscSizeIndex = cbxDiscSize->currentIndex();
  return QWidget::eventFilter(watched, event);
}
