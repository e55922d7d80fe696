#pragma once
// The theme download window: the themes the theme server offers, those installed marked, and the
// download of the ticked ones as ".zip" archives into a folder the user picks. While it downloads,
// the window is the work's display (label and bar), and Cancel turns into Abort. Without a theme
// server set it says so and where to set it, and offers nothing.
#include "multigame/ThemeDownload.h"
#include "platform/Work.h"

#include <QDialog>
#include <memory>

class AppPaths;

namespace Ui {
class TfThemedownload;
}

class TfThemedownload : public QDialog, public work::IWorkDisplay {
  Q_OBJECT
 public:
  // Fetches the list of themes (a failure is shown, and the window opens with what it got).
  explicit TfThemedownload(const AppPaths& paths, QWidget* parent = nullptr,
                           THttpOptions options = THttpOptions());
  ~TfThemedownload() override;

  void btnDownloadClick();
  // The Cancel button: closes the window, or while a download runs asks whether to abort it.
  void btnCancelClick();
  bool Busy() const { return FBusy; }
  int Pumps() const { return FPumps; }
  const themes::TThemeDownload& Download() const { return FDownload; }

  // The work display.
  void SetLabel(std::string_view control, const std::string& text) override;
  void SetBar(std::string_view control, int percent) override;
  void Pump(bool force = false) override;
  bool AbortRequested() override { return FAbortConfirmed; }

  // Escape and the close box do nothing while a download runs.
  void reject() override;

  std::unique_ptr<Ui::TfThemedownload> ui;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  // Idle (buttons enabled, progress hidden) or busy (list and Download disabled, progress shown,
  // Cancel reads Abort); the window grows and shrinks by the progress panel.
  void SetBusy(bool busy);

  themes::TThemeDownload FDownload;
  bool FBusy = false;
  bool FAbortConfirmed = false;
  int FPumps = 0;
  work::TPaceKeeper FPace;
};

// Shows the theme download window over Parent: 1 after a download, 2 when closed without one.
int ShowThemeDownload(const AppPaths& paths, QWidget* parent = nullptr);
