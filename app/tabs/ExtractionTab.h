#pragma once
// The "ISO Extraction" tab: the extraction queue's list, its summary and its buttons. The list only
// mirrors the queue, through the queue's procedures and each job's status procedure.
#include <QWidget>
#include <string>

class QAction;
class QLabel;
class QPushButton;
class TExDragDrop;
class TListView;
class TPopupMenu;
class TxISO;
class TxISOHolder;

class TExtractionTab : public QWidget {
  Q_OBJECT
 public:
  // SaveJob is the Save Job item that follows the Start button.
  TExtractionTab(TxISOHolder& jobs, TPopupMenu& listPopup, QAction* saveJob, QWidget* parent = nullptr);

  // Puts the tab's procedures into the queue and runs the select handler once.
  void WireModel();

  // Model procedures.
  void ExtractJobAdded(TxISO* job);
  void ExtractJobRemoved(const std::string& imageFile);
  void ExtractJobStatus(const TxISO* job, const std::string& status);
  // Select handler: the summary of the selected job and the enabled states.
  void lvISOExtractSelectItem();

  TListView* lvISOExtract;
  QPushButton *btnExAddISO, *btnExEditISO, *btnExRemove, *btnExStart;
  QLabel *lExXBETitle, *lExTotalFiles, *lExFolders, *lExTotalISOs, *lExTotalSize;
  QLabel *lExXBETitleShow, *lExTotalFilesShow, *lExFoldersShow, *lExTotalISOsShow, *lExTotalSizeShow;
  TExDragDrop* ddExtract;

 private:
  void UpdateExtractTotals();

  TxISOHolder& FExtractJobs;
  QAction* FSaveJob;
};
