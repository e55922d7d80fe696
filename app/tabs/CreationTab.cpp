#include "app/tabs/CreationTab.h"

#include "platform/NumberText.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uISOCreate.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabs;

TCreationTab::TCreationTab(TcISOHolder& jobs, const TImageList& pictures, TPopupMenu& listPopup,
                           QAction* saveJob, QWidget* parent)
    : QWidget(parent), FCreateJobs(jobs), FPictures(pictures), FSaveJob(saveJob) {
  setObjectName(QStringLiteral("tabCreation"));
  TJobFrame t = JobFrame(this);
  lvCreateISO = JobList(this, "lvCreateISO",
                        {{"Source Folder", 150},
                         {"Target Folder", 130},
                         {"Filename", 100},
                         {"Size", 70, kRight},
                         {"Status", 70}});
  t.Left->addWidget(lvCreateISO, 1);

  lCrTotaltoCreate = Label(this, "lCrTotaltoCreate", QStringLiteral("Total ISO's:"));
  lCrTotalSize = Label(this, "lCrTotalSize", QStringLiteral("Total size:"));
  lCrTotaltoCreateShow = ShowLabel(this, "lCrTotaltoCreateShow");
  lCrTotalSizeShow = ShowLabel(this, "lCrTotalSizeShow");
  t.Left->addWidget(Summary(
      this, "gbCrSummary", {{lCrTotaltoCreate, lCrTotaltoCreateShow}, {lCrTotalSize, lCrTotalSizeShow}}, {}));

  btnCrAddFolder = Button(this, "btnCrAddFolder", QStringLiteral("Add Folder"));
  btnCrAddFTPFolder = Button(this, "btnCrAddFTPFolder", QStringLiteral("Add Folder FTP"));
  btnCrEdit = Button(this, "btnCrEdit", QStringLiteral("Edit"));
  btnCrRemove = Button(this, "btnCrRemove", QStringLiteral("Remove"));
  btnCrStart = Button(this, "btnCrStart", QStringLiteral("Start"));
  for (auto* b : {btnCrAddFolder, btnCrAddFTPFolder, btnCrEdit, btnCrRemove}) t.Buttons->addWidget(b);
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnCrStart);

  ddCreate = new TExDragDrop(lvCreateISO, QStringLiteral("ddCreate"));
  listPopup.Attach(lvCreateISO);
}

void TCreationTab::WireModel() {
  FCreateJobs.OnJobAdded = [this](TcISO* job) { CreateJobAdded(job); };
  FCreateJobs.OnSizeChanged = [this](long double) { CreateTotalsChanged(); };
  FCreateJobs.OnJobRemoved = [this](const std::string& source) { CreateJobRemoved(source); };
  auto changed = [this] { lvCreateISOChange(); };
  connect(lvCreateISO, &QTreeWidget::itemSelectionChanged, this, changed);
  connect(lvCreateISO->model(), &QAbstractItemModel::rowsInserted, this, changed);
  connect(lvCreateISO->model(), &QAbstractItemModel::rowsRemoved, this, changed);
}

void TCreationTab::CreateJobAdded(TcISO* job) {
  QTreeWidgetItem* row =
      lvCreateISO->AddRow(QString::fromStdString(job->Source),
                          {QString::fromStdString(job->TargetFolder), QString::fromStdString(job->ImageName),
                           QString::fromStdString(FormatMB(double(job->TotalSize) / 1048576)),
                           QString::fromStdString(job->Status)});
  lvCreateISO->SetJob(row, job);
  lvCreateISO->SelectRow(row, false);
  lCrTotaltoCreateShow->setText(QString::number(FCreateJobs.Count()));
  job->OnStatus = [this, job](const std::string&, const std::string& status) {
    CreateJobStatus(job, status);
  };
  lvCreateISO->SetRowPicture(row,
                             FPictures.Icon(job->FromFtp ? TPicture2::ConsoleSource : TPicture2::Folder));
}

void TCreationTab::CreateJobRemoved(const std::string&) {
  lvCreateISO->DeleteRowsOfDroppedJobs([this](const void* job) { return Holds(FCreateJobs, job); });
}

void TCreationTab::CreateTotalsChanged() {
  UpdateCreateTotals();
}

void TCreationTab::CreateJobStatus(const TcISO* job, const std::string& status) {
  if (QTreeWidgetItem* row = lvCreateISO->FindJob(job))
    TListView::SetSubItem(row, 3, QString::fromStdString(status));
}

void TCreationTab::UpdateCreateTotals() {
  lCrTotalSizeShow->setText(QString::fromStdString(FormatMB(double(FCreateJobs.TotalKB / 1024))));
  lCrTotaltoCreateShow->setText(QString::number(FCreateJobs.Count()));
}

void TCreationTab::lvCreateISOChange() {
  btnCrEdit->setEnabled(lvCreateISO->Count() > 0 && lvCreateISO->Selected() != nullptr);
  btnCrRemove->setEnabled(btnCrEdit->isEnabled());
  btnCrStart->setEnabled(lvCreateISO->Count() > 0);
  FSaveJob->setEnabled(btnCrStart->isEnabled());
}
