#include "app/tabs/ImageBrowserTab.h"

#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tabs;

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
  KeepSelectionVisible(tvExplore);
  lvExplore =
      JobList(this, "lvExplore",
              {{"Name", 190}, {"Sector", 75, kRight}, {"Size", 80, kRight}, {"Attr", 55}, {"R-Node", 60}});
  lvExplore->SetMultiSelect(true);
  views->addWidget(tvExplore);
  views->addWidget(lvExplore, 1);
  outer->addLayout(views, 1);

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
  pmExplore->Attach(tvExplore);
  pmExplore->Attach(lvExplore);
}

void TImageBrowserTab::ShowDrives(TCDROM* drive, const std::vector<TCDDrives>& drives) {
  FDrive = drive;
  FDrives = &drives;
  cbExploreDrives->clear();
  if (drives.empty()) {
    btnExpExploreCD->setVisible(false);
    cbExploreDrives->setVisible(false);
    return;
  }
  for (const TCDDrives& d : drives) cbExploreDrives->addItem(QString::fromStdString(d.Name));
  btnExpExploreCD->setVisible(true);
  cbExploreDrives->setVisible(true);
  cbExploreDrives->setCurrentIndex(0);
}
