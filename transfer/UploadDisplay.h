#pragma once
// What the batch upload window shows while the engines run. The window implements it; the engines
// only hand it values. Labels and bars carry the window's control names.
#include <string>

namespace upload {

enum class TUploadLabel {
  lCurrentFTPShow,
  lCurrentFileShow,
  lTransferringtoShow,
  lTotalFileSizeShow,
  lTransferedShow,
  lTotalSizeLeftShow,
  lTotalGameFilesShow,
  lTotalGameSizeShow,
  lGameFilesLeftShow,
  lTotalGameSizeLeftShow,
  lFilesLeftShow,
};

enum class TUploadBar { prgTotal, prgGame, prgFile };

struct IUploadDisplay {
  virtual ~IUploadDisplay() = default;
  virtual void SetLabel(TUploadLabel label, const std::string& text) = 0;
  virtual void SetBar(TUploadBar bar, int value) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Repaint and let pending events run (the Abort button, the clock).
  virtual void Pump() = 0;
  // The user confirmed Abort.
  virtual bool Aborted() = 0;
};

}  // namespace upload
