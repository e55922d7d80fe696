#pragma once
// The multigame image build window: runs one disc writer that builds a multigame image (the MenuX or
// MXM menu plus every game) with bars for the whole image and the current file, the file under way and
// Abort, and says how the build ended: the image "Finished", "Aborted", or the failure.
#include "app/progress/ProgressWindow.h"

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TfMultigameProgress;
}

class TfMultigameProgress : public TProgressWindow {
  Q_OBJECT
 public:
  // The writer's run, reporting to the window.
  using TBuildWork = std::function<work::TWorkOutcome(work::IWorkDisplay&)>;

  explicit TfMultigameProgress(QWidget* parent = nullptr);
  ~TfMultigameProgress() override;

  // Shows the window for ImageFile and runs Work in it; 1 (Ok) when the image was written, 2 (Cancel)
  // when the build was aborted or failed.
  int Execute(const std::string& imageFile, TBuildWork work);

 protected:
  work::TWorkOutcome Run() override;

 private:
  std::unique_ptr<Ui::TfMultigameProgress> ui;
  std::string FImageFile;
  TBuildWork FWork;
};

// Runs Work, which builds ImageFile, in the build window; the window's modal result.
int RunMultigameBuild(const std::string& imageFile, TfMultigameProgress::TBuildWork work,
                      QWidget* parent = nullptr);
