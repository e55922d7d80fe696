#pragma once
// The "ISO Extraction" tab: the extraction queue's list, its summary and its buttons. The list only
// mirrors the queue, through the queue's procedures and each job's status procedure.
#include <QWidget>
#include <string>

class AppPaths;
class QAction;
class QLabel;
class QPushButton;
class TExDragDrop;
class TJobListPopup;
class TListView;
class TxISO;
class TxISOHolder;

class TExtractionTab : public QWidget {
  Q_OBJECT
 public:
  // SaveJob is the Save Job item that follows the Start button; Paths is the program folder the job
  // dialog reads its defaults from.
  TExtractionTab(TxISOHolder& jobs, const AppPaths& paths, TJobListPopup& listPopup, QAction* saveJob,
                 QWidget* parent = nullptr);

  // Puts the tab's procedures into the queue and runs the select handler once.
  void WireModel();

  // Model procedures.
  void ExtractJobAdded(TxISO* job);
  void ExtractJobRemoved(const std::string& imageFile);
  void ExtractJobStatus(const TxISO* job, const std::string& status);
  // Select handler: the summary of the selected job and the enabled states.
  void lvISOExtractSelectItem();

  // Buttons.
  void btnExAddISOClick();
  void btnExEditISOClick();
  void btnExRemoveClick();
  void btnExStartClick();
  // Images dropped on the list (the drop's first Count paths).
  void ddExtractDropped(int count);
  // Asks, then empties the queue (the popup's Remove All).
  void ClearJobList();

  TListView* lvISOExtract;
  QPushButton *btnExAddISO, *btnExEditISO, *btnExRemove, *btnExStart;
  QLabel *lExXBETitle, *lExTotalFiles, *lExFolders, *lExTotalISOs, *lExTotalSize;
  QLabel *lExXBETitleShow, *lExTotalFilesShow, *lExFoldersShow, *lExTotalISOsShow, *lExTotalSizeShow;
  TExDragDrop* ddExtract;

 private:
  void UpdateExtractTotals();

  TxISOHolder& FExtractJobs;
  const AppPaths& FPaths;
  QAction* FSaveJob;
};
