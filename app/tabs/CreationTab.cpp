/*
 * Keeps a list of image-creation jobs in step with the queue it is given. Buttons, popup entries
 * and dropped folders call the queue, and the queue's callbacks then add rows, delete rows and
 * refresh the totals; an edit is the exception and writes its row directly. Each row carries its
 * job's pointer, by which status texts and removals find it. The constructor only builds widgets
 * and popup entries, so WireModel must run before button clicks, drops or queue changes reach the
 * tab.
 */
#include "app/tabs/CreationTab.h"

#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fFolderSelect.h"
#include "app/progress/fISOProgress.h"
#include "app/seams/CommandGuard.h"
#include "app/tabs/JobListPopup.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "core/uISOCreate.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/FilePaths.h"
#include "platform/NumberText.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

using namespace tabs;

// The queue, paths and pictures are kept as references and must outlive the tab. The popup's
// Remove All entry captures the tab, so it must not be triggered after the tab is gone.
TCreationTab::TCreationTab(TcISOHolder& jobs, const AppPaths& paths, const TImageList& pictures,
                           TJobListPopup& listPopup, QAction* saveJob, QWidget* parent)
    : QWidget(parent), FCreateJobs(jobs), FPaths(paths), FPictures(pictures), FSaveJob(saveJob) {
  setObjectName(QStringLiteral("tabCreation"));
  TJobFrame t = JobFrame(this);
  // The first column is the row's own text and the others are sub-items counted from 0, so Target
  // Folder is sub-item 0, Filename 1, Size 2 and Status 3. Reordering columns means changing those
  // indices in the handlers below.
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
  using P = TJobListPopup;
  // Edit takes its enabled state from the Remove button, which lvCreateISOChange keeps equal to
  // Edit's own. Remove All has no button, so it brings its own action and follows Start, since
  // both need a non-empty list.
  listPopup.Serve(lvCreateISO,
                  {P::Mirror(listPopup.mnuAddFolder, btnCrAddFolder),
                   P::Mirror(listPopup.mnuAddFolderFTP, btnCrAddFTPFolder),
                   P::Mirror(listPopup.mnuEdit, btnCrEdit, P::EnabledOf(btnCrRemove)),
                   P::Mirror(listPopup.mnuRemove, btnCrRemove, P::EnabledOf(btnCrRemove)),
                   P::Mirror(listPopup.mnuStart, btnCrStart, P::EnabledOf(btnCrStart)),
                   {listPopup.mnuRemoveAll, nullptr, [this] { ClearJobList(); }, P::EnabledOf(btnCrStart)}});
}

// Call this once. A second call would connect each button again, and one click would then run its
// handler twice.
void TCreationTab::WireModel() {
  FCreateJobs.OnJobAdded = [this](TcISO* job) { CreateJobAdded(job); };
  FCreateJobs.OnSizeChanged = [this](long double) { CreateTotalsChanged(); };
  FCreateJobs.OnJobRemoved = [this](const std::string& source) { CreateJobRemoved(source); };
  auto changed = [this] { lvCreateISOChange(); };
  // Edit and Remove depend on the selection but Start depends on the row count, so selection
  // changes alone are not enough. Both row signals arrive after the model has changed, so the
  // handler reads the new count.
  connect(lvCreateISO, &QTreeWidget::itemSelectionChanged, this, changed);
  connect(lvCreateISO->model(), &QAbstractItemModel::rowsInserted, this, changed);
  connect(lvCreateISO->model(), &QAbstractItemModel::rowsRemoved, this, changed);
  connect(btnCrAddFolder, &QPushButton::clicked, this, Guard([this] { btnCrAddFolderClick(); }));
  connect(btnCrAddFTPFolder, &QPushButton::clicked, this, Guard([this] { btnCrAddFTPFolderClick(); }));
  connect(btnCrEdit, &QPushButton::clicked, this, Guard([this] { btnCrEditClick(); }));
  connect(btnCrRemove, &QPushButton::clicked, this, Guard([this] { btnCrRemoveClick(); }));
  connect(btnCrStart, &QPushButton::clicked, this, Guard([this] { btnCrStartClick(); }));
  connect(ddCreate, &TExDragDrop::Dropped, this,
          [this](int count) { Guarded([&] { ddCreateDropped(count); }); });
}

// Inserting the row already triggers lvCreateISOChange, before SetJob has tied the job to it. That
// handler must therefore keep to the count and the selection and not read the row's job. TotalSize
// is in bytes: 734003200 / 1048576 shows as 700 MB.
void TCreationTab::CreateJobAdded(TcISO* job) {
  QTreeWidgetItem* row =
      lvCreateISO->AddRow(QString::fromStdString(job->Source),
                          {QString::fromStdString(job->TargetFolder), QString::fromStdString(job->ImageName),
                           QString::fromStdString(FormatMB(double(job->TotalSize) / 1048576)),
                           QString::fromStdString(job->Status)});
  lvCreateISO->SetJob(row, job);
  lvCreateISO->SelectRow(row, false);
  lCrTotaltoCreateShow->setText(QString::number(FCreateJobs.Count()));
  // The callback is stored in the job it captures, but it also captures the tab, which must still
  // exist whenever a job reports its status.
  job->OnStatus = [this, job](const std::string&, const std::string& status) {
    CreateJobStatus(job, status);
  };
  lvCreateISO->SetRowPicture(row,
                             FPictures.Icon(job->FromFtp ? TPicture2::ConsoleSource : TPicture2::Folder));
}

// Ignores the source name and deletes the rows whose job pointer the queue no longer holds, so the
// queue must have dropped the job before it calls this. The job may be destroyed by then, so use
// the pointer only as an address to compare.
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
  // TotalKB is in kilobytes, unlike a job's TotalSize in bytes, so one division is enough: 716800
  // / 1024 gives 700.
  lCrTotalSizeShow->setText(QString::fromStdString(FormatMB(double(FCreateJobs.TotalKB / 1024))));
  lCrTotaltoCreateShow->setText(QString::number(FCreateJobs.Count()));
}

void TCreationTab::lvCreateISOChange() {
  btnCrEdit->setEnabled(lvCreateISO->Count() > 0 && lvCreateISO->Selected() != nullptr);
  btnCrRemove->setEnabled(btnCrEdit->isEnabled());
  btnCrStart->setEnabled(lvCreateISO->Count() > 0);
  FSaveJob->setEnabled(btnCrStart->isEnabled());
}

void TCreationTab::btnCrAddFolderClick() {
  std::string source, target, fileName;
  if (SelectCreateJob(FPaths, false, source, target, fileName, window()) == mrOk)
    FCreateJobs.AddJob(source, target, fileName, false);
}

void TCreationTab::btnCrAddFTPFolderClick() {
  std::string source, target, fileName;
  if (SelectFTPCreateJob(FPaths, false, source, target, fileName, window()) == mrOk)
    FCreateJobs.AddJob(source, target, fileName, true);
}

// The dialog starts from the row's texts and returns its changes in the same strings. A changed
// source has no effect, because EditJob receives only target and file name. The row is rewritten
// from the job after EditJob returns, so it shows what the job really holds, and an exception
// leaves the old texts standing.
void TCreationTab::btnCrEditClick() {
  QTreeWidgetItem* row = lvCreateISO->Selected();
  TcISO* job = TListView::JobOf<TcISO>(row);
  if (!job) return;
  std::string source = row->text(0).toStdString();
  std::string target = TListView::SubItem(row, 0).toStdString();
  std::string fileName = TListView::SubItem(row, 1).toStdString();
  const int result = job->FromFtp ? SelectFTPCreateJob(FPaths, true, source, target, fileName, window())
                                  : SelectCreateJob(FPaths, true, source, target, fileName, window());
  if (result != mrOk) return;
  FCreateJobs.EditJob(job, target, fileName);
  TListView::SetSubItem(row, 0, QString::fromStdString(job->TargetFolder));
  TListView::SetSubItem(row, 1, QString::fromStdString(job->ImageName));
}

void TCreationTab::btnCrRemoveClick() {
  QTreeWidgetItem* row = lvCreateISO->Selected();
  if (!row) return;
  // Copied because the removal callback deletes the row; do not use row after RemoveBySource. The
  // queue finds the job by this text, so the first column must stay equal to the job's Source.
  const std::string source = row->text(0).toStdString();
  if (Confirmed(source + "\r" + Lang.Text("Remove?"))) FCreateJobs.RemoveBySource(source);
}

void TCreationTab::btnCrStartClick() {
  RunCreateJobs(FCreateJobs, window());
}

void TCreationTab::ddCreateDropped(int count) {
  // mid copies the paths and stops at the end of the list if count is larger. An exception from
  // AddJob ends the loop, and the folders after it are not queued.
  const QStringList paths = ddCreate->Items.mid(0, count);
  for (const QString& dropped : paths) {
    // The slash must go before parent_path is taken. For "/games/Demo/" the parent of
    // "/games/Demo" is "/games", so the image lands beside the folder; with the slash left on, the
    // parent would be "/games/Demo" and the image would go into its own source.
    const std::string folder = WithoutSlash(dropped.toStdString());
    if (!IsFolderPath(folder)) continue;
    // A dotted title loses its last part, as any name given an image extension does; a title
    // that leaves no name names the image after its folder.
    std::string imageName = WithIsoExtension(SafeFileName(ReadXbeTitle(DefaultXbeOf(folder))));
    if (imageName == ".iso") imageName = SafeFileName(LastComponent(folder)) + ".iso";
    const std::string parent = WithSlash(std::filesystem::path(folder).parent_path().string());
    FCreateJobs.AddJob(folder, parent, imageName, false);
  }
}

void TCreationTab::ClearJobList() {
  if (!RemoveAllConfirmed(Lang.Text("ISO Creation"))) return;
  while (FCreateJobs.Count() > 0) FCreateJobs.Delete(0);
  lvCreateISOChange();
}
