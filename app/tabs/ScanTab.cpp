/*
 * Shows the jobs of the scan holder as rows and hands the ticked ones on to the extraction and FTP
 * queues. A scan fills the holder, whose callback adds a row for a new job; a removal goes to the
 * holder first, and the callback then drops the row. Rows carry bare pointers to the holder's
 * jobs, so the holder decides which rows may stay. WireModel has to run before the first scan,
 * because the constructor connects neither the callbacks nor the buttons. LvScanSelectItem sets
 * the enabled states, and the popup entries follow the buttons.
 */
#include "app/tabs/ScanTab.h"

#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialogs.h"
#include "app/tabs/JobListPopup.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ListView.h"
#include "core/uConfig.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/NumberText.h"
#include "transfer/UploadPaths.h"
#include "transfer/uFTP.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace tabs;

// The three holders are kept by reference, so they have to outlive the tab.
TScanTab::TScanTab(TxISOHolder& found, TxISOHolder& extractJobs, TFTPFileListHolder& ftpJobs,
                   TJobListPopup& listPopup, QWidget* parent)
    : QWidget(parent), FScanJobs(found), FExtractJobs(extractJobs), FFTPJobs(ftpJobs) {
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
  using P = TJobListPopup;
  // Deselect All and Remove All have no button to mirror, hence the null button and an own
  // procedure. Their enabled state is borrowed from the FTP and extract buttons, which are enabled
  // whenever the list has rows; Remove follows its own button, which needs a selected row.
  listPopup.Serve(
      lvScan,
      {P::Mirror(listPopup.mnuScanFolder, btnSFScan, P::EnabledOf(btnSFScan)),
       P::Mirror(listPopup.mnuSelectAll, btnSFSelectAll, P::EnabledOf(btnSFFTPSelected)),
       {listPopup.mnuDeselectAll, nullptr, [this] { mnuDeselectAllClick(); }, P::EnabledOf(btnSFFTPSelected)},
       P::Mirror(listPopup.mnuRemove, btnSFRemove, P::EnabledOf(btnSFRemove)),
       {listPopup.mnuRemoveAll, nullptr, [this] { ClearJobList(); }, P::EnabledOf(btnSFExtractiSelected)},
       P::Mirror(listPopup.mnuExtractSelected, btnSFExtractiSelected, P::EnabledOf(btnSFExtractiSelected)),
       P::Mirror(listPopup.mnuFTPSelected, btnSFFTPSelected, P::EnabledOf(btnSFFTPSelected))});
}

// To be called once: the connections take lambdas, which Qt can't recognise as duplicates, so a
// second call would run each click handler twice.
void TScanTab::WireModel() {
  FScanJobs.OnJobAdded = [this](TxISO* job) { ScanJobAdded(job); };
  FScanJobs.OnJobRemoved = [this](const std::string& image) { ScanJobRemoved(image); };
  connect(lvScan, &QTreeWidget::itemSelectionChanged, this, [this] { LvScanSelectItem(); });
  connect(btnSFScan, &QPushButton::clicked, this, Guard([this] { btnSFScanClick(); }));
  connect(btnSFSelectAll, &QPushButton::clicked, this, Guard([this] { btnSFSelectAllClick(); }));
  connect(btnSFRemove, &QPushButton::clicked, this, Guard([this] { btnSFRemoveClick(); }));
  connect(btnSFExtractiSelected, &QPushButton::clicked, this,
          Guard([this] { btnSFExtractiSelectedClick(); }));
  connect(btnSFFTPSelected, &QPushButton::clicked, this, Guard([this] { btnSFFTPSelectedClick(); }));
  connect(ddScanFolder, &TExDragDrop::Dropped, this,
          [this](int count) { Guarded([&] { ddScanFolderDropped(count); }); });
}

// The holder's total is in KB and is shown in MB: 2048 KB become 2.
void TScanTab::UpdateScanTotals() {
  lScanTotalFoundShow->setText(QString::number(FScanJobs.Count()));
  lScanTotalSizeShow->setText(QString::fromStdString(FormatMB(FScanJobs.TotalKB() / 1024)));
}

// TotalSize is in bytes, so it is divided by 1024 * 1024, as a double to keep the fraction:
// 1572864 bytes give 1.5. The totals are left alone here; ScanFolder refreshes them once at its
// end.
void TScanTab::ScanJobAdded(TxISO* job) {
  QTreeWidgetItem* row = lvScan->AddRow(QString::fromStdString(job->Title),
                                        {QString::fromStdString(job->ImageFile),
                                         QString::fromStdString(FormatMB(double(job->TotalSize) / 1048576))});
  // The job is attached before the row is selected, because selecting leads to LvScanSelectItem,
  // which reads the job from the row. In the other order the summary would keep the previous
  // image's values.
  lvScan->SetJob(row, job);
  lvScan->SelectRow(row, true);
}

// The image name is not needed: rows are matched by job pointer against what the holder still has,
// without reading the job, which may be gone already. This works only if the holder has let go of
// the job before it calls here.
void TScanTab::ScanJobRemoved(const std::string&) {
  lvScan->DeleteRowsOfDroppedJobs([this](const void* job) { return Holds(FScanJobs, job); });
  UpdateScanTotals();
  LvScanSelectItem();
}

// Runs on selection changes and is also called directly after removals, since the enabled states
// depend on the row count as well as on the selection. A selected row without a job leaves the
// summary as it is; only no selection clears it.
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

void TScanTab::ScanFolder(const std::string& folder) {
  while (FScanJobs.Count() > 0) FScanJobs.Delete(0);
  // The old rows go before the scan adds new ones, so no row is left pointing to a deleted job.
  lvScan->clear();
  {
    // The totals show what was found, also when the scan stops on an image it refuses.
    const auto totals = qScopeGuard([this] { UpdateScanTotals(); });
    // The inner block ends before the message box, so the new totals are already set while the
    // message is open. An exception from the scan also sets them, but then skips the "Finished"
    // message.
    FScanJobs.ScanFolder(folder);
  }
  ShowMessageBox(Lang.Text("Scan Folder") + " " + Lang.Text("Finished"), TMsgKind::Information, mbOK);
}

void TScanTab::btnSFScanClick() {
  const std::string folder = BrowseForFolder(window());
  if (!folder.empty()) ScanFolder(folder);
}

// Ticks the check boxes and leaves the selection alone. Extract and FTP work on ticked rows, while
// Remove works on the selected one.
void TScanTab::btnSFSelectAllClick() {
  for (int i = 0; i < lvScan->Count(); ++i) lvScan->SetChecked(lvScan->Row(i), true);
}

void TScanTab::mnuDeselectAllClick() {
  for (int i = 0; i < lvScan->Count(); ++i) lvScan->SetChecked(lvScan->Row(i), false);
}

void TScanTab::btnSFRemoveClick() {
  QTreeWidgetItem* row = lvScan->Selected();
  if (!row) return;
  // The question shows the title from column 0, but the removal goes by image path, as two images
  // can share a title. SubItem counts from the column after the title, so its 0 is the "Filename"
  // column. The row itself is dropped later by ScanJobRemoved.
  if (Confirmed(Quoted(row->text(0).toStdString()) + "\r" + Lang.Text("Remove?")))
    FScanJobs.RemoveByImage(TListView::SubItem(row, 0).toStdString());
}

void TScanTab::ShowAddedCount(int count) {
  ShowMessageBox(std::to_string(count) + " " + Lang.Text("Files") + " " + Lang.Text("Added"),
                 TMsgKind::Information, mbOK);
}

// The found jobs stay in this list; only their image path and target folder are passed on. The
// number reported is that of the ticked rows with a job: three ticked rows, one of them without a
// job, report 2.
void TScanTab::btnSFExtractiSelectedClick() {
  int added = 0;
  for (QTreeWidgetItem* row : lvScan->CheckedRows()) {
    const TxISO* found = TListView::JobOf<TxISO>(row);
    if (!found) continue;
    FExtractJobs.AddImage(found->ImageFile, found->TargetFolder);
    ++added;
  }
  ShowAddedCount(added);
}

void TScanTab::btnSFFTPSelectedClick() {
  int added = 0;
  for (QTreeWidgetItem* row : lvScan->CheckedRows()) {
    const TxISO* found = TListView::JobOf<TxISO>(row);
    if (!found) continue;
    // The console folder is joined without a separator in front of the name, so DefaultXboxDir has
    // to end with a slash: "/F/Games/" and the name "Title" give "/F/Games/Title/".
    FFTPJobs.AddImageJob(
        found->ImageFile,
        Config.FTP.DefaultXboxDir + upload::ImageConsoleName(found->Title, found->ImageFile) + "/");
    ++added;
  }
  ShowAddedCount(added);
}

// Stops after the first folder because ScanFolder replaces the list, so a second scan would
// discard the first one's result. Dropping a file, folder A and folder B scans A only; a drop
// without folders does nothing.
void TScanTab::ddScanFolderDropped(int count) {
  for (const QString& dropped : ddScanFolder->Items.mid(0, count)) {
    const std::string path = dropped.toStdString();
    if (IsFolderPath(path)) {
      ScanFolder(path);
      return;
    }
  }
}

void TScanTab::ClearJobList() {
  if (!RemoveAllConfirmed(Lang.Text("Scan Folder"))) return;
  while (FScanJobs.Count() > 0) FScanJobs.Delete(0);
  // Brings the summary and the buttons in line with the emptied holder.
  LvScanSelectItem();
}
