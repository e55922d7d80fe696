/*
 * Copies files out of a browsed image or disc and shows how far it has got. ExecuteFolder and
 * ExecuteItems store the job and enter the modal loop; Run then clears the image's counters, has
 * the byte total worked out and calls the image's own extraction with this window as its display.
 * Reports arrive in Progress, which only keeps them, and Render moves them into the bars when a
 * pump is due. The image and the drive are held by pointer, so they have to outlive the run.
 */
#include "app/progress/fExpProgress.h"

#include "app/seams/LangText.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

#include "ui_fExpProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace {

void SetPercent(QProgressBar* bar, int64_t percent) {
  // A divisor of 0 leaves the bar as it is; more than 100 shows 100.
  if (percent >= 0) bar->setValue(static_cast<int>(std::min<int64_t>(percent, 100)));
}

}  // namespace

TfExpProgress::TfExpProgress(QWidget* parent)
    : TProgressWindow(parent), ui(std::make_unique<Ui::TfExpProgress>()) {
  ui->setupUi(this);
  setFixedSize(589, 103);
  ui->btnAbort->setText(Tx("Abort"));
  ui->lTotalProgress->setText(Tx("Total progress"));
  ui->lFileProgress->setText(Tx("Current File progress"));
  // A longer caption pushes the file name to its right rather than under it.
  ui->lFileProgress->adjustSize();
  // The name starts at 152 unless the caption needs more room. A caption whose right edge is at
  // 170 moves it to 178 and narrows it to 399, which keeps the right edge at 577.
  const int nameLeft = std::max(152, ui->lFileProgress->geometry().right() + 8);
  ui->lFileProgressShow->setGeometry(nameLeft, 32, 577 - nameLeft, ui->lFileProgressShow->height());
  ui->lFileProgressShow->clear();
  for (QProgressBar* bar : {ui->prgTotal, ui->prgFile}) bar->setRange(0, 100);
  ConnectAbort(ui->btnAbort);
}

TfExpProgress::~TfExpProgress() = default;

// The job is kept in members because Run takes no arguments and is started by the base's timer,
// once Execute is already in the modal loop.
int TfExpProgress::ExecuteFolder(TxISO& Image, int32_t FolderId, const std::string& Target, TCDROM* Drive) {
  FImage = &Image;
  FFolderId = FolderId;
  FTargetDir = Target;
  FDrive = Drive;
  FItemsRun = false;
  return Execute();
}

int TfExpProgress::ExecuteItems(TxISO& Image, const std::string& Target, TCDROM* Drive,
                                std::vector<uint32_t> Items) {
  FImage = &Image;
  FFolderId = 0;
  FTargetDir = Target;
  FDrive = Drive;
  FItems = std::move(Items);
  FItemsRun = true;
  return Execute();
}

// Walks the subtree with a stack of its own instead of recursion. If folder 5 holds a file of 100
// bytes and folder 8, and folder 8 holds a file of 50, then 5 is popped, 100 added and 8 pushed;
// popping 8 adds 50, which makes 150. A negative id gives 0.
double TfExpProgress::AddFolderSize(const xdvdfs::TChildIndex& children, int32_t FolderId) const {
  if (FolderId == 0) return static_cast<double>(FImage->TotalSize);
  if (FolderId < 0) return 0;
  double bytes = 0;
  // Folder ids grow down the tree, so no folder is met twice.
  std::vector<int32_t> open{FolderId};
  while (!open.empty()) {
    const int32_t id = open.back();
    open.pop_back();
    for (uint32_t i : children.Children(id)) {
      const TDirEntry& e = FImage->Entries[i];
      // A subfolder is followed only when its id is above its parent's. Ids thus rise along every
      // path, and the walk ends even if folder entries refer back to one another.
      if (!e.IsFolder())
        bytes += e.FileSize;
      else if (e.FolderId > id)
        open.push_back(e.FolderId);
    }
  }
  return bytes;
}

void TfExpProgress::ExtractFolder() {
  // Worked out before the extraction starts, since Render divides by it from the first report on.
  FTotalBytes = AddFolderSize(xdvdfs::TChildIndex(FImage->Entries), FFolderId);
  FImage->ExtractFolder(FFolderId, FTargetDir, FDrive, *this);
}

void TfExpProgress::ExtractItems() {
  FTotalBytes = 0;
  const xdvdfs::TChildIndex children(FImage->Entries);
  for (uint32_t i : FItems) {
    if (i >= FImage->Entries.size()) continue;  // refused by the extraction itself
    const TDirEntry& e = FImage->Entries[i];
    // Id 0 would stand for the root and add the whole image's size, so a folder entry without an
    // id above 0 is passed as -1 and adds nothing.
    FTotalBytes += e.IsFolder() ? AddFolderSize(children, e.FolderId > 0 ? e.FolderId : -1) : e.FileSize;
  }
  FImage->ExtractEntries(FItems, FTargetDir, FDrive, *this);
}

work::TWorkOutcome TfExpProgress::Run() {
  // These counters belong to the image and may still hold an earlier run's values. ReadFailures
  // decides the outcome further down, so it has to start at 0.
  FImage->SetTotalDone(0);
  FImage->SetFileDone(0);
  FImage->ReadFailures = 0;
  FLast = {};
  // Start wraps Run in RunWork as well; this inner call turns an exception into an outcome early
  // enough for the last pump and the closing message to follow.
  work::TWorkOutcome outcome = work::RunWork([this] {
    if (FItemsRun)
      ExtractItems();
    else
      ExtractFolder();
  });
  // An abort seen only in the last file still ends the run as aborted.
  if (outcome.IsFinished() && AbortRequested()) outcome = work::TWorkOutcome::Aborted();
  // Files of a disc that could not be read were each reported and are missing.
  if (outcome.IsFinished() && FImage->ReadFailures > 0) {
    // An abort has already changed the outcome by now, so an aborted run with unread files is
    // still reported as aborted.
    const std::string source = FImage->SourceKind == 1 ? Quoted(FImage->ImageFile) : std::string("The disc");
    outcome = work::TWorkOutcome::Failed(source + " was not read in full");
  }
  // Forced, because values may have come in since the last paced pump and the bars would otherwise
  // stand short behind the closing message.
  Pump(true);
  // A failure is shown alone, by the window, as an error.
  if (outcome.IsFinished()) ShowMessageBox(Lang.Text("Finished"), TMsgKind::Information, mbOK);
  if (outcome.IsAborted()) ShowMessageBox(Lang.Text("Aborted"), TMsgKind::Warning, mbOK);
  return outcome;
}

// The name is copied into FFileName and FLast.FileName is left alone, so Render does not depend on
// the reporter's text still being there. Comparing first means the label is measured again only
// when the file changes.
void TfExpProgress::Progress(const work::TWorkProgress& progress) {
  // Called per block: keep the values, show them at the pump's pace.
  FLast.TotalDone = progress.TotalDone;
  FLast.FileDone = progress.FileDone;
  FLast.FileSize = progress.FileSize;
  if (progress.FileName != FFileName) {
    FFileName.assign(progress.FileName);
    FNameFresh = true;
  }
  FFresh = true;
}

void TfExpProgress::Render() {
  if (!FFresh) return;
  FFresh = false;
  SetPercent(ui->prgTotal, BarPercent(static_cast<double>(FLast.TotalDone), FTotalBytes));
  SetPercent(ui->prgFile,
             BarPercent(static_cast<double>(FLast.FileDone), static_cast<double>(FLast.FileSize)));
  if (FNameFresh) {
    FNameFresh = false;
    const QString full = QString::fromStdString(FFileName);
    QLabel* name = ui->lFileProgressShow;
    // Cutting the middle keeps both the start of the path and the file name at its end readable.
    name->setText(name->fontMetrics().elidedText(full, Qt::ElideMiddle, name->width()));
  }
}

int ExtractImageFolder(TxISO& Image, int32_t FolderId, const std::string& Target, TCDROM* Drive,
                       QWidget* parent) {
  // Each call makes a new window, as the base starts its work only once per object.
  TfExpProgress window(parent);
  return window.ExecuteFolder(Image, FolderId, Target, Drive);
}

int ExtractImageItems(TxISO& Image, const std::string& Target, TCDROM* Drive,
                      const std::vector<uint32_t>& Items, QWidget* parent) {
  TfExpProgress window(parent);
  return window.ExecuteItems(Image, Target, Drive, Items);
}
