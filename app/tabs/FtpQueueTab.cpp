#include "app/tabs/FtpQueueTab.h"

#include "app/progress/fFTPProgress.h"
#include "app/seams/CommandGuard.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/NumberText.h"
#include "transfer/uFTP.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabs;

TFtpQueueTab::TFtpQueueTab(TFTPFileListHolder& jobs, TPopupMenu& listPopup, QAction* saveJob, QWidget* parent)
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
  t.Buttons->addStretch(1);
  t.Buttons->addWidget(btnFTPTransfer);

  ddFTP = new TExDragDrop(lvFTP, QStringLiteral("ddFTP"));
  listPopup.Attach(lvFTP);
  connect(btnFTPTransfer, &QPushButton::clicked, this, Guard([this] { btnFTPTransferClick(); }));
}

void TFtpQueueTab::WireModel() {
  FFTPJobs.OnJobAdded = [this](TFTPFileList* job) { FTPJobAdded(job); };
  FFTPJobs.OnJobRemoved = [this](const std::string& path) { FTPJobRemoved(path); };
  connect(lvFTP, &QTreeWidget::itemSelectionChanged, this, [this] { lvFTPSelectItem(); });
}

void TFtpQueueTab::UpdateFTPTotals() {
  lFTPTotalSizeShow->setText(QString::fromStdString(FormatMB(FFTPJobs.TotalKB / 1024)));
  lFTPTotalFTPsShow->setText(QString::number(FFTPJobs.Count()));
}

void TFtpQueueTab::FTPJobAdded(TFTPFileList* job) {
  QTreeWidgetItem* row =
      lvFTP->AddRow(QString::fromStdString(job->Path),
                    {QString::fromStdString(job->BoxDir),
                     QString::fromStdString(FormatMB(double(job->TotalSize) / 1048576)), QString()});
  lvFTP->SetJob(row, job);
  job->OnStatus = [this, job](const std::string&, const std::string&, const std::string& status) {
    FTPJobStatus(job, status);
  };
  UpdateFTPTotals();
  lvFTPSelectItem();
}

void TFtpQueueTab::FTPJobRemoved(const std::string&) {
  lvFTP->DeleteRowsOfDroppedJobs([this](const void* job) { return Holds(FFTPJobs, job); });
  UpdateFTPTotals();
  lvFTPSelectItem();
}

void TFtpQueueTab::FTPJobStatus(const TFTPFileList* job, const std::string& status) {
  if (QTreeWidgetItem* row = lvFTP->FindJob(job))
    TListView::SetSubItem(row, 2, QString::fromStdString(status));
}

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

void TFtpQueueTab::btnFTPTransferClick() {
  const int result = ShowFTPProgress(FFTPJobs, window());
  if (result == 3)
    ShowMessageBox("FTP " + Lang.Text("Aborted"), TMsgKind::Warning, mbOK);
  else if (result == 1)
    ShowMessageBox("FTP " + Lang.Text("Finished"), TMsgKind::Information, mbOK);
}
