#pragma once
// The image browser's extraction window: extracts one folder of the browsed image or disc, or the
// rows chosen in the browser's list, into a folder on this machine, with a bar for the whole run, one
// for the current file, the file being written and Abort. It says "Finished" only for a run that
// wrote everything, "Aborted" after an abort, and otherwise shows the error alone.
#include "app/progress/ProgressWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCDROM;
class TxISO;
namespace xdvdfs {
class TChildIndex;
}

namespace Ui {
class TfExpProgress;
}

class TfExpProgress : public TProgressWindow {
  Q_OBJECT
 public:
  explicit TfExpProgress(QWidget* parent = nullptr);
  ~TfExpProgress() override;

  // The content of folder FolderId (0: the whole image) straight into Target.
  int ExecuteFolder(TxISO& Image, int32_t FolderId, const std::string& Target, TCDROM* Drive);
  // The entries at these places of the image's Entries (the chosen rows, in list order), each into
  // Target: a folder as Target/name with its content, a file as Target/name.
  int ExecuteItems(TxISO& Image, const std::string& Target, TCDROM* Drive, std::vector<uint32_t> Items);

  // The bytes the run copies, the divisor of the total bar.
  double TotalBytes() const { return FTotalBytes; }

  // The work's values per block; shown at the pump's pace.
  void Progress(const work::TWorkProgress& progress) override;

 protected:
  work::TWorkOutcome Run() override;
  void Render() override;

 private:
  void ExtractFolder();
  void ExtractItems();
  // Bytes of the files below folder FolderId; the image's total for the root.
  double AddFolderSize(const xdvdfs::TChildIndex& children, int32_t FolderId) const;

  std::unique_ptr<Ui::TfExpProgress> ui;
  TCDROM* FDrive = nullptr;
  TxISO* FImage = nullptr;
  int32_t FFolderId = 0;
  std::string FTargetDir;
  double FTotalBytes = 0;
  std::vector<uint32_t> FItems;
  bool FItemsRun = false;

  work::TWorkProgress FLast;
  std::string FFileName;
  bool FFresh = false;
  bool FNameFresh = false;
};

// Extracts folder FolderId of Image into Target in the extraction window; its modal result.
int ExtractImageFolder(TxISO& Image, int32_t FolderId, const std::string& Target, TCDROM* Drive,
                       QWidget* parent = nullptr);
// Extracts the chosen entries of Image into Target in the extraction window; its modal result.
int ExtractImageItems(TxISO& Image, const std::string& Target, TCDROM* Drive,
                      const std::vector<uint32_t>& Items, QWidget* parent = nullptr);
