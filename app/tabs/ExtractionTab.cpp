/*
 * Keeps a list of image-extraction jobs in step with its queue and shows details of the selected
 * job. The add, remove and drop handlers change the queue, whose callbacks update the rows and
 * recompute the totals. lvISOExtractSelectItem sets the detail labels and the enabled states; no
 * row signals are connected here, so code that changes the row count must see that it runs.
 * WireModel has to follow the constructor before buttons, drops or queue changes reach the tab.
 */
#include "app/tabs/ExtractionTab.h"

#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fISOSelect.h"
#include "app/progress/fISOProgress.h"
#include "app/seams/CommandGuard.h"
#include "app/tabs/JobListPopup.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ListView.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/NumberText.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

using namespace tabs;

TExtractionTab::TExtractionTab(TxISOHolder& jobs, const AppPaths& paths, TJobListPopup& listPopup,
                               QAction* saveJob, QWidget* parent)
    : QWidget(parent), FExtractJobs(jobs), FPaths(paths), FSaveJob(saveJob) {
  setObjectName(QStringLiteral("tabExtraction"));
  TJobFrame t = JobFrame(this);
  // The first column holds only the check box and has no text. The sub-items start after it: ISO
  // is 0, Extract to is 1, Size is 2 and Status is 3, the indices used by the handlers below.
  lvISOExtract =
      JobList(this, "lvISOExtract",
              {{"Auto Patch", 75}, {"ISO", 160}, {"Extract to", 150}, {"Size", 70, kRight}, {"Status", 70}});
  lvISOExtract->SetCheckBoxes(true);
  t.Left->addWidget(lvISOExtract, 1);

  lExXBETitle = Label(this, "lExXBETitle", QStringLiteral("XBE-Title:"));
  lExTotalFiles = Label(this, "lExTotalFiles", QStringLiteral("Files:"));
  lExFolders = Label(this, "lExFolders", QStringLiteral("Folders:"));
  lExTotalISOs = Label(this, "lExTotalISOs", QStringLiteral("Total ISO's"));
  lExTotalSize = Label(this, "lExTotalSize", QStringLiteral("Total size"));
  lExXBETitleShow = ShowLabel(this, "lExXBETitleShow");
  lExTotalFilesShow = ShowLabel(this, "lExTotalFilesShow");
  lExFoldersShow = ShowLabel(this, "lExFoldersShow");
  lExTotalISOsShow = ShowLabel(this, "lExTotalISOsShow");
  lExTotalSizeShow = ShowLabel(this, "lExTotalSizeShow");
  t.Left->addWidget(Summary(
      this, "gbExSummary",
      {{lExXBETitle, lExXBETitleShow}, {lExTotalFiles, lExTotalFilesShow}, {lExFolders, lExFoldersShow}},
      {{lExTotalISOs, lExTotalISOsShow}, {lExTotalSize, lExTotalSizeShow}}));

  btnExAddISO = Button(this, "btnExAddISO", QStringLiteral("Add"));
  btnExEditISO = Button(this, "btnExEditISO", QStringLiteral("Edit"));
  btnExRemove = Button(this, "btnExRemove", QStringLiteral("Remove"));
  btnExStart = Button(this, "btnExStart", QStringLiteral("Start"));
  for (auto* b : {btnExAddISO, btnExEditISO, btnExRemove}) t.Buttons->addWidget(b);
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnExStart);

  ddExtract = new TExDragDrop(lvISOExtract, QStringLiteral("ddExtract"));
  using P = TJobListPopup;
  listPopup.Serve(lvISOExtract,
                  {P::Mirror(listPopup.mnuAdd, btnExAddISO),
                   P::Mirror(listPopup.mnuEdit, btnExEditISO, P::EnabledOf(btnExRemove)),
                   P::Mirror(listPopup.mnuRemove, btnExRemove, P::EnabledOf(btnExRemove)),
                   P::Mirror(listPopup.mnuStart, btnExStart, P::EnabledOf(btnExStart)),
                   {listPopup.mnuRemoveAll, nullptr, [this] { ClearJobList(); }, P::EnabledOf(btnExStart)}});
}

// Call this once, as repeated connections would run the button handlers several times for one
// click.
void TExtractionTab::WireModel() {
  FExtractJobs.OnJobAdded = [this](TxISO* job) { ExtractJobAdded(job); };
  FExtractJobs.OnJobRemoved = [this](const std::string& image) { ExtractJobRemoved(image); };
  // Sets the starting state, since no selection signal comes from a list that is still empty:
  // Start, Edit, Remove and Save Job are disabled and the detail labels cleared.
  lvISOExtractSelectItem();
  connect(lvISOExtract, &QTreeWidget::itemSelectionChanged, this, [this] { lvISOExtractSelectItem(); });
  connect(btnExAddISO, &QPushButton::clicked, this, Guard([this] { btnExAddISOClick(); }));
  connect(btnExEditISO, &QPushButton::clicked, this, Guard([this] { btnExEditISOClick(); }));
  connect(btnExRemove, &QPushButton::clicked, this, Guard([this] { btnExRemoveClick(); }));
  connect(btnExStart, &QPushButton::clicked, this, Guard([this] { btnExStartClick(); }));
  connect(ddExtract, &TExDragDrop::Dropped, this,
          [this](int count) { Guarded([&] { ddExtractDropped(count); }); });
}

void TExtractionTab::UpdateExtractTotals() {
  lExTotalISOsShow->setText(QString::number(FExtractJobs.Count()));
  // TotalKB is in kilobytes, so 716800 / 1024 shows as 700 MB; the row sizes come from bytes and
  // are divided by 1048576.
  lExTotalSizeShow->setText(QString::fromStdString(FormatMB(FExtractJobs.TotalKB() / 1024)));
}

void TExtractionTab::ExtractJobAdded(TxISO* job) {
  QTreeWidgetItem* row = lvISOExtract->AddRow(
      QString(),
      {QString::fromStdString(job->ImageFile), QString::fromStdString(job->TargetFolder),
       QString::fromStdString(FormatMB(double(job->TotalSize) / 1048576)), QStringLiteral("Waiting")});
  // SetJob has to come before SelectRow. Selecting runs lvISOExtractSelectItem, which reads title,
  // folder and file counts from the row's job; without one the labels would keep the previous
  // job's values.
  lvISOExtract->SetJob(row, job);
  lvISOExtract->SelectRow(row, true);
  lvISOExtract->SetChecked(row, job->AutoPatch);
  // Jobs from btnExAddISOClick arrive with a callback already set, and it is left in place. Others
  // get one here with the same effect.
  if (!job->OnStatus)
    job->OnStatus = [this, job](const std::string&, const std::string& status) {
      ExtractJobStatus(job, status);
    };
  UpdateExtractTotals();
}

// Compares job pointers instead of using the image name, so the queue must let go of the job
// before calling this. Totals are recomputed here because this tab connects no size callback.
void TExtractionTab::ExtractJobRemoved(const std::string&) {
  lvISOExtract->DeleteRowsOfDroppedJobs([this](const void* job) { return Holds(FExtractJobs, job); });
  UpdateExtractTotals();
}

void TExtractionTab::ExtractJobStatus(const TxISO* job, const std::string& status) {
  if (QTreeWidgetItem* row = lvISOExtract->FindJob(job))
    TListView::SetSubItem(row, 3, QString::fromStdString(status));
}

void TExtractionTab::lvISOExtractSelectItem() {
  QTreeWidgetItem* selected = lvISOExtract->Selected();
  // A row with a job fills the labels and no selection clears them. A selected row without a job,
  // as while it is being added, leaves them unchanged.
  if (const TxISO* job = TListView::JobOf<TxISO>(selected)) {
    lExXBETitleShow->setText(QString::fromStdString(job->Title));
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
  FSaveJob->setEnabled(btnExStart->isEnabled());
}

void TExtractionTab::btnExAddISOClick() {
  std::unique_ptr<TxISO> job;
  // An accepted dialog that delivers no job is treated like a cancelled one.
  if (SelectExtractJob(FPaths, job, window()) != mrOk || !job) return;
  // Taken before the move below, which empties the unique_ptr. The queue owns the job from then
  // on, and this plain pointer serves only to find its row.
  TxISO* added = job.get();
  job->OnStatus = [this, added](const std::string&, const std::string& status) {
    ExtractJobStatus(added, status);
  };
  FExtractJobs.AddJob(std::move(job));
}

void TExtractionTab::btnExEditISOClick() {
  QTreeWidgetItem* row = lvISOExtract->Selected();
  TxISO* job = TListView::JobOf<TxISO>(row);
  if (!job) return;
  // The dialog changes the job itself, so the row's text is the remaining copy of the old target
  // and must be read before the dialog opens.
  const std::string oldTarget = TListView::SubItem(row, 1).toStdString();
  if (EditExtractJob(FPaths, *job, window()) != mrOk) return;
  try {
    FExtractJobs.CheckEditedTarget(*job);
  } catch (...) {
    // The row and the job keep agreeing.
    job->SetTarget(oldTarget);
    // Passes the error on to the guard around the click handler once the old target is back. The
    // row needs no repair, because it is written only after the check succeeds.
    throw;
  }
  TListView::SetSubItem(row, 1, QString::fromStdString(job->TargetFolder));
}

void TExtractionTab::btnExRemoveClick() {
  if (QTreeWidgetItem* row = lvISOExtract->Selected()) {
    // Copied because a successful removal deletes the row. The queue looks the job up by this
    // text, so sub-item 0 must stay equal to the job's ImageFile.
    const std::string image = TListView::SubItem(row, 0).toStdString();
    if (Confirmed(Quoted(image) + " \r" + Lang.Text("Remove?"))) FExtractJobs.RemoveByImage(image);
  }
  // Runs even if the question was declined, which is harmless. After a removal it disables Start
  // and Save Job if the list has become empty.
  lvISOExtractSelectItem();
}

void TExtractionTab::btnExStartClick() {
  RunExtractJobs(FExtractJobs, window());
}

// Each path is judged alone: other files and folders are skipped silently, an unreadable image
// brings a warning, and the loop goes on. The extension is compared in lower case, so "DEMO.ISO"
// is accepted too.
void TExtractionTab::ddExtractDropped(int count) {
  const QStringList paths = ddExtract->Items.mid(0, count);
  for (const QString& dropped : paths) {
    const std::string path = dropped.toStdString();
    // A folder named like an image is no image.
    if (LowerAscii(std::filesystem::path(path).extension().string()) != ".iso" || IsFolderPath(path))
      continue;
    // This object lives for one pass, only to check the image and supply the folder name; the
    // queue is given the path, not the object. If TitleFolderName returns "Demo" for
    // "/games/a.iso", the target is "/games/Demo".
    TxISO image;
    image.Open(path);
    if (!image.Valid) {
      WarnNoImage(path);
      continue;
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    FExtractJobs.AddImage(path, WithSlash(folder) + TitleFolderName(image));
  }
}

void TExtractionTab::ClearJobList() {
  if (!RemoveAllConfirmed(Lang.Text("ISO Extraction"))) return;
  while (FExtractJobs.Count() > 0) FExtractJobs.Delete(0);
  // Brings the buttons and labels in line with the emptied list, whether or not the deletions
  // changed the selection.
  lvISOExtractSelectItem();
}
