/*
 * Shows the FTP transfer queue as a list with totals, and turns button clicks, popup commands and
 * drops into changes of that queue. Commands change the queue, not the rows: WireModel hooks the
 * queue's add and remove procedures, and these make and delete the rows, refresh the totals and
 * set the enabled states. Each row carries its job's pointer, which is how a status text finds its
 * row and how rows of vanished jobs are recognised. The constructor only builds the controls, so
 * WireModel has to run before the first job is queued, or that job gets no row.
 */
#include "app/tabs/FtpQueueTab.h"

#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fFTPFolderSelect.h"
#include "app/progress/fFTPProgress.h"
#include "app/seams/CommandGuard.h"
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
#include "platform/TextCodec.h"
#include "transfer/UploadPaths.h"
#include "transfer/uFTP.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

using namespace tabs;

// The tab keeps references to the queue and the Save Job action without owning them, so both must
// outlive it. No signal of the buttons is connected here; that waits for WireModel.
TFtpQueueTab::TFtpQueueTab(TFTPFileListHolder& jobs, TJobListPopup& listPopup, QAction* saveJob,
                           QWidget* parent)
    : QWidget(parent), FFTPJobs(jobs), FSaveJob(saveJob) {
  setObjectName(QStringLiteral("tabFTP"));
  TJobFrame t = JobFrame(this);
  lvFTP = JobList(this, "lvFTP",
                  {{"Folder", 180}, {"Xbox Directory", 160}, {"Size", 70, kRight}, {"Status", 80}});
  t.Left->addWidget(lvFTP, 1);

  lFTPXbeTitle = Label(this, "lFTPXbeTitle", QString());
  lFTPFiles = Label(this, "lFTPFiles", QStringLiteral("Files:"));
  lFTPFolders = Label(this, "lFTPFolders", QStringLiteral("Folders:"));
  lFTPTotalFTPs = Label(this, "lFTPTotalFTPs", QStringLiteral("FTP"));
  lFTPTotalSize = Label(this, "lFTPTotalSize", QStringLiteral("Total size"));
  lFTPXbeTitleShow = ShowLabel(this, "lFTPXbeTitleShow");
  lFTPFilesShow = ShowLabel(this, "lFTPFilesShow");
  lFTPFoldersShow = ShowLabel(this, "lFTPFoldersShow");
  lFTPTotalFTPsShow = ShowLabel(this, "lFTPTotalFTPsShow");
  lFTPTotalSizeShow = ShowLabel(this, "lFTPTotalSizeShow");
  t.Left->addWidget(
      Summary(this, "gbFTPSummary",
              {{lFTPXbeTitle, lFTPXbeTitleShow}, {lFTPFiles, lFTPFilesShow}, {lFTPFolders, lFTPFoldersShow}},
              {{lFTPTotalFTPs, lFTPTotalFTPsShow}, {lFTPTotalSize, lFTPTotalSizeShow}}));

  btnFTPAddFolder = Button(this, "btnFTPAddFolder", QStringLiteral("Add Folder"));
  btnFTPAddISO = Button(this, "btnFTPAddISO", QStringLiteral("Add ISO"));
  btnFTPEdit = Button(this, "btnFTPEdit", QStringLiteral("Edit"));
  btnFTPRemove = Button(this, "btnFTPRemove", QStringLiteral("Remove"));
  btnFTPTransfer = Button(this, "btnFTPTransfer", QStringLiteral("Start"));
  for (auto* b : {btnFTPAddFolder, btnFTPAddISO, btnFTPEdit, btnFTPRemove}) t.Buttons->addWidget(b);
  // The stretch takes the spare room and so sets Start apart from the four editing buttons.
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnFTPTransfer);

  ddFTP = new TExDragDrop(lvFTP, QStringLiteral("ddFTP"));
  using P = TJobListPopup;
  // Each popup item takes its enabled state from a button, so lvFTPSelectItem has only the buttons
  // to maintain. Remove All has no button of its own and borrows Start's state, because both need
  // just a list that isn't empty.
  listPopup.Serve(
      lvFTP, {P::Mirror(listPopup.mnuAddFolder, btnFTPAddFolder, P::EnabledOf(btnFTPAddFolder)),
              P::Mirror(listPopup.mnuAddISO, btnFTPAddISO, P::EnabledOf(btnFTPAddISO)),
              P::Mirror(listPopup.mnuEdit, btnFTPEdit, P::EnabledOf(btnFTPEdit)),
              P::Mirror(listPopup.mnuRemove, btnFTPRemove, P::EnabledOf(btnFTPRemove)),
              P::Mirror(listPopup.mnuStart, btnFTPTransfer, P::EnabledOf(btnFTPTransfer)),
              {listPopup.mnuRemoveAll, nullptr, [this] { ClearJobList(); }, P::EnabledOf(btnFTPTransfer)}});
}

// Call this once: a second call would merely overwrite the two queue procedures, but would connect
// every button again, and one click would then run its handler twice.
void TFtpQueueTab::WireModel() {
  FFTPJobs.OnJobAdded = [this](TFTPFileList* job) { FTPJobAdded(job); };
  FFTPJobs.OnJobRemoved = [this](const std::string& path) { FTPJobRemoved(path); };
  connect(lvFTP, &QTreeWidget::itemSelectionChanged, this, [this] { lvFTPSelectItem(); });
  connect(btnFTPAddFolder, &QPushButton::clicked, this, Guard([this] { btnFTPAddFolderClick(); }));
  connect(btnFTPAddISO, &QPushButton::clicked, this, Guard([this] { btnFTPAddISOClick(); }));
  connect(btnFTPEdit, &QPushButton::clicked, this, Guard([this] { btnFTPEditClick(); }));
  connect(btnFTPRemove, &QPushButton::clicked, this, Guard([this] { btnFTPRemoveClick(); }));
  connect(btnFTPTransfer, &QPushButton::clicked, this, Guard([this] { btnFTPTransferClick(); }));
  connect(ddFTP, &TExDragDrop::Dropped, this, [this](int count) { Guarded([&] { ddFTPDropped(count); }); });
}

void TFtpQueueTab::UpdateFTPTotals() {
  // The queue counts in KB, so one division by 1024 gives megabytes: 2048 KB is shown as 2 MB. A
  // row starts from bytes instead and divides by 1048576.
  lFTPTotalSizeShow->setText(QString::fromStdString(FormatMB(FFTPJobs.TotalKB / 1024)));
  lFTPTotalFTPsShow->setText(QString::number(FFTPJobs.Count()));
}

void TFtpQueueTab::FTPJobAdded(TFTPFileList* job) {
  // The path fills column 0 and the three texts after it are sub-items 0 to 2: Xbox directory,
  // size and status. Edit and FTPJobStatus address them by these numbers, so a new column has to
  // be matched there. Status stays blank until the job reports.
  QTreeWidgetItem* row =
      lvFTP->AddRow(QString::fromStdString(job->Path),
                    {QString::fromStdString(job->BoxDir),
                     QString::fromStdString(FormatMB(double(job->TotalSize) / 1048576)), QString()});
  lvFTP->SetJob(row, job);
  // The procedure is stored in the job and captures both the job and this tab, so the tab has to
  // exist for as long as jobs report.
  job->OnStatus = [this, job](const std::string&, const std::string&, const std::string& status) {
    FTPJobStatus(job, status);
  };
  UpdateFTPTotals();
  // Runs after the row is in, because Start and Save Job are enabled by the row count; the first
  // job added is what turns them on.
  lvFTPSelectItem();
}

void TFtpQueueTab::FTPJobRemoved(const std::string&) {
  // The path is ignored. Rows go when their job pointer is no longer held by the queue, so the job
  // must have left the queue before this is called.
  lvFTP->DeleteRowsOfDroppedJobs([this](const void* job) { return Holds(FFTPJobs, job); });
  UpdateFTPTotals();
  lvFTPSelectItem();
}

void TFtpQueueTab::FTPJobStatus(const TFTPFileList* job, const std::string& status) {
  if (QTreeWidgetItem* row = lvFTP->FindJob(job))
    TListView::SetSubItem(row, 2, QString::fromStdString(status));
}

// The one place that sets the enabled states, so whatever changes the rows or the selection has to
// end here. Edit and Remove need a selected row; Start and Save Job need any row at all.
void TFtpQueueTab::lvFTPSelectItem() {
  QTreeWidgetItem* selected = lvFTP->Selected();
  if (selected) {
    lFTPXbeTitle->clear();
    if (const TFTPFileList* job = TListView::JobOf<TFTPFileList>(selected)) {
      lFTPFilesShow->setText(QString::number(job->FileCount));
      lFTPFoldersShow->setText(QString::number(job->FolderCount));
    }
  } else {
    lFTPFilesShow->clear();
    lFTPFoldersShow->clear();
  }
  btnFTPEdit->setEnabled(lvFTP->Selected() != nullptr);
  btnFTPRemove->setEnabled(btnFTPEdit->isEnabled());
  btnFTPTransfer->setEnabled(lvFTP->Count() > 0);
  FSaveJob->setEnabled(btnFTPTransfer->isEnabled());
}

void TFtpQueueTab::btnFTPAddFolderClick() {
  std::string folder, boxDir;
  // A cancelled dialog adds nothing. After an accepted one the row comes from FTPJobAdded, not
  // from here.
  if (SelectFTPFolderJob(folder, boxDir, window()) == mrOk) FFTPJobs.AddFolderJob(folder, boxDir);
  lvFTPSelectItem();
}

void TFtpQueueTab::btnFTPAddISOClick() {
  std::string image, boxDir;
  if (SelectFTPImageJob(image, boxDir, window()) == mrOk) FFTPJobs.AddImageJob(image, boxDir);
}

void TFtpQueueTab::btnFTPEditClick() {
  QTreeWidgetItem* row = lvFTP->Selected();
  TFTPFileList* job = TListView::JobOf<TFTPFileList>(row);
  // Without a job behind the row there is nothing to retarget, so the dialog isn't opened.
  if (!job) return;
  std::string boxDir = TListView::SubItem(row, 0).toStdString();
  if (EditFTPJobTarget(row->text(0).toStdString(), boxDir, window()) != mrOk) return;
  job->SetBoxDir(boxDir);
  // Takes the text back from the job rather than from the dialog, so the row shows the directory
  // the job really holds.
  TListView::SetSubItem(row, 0, QString::fromStdString(job->BoxDir));
}

void TFtpQueueTab::btnFTPTransferClick() {
  // Results other than abort and OK end without a message here.
  const int result = ShowFTPProgress(FFTPJobs, window());
  if (result == mrAbort)
    ShowMessageBox("FTP " + Lang.Text("Aborted"), TMsgKind::Warning, mbOK);
  else if (result == mrOk)
    ShowMessageBox("FTP " + Lang.Text("Finished"), TMsgKind::Information, mbOK);
}

void TFtpQueueTab::btnFTPRemoveClick() {
  if (QTreeWidgetItem* row = lvFTP->Selected()) {
    // Copied before the removal, because FTPJobRemoved deletes the row this text comes from.
    const std::string path = row->text(0).toStdString();
    if (Confirmed(Quoted(path) + "\r" + Lang.Text("Remove?"))) FFTPJobs.RemoveByPath(path);
  }
  lvFTPSelectItem();
}

void TFtpQueueTab::ddFTPDropped(int count) {
  // A separate list, cut to the drop's count; mid stops at the end, so a count of 5 with 3 items
  // gives 3.
  const QStringList paths = ddFTP->Items.mid(0, count);
  for (const QString& dropped : paths) {
    const std::string path = dropped.toStdString();
    // A folder named like an image is sent as the folder it is.
    if (IsFolderPath(path)) {
      FFTPJobs.AddFolderJob(path, Config.FTP.DefaultXboxDir);
    } else if (LowerAscii(std::filesystem::path(path).extension().string()) == ".iso") {
      // The job stays in the unique_ptr until Add takes it, so an image that turns out invalid is
      // freed by the continue and never reaches the queue. The loop then goes on with the next
      // path.
      auto job = std::make_unique<TFTPFileList>();
      job->SetKind(1);
      job->SetPath(path);
      if (!job->Valid) {
        WarnNoImage(path);
        continue;
      }
      // The parts are joined without a separator, so the default directory must end in a slash
      // itself: "/F/Games/" and the name "Demo" give "/F/Games/Demo/".
      job->SetBoxDir(Config.FTP.DefaultXboxDir + upload::ImageConsoleName(job->Title, job->Path) + "/");
      FFTPJobs.Add(std::move(job));
    }
  }
}

void TFtpQueueTab::ClearJobList() {
  // Past this point index 0 is deleted until the count is zero, since the remaining jobs move down
  // after each deletion.
  if (!RemoveAllConfirmed("FTP")) return;
  while (FFTPJobs.Count() > 0) FFTPJobs.Delete(0);
  // With no rows left this turns off Start and Save Job, and Remove All along with them.
  lvFTPSelectItem();
}
