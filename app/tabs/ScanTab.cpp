#include "app/tabs/ScanTab.h"

#include "platform/NumberText.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uISOExtract.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabs;

TScanTab::TScanTab(TxISOHolder& found, TPopupMenu& listPopup, QWidget* parent)
    : QWidget(parent), FScanJobs(found) {
  setObjectName(QStringLiteral("tabScanfolders"));
  TJobFrame t = JobFrame(this);
  lvScan = JobList(this, "lvScan", {{"XBE-Title", 200}, {"Filename", 250}, {"Size", 80, kRight}});
  lvScan->SetCheckBoxes(true);
  t.Left->addWidget(lvScan, 1);

  lScanXBETitile = Label(this, "lScanXBETitile", QStringLiteral("XBE-Title"));
  lScanFiles = Label(this, "lScanFiles", QStringLiteral("Files"));
  lScanFolders = Label(this, "lScanFolders", QStringLiteral("Folders"));
  lScanTotalFound = Label(this, "lScanTotalFound", QStringLiteral("Total ISO's"));
  lScanTotalSize = Label(this, "lScanTotalSize", QStringLiteral("Total size"));
  lScanXBETitileShow = ShowLabel(this, "lScanXBETitileShow");
  lScanFilesShow = ShowLabel(this, "lScanFilesShow");
  lScanFoldersShow = ShowLabel(this, "lScanFoldersShow");
  lScanTotalFoundShow = ShowLabel(this, "lScanTotalFoundShow");
  lScanTotalSizeShow = ShowLabel(this, "lScanTotalSizeShow");
  t.Left->addWidget(Summary(
      this, "gbScanSummary",
      {{lScanXBETitile, lScanXBETitileShow}, {lScanFiles, lScanFilesShow}, {lScanFolders, lScanFoldersShow}},
      {{lScanTotalFound, lScanTotalFoundShow}, {lScanTotalSize, lScanTotalSizeShow}}));

  btnSFScan = Button(this, "btnSFScan", QStringLiteral("Scan Folder"));
  btnSFSelectAll = Button(this, "btnSFSelectAll", QStringLiteral("Select All"));
  btnSFRemove = Button(this, "btnSFRemove", QStringLiteral("Remove"));
  btnSFExtractiSelected = Button(this, "btnSFExtractiSelected", QStringLiteral("Extract Selected"));
  btnSFFTPSelected = Button(this, "btnSFFTPSelected", QStringLiteral("FTP Selected"));
  for (auto* b : {btnSFScan, btnSFSelectAll, btnSFRemove}) t.Buttons->addWidget(b);
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnSFExtractiSelected);
  t.Buttons->addWidget(btnSFFTPSelected);

  ddScanFolder = new TExDragDrop(lvScan, QStringLiteral("ddScanFolder"));
  listPopup.Attach(lvScan);
}

void TScanTab::WireModel() {
  FScanJobs.OnJobAdded = [this](TxISO* job) { ScanJobAdded(job); };
  FScanJobs.OnJobRemoved = [this](const std::string& image) { ScanJobRemoved(image); };
  connect(lvScan, &QTreeWidget::itemSelectionChanged, this, [this] { LvScanSelectItem(); });
}

void TScanTab::UpdateScanTotals() {
  lScanTotalFoundShow->setText(QString::number(FScanJobs.Count()));
  lScanTotalSizeShow->setText(QString::fromStdString(FormatMB(FScanJobs.TotalKB() / 1024)));
}

void TScanTab::ScanJobAdded(TxISO* job) {
  QTreeWidgetItem* row = lvScan->AddRow(QString::fromStdString(job->Title),
                                        {QString::fromStdString(job->ImageFile),
                                         QString::fromStdString(FormatMB(double(job->TotalSize) / 1048576))});
  lvScan->SetJob(row, job);
  lvScan->SelectRow(row, true);
}

void TScanTab::ScanJobRemoved(const std::string&) {
  lvScan->DeleteRowsOfDroppedJobs([this](const void* job) { return Holds(FScanJobs, job); });
  UpdateScanTotals();
  LvScanSelectItem();
}

void TScanTab::LvScanSelectItem() {
  QTreeWidgetItem* selected = lvScan->Selected();
  if (const TxISO* job = TListView::JobOf<TxISO>(selected)) {
    lScanXBETitileShow->setText(QString::fromStdString(job->Title));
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
