#include "app/tabs/ExtractionTab.h"

#include "platform/NumberText.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uISOExtract.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabs;

TExtractionTab::TExtractionTab(TxISOHolder& jobs, TPopupMenu& listPopup, QAction* saveJob, QWidget* parent)
    : QWidget(parent), FExtractJobs(jobs), FSaveJob(saveJob) {
  setObjectName(QStringLiteral("tabExtraction"));
  TJobFrame t = JobFrame(this);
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
  listPopup.Attach(lvISOExtract);
}

void TExtractionTab::WireModel() {
  FExtractJobs.OnJobAdded = [this](TxISO* job) { ExtractJobAdded(job); };
  FExtractJobs.OnJobRemoved = [this](const std::string& image) { ExtractJobRemoved(image); };
  lvISOExtractSelectItem();
  connect(lvISOExtract, &QTreeWidget::itemSelectionChanged, this, [this] { lvISOExtractSelectItem(); });
}

void TExtractionTab::UpdateExtractTotals() {
  lExTotalISOsShow->setText(QString::number(FExtractJobs.Count()));
  lExTotalSizeShow->setText(QString::fromStdString(FormatMB(FExtractJobs.TotalKB() / 1024)));
}

void TExtractionTab::ExtractJobAdded(TxISO* job) {
  QTreeWidgetItem* row = lvISOExtract->AddRow(
      QString(),
      {QString::fromStdString(job->ImageFile), QString::fromStdString(job->TargetFolder),
       QString::fromStdString(FormatMB(double(job->TotalSize) / 1048576)), QStringLiteral("Waiting")});
  lvISOExtract->SetJob(row, job);
  lvISOExtract->SelectRow(row, true);
  lvISOExtract->SetChecked(row, job->AutoPatch);
  if (!job->OnStatus)
    job->OnStatus = [this, job](const std::string&, const std::string& status) {
      ExtractJobStatus(job, status);
    };
  UpdateExtractTotals();
}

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
