#include "app/tabs/FtpExplorerTab.h"

#include "app/tabs/TabParts.h"
#include "app/widgets/ColumnFit.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "platform/FtpClient.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace tabs;

TFtpExplorerTab::TFtpExplorerTab(TFtpClient& client, QWidget* parent) : QWidget(parent), FClient(client) {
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
  ShellModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
  ShellModel->setReadOnly(false);
  ShellListView1->setModel(ShellModel);
  ShellListView1->setRootIsDecorated(false);
  ShellListView1->setItemsExpandable(false);
  ShellListView1->setSortingEnabled(true);
  ShellListView1->sortByColumn(0, Qt::AscendingOrder);
  // Sorted by name, with no arrow in the header: the arrow's room would widen every column.
  ShellListView1->header()->setSortIndicatorShown(false);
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
  new TColumnFit(ShellListView1);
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
  pmFTPExplore->Attach(lvFTPExplore);
  lvFTPExplore->sortByColumn(0, Qt::AscendingOrder);
  lvFTPExplore->header()->setSortIndicatorShown(false);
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
  connect(Splitter2, &QSplitter::splitterMoved, this, [this] { FPaneMoved = true; });

  grid->addWidget(Panel32, 0, 0);
  grid->addWidget(Splitter2, 0, 1);
  grid->addWidget(Panel35, 0, 2);
  grid->addWidget(Panel34, 1, 0, 1, 3);
  // The path fields follow their panes' widths.
  Panel39->installEventFilter(this);
  Panel36->installEventFilter(this);
}

void TFtpExplorerTab::KeepConsolePaneWidth() {
  // The console pane keeps its width and the local pane takes the rest, as long as the local pane
  // still shows its columns; once the user moves the splitter, the panes stay as they are put.
  if (FPaneMoved) return;
  const int room = Splitter2->width() - Splitter2->handleWidth();
  const int console = qMax(pFTPExp->minimumSizeHint().width(),
                           qMin(kConsolePaneWidth, room - Panel38->minimumSizeHint().width()));
  if (Splitter2->sizes().value(1) != console) Splitter2->setSizes({room - console, console});
}

bool TFtpExplorerTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Splitter2 && event->type() == QEvent::Resize) KeepConsolePaneWidth();
  if (event->type() == QEvent::Resize) {
    if (watched == Panel39)
      ShellComboBox1->setFixedWidth(qMax(40, Panel39->width() - ShellComboBox1->x() - 5));
    else if (watched == Panel36)
      eFTPExpDir->setFixedWidth(qMax(40, Panel36->width() - eFTPExpDir->x()));
  }
  return QWidget::eventFilter(watched, event);
}
