/*
 * Builds one multigame disc image by collecting games in an image builder and then having it write
 * them together with a root folder. BuildMultigameImage runs the whole job: it adds each folder,
 * attaches the menu files when both lists are given, then calls Write. All games must be added
 * before Write, since the builder takes them from its own list. While writing, a display adapter
 * sits between builder and window and turns byte counts into percentages. Failures and aborts
 * leave Write as exceptions, inside the work that BuildMultigameImage hands to RunWork.
 */
#include "multigame/MultigameBuild.h"

#include <algorithm>

#include "core/XDFSMakerPaths.h"
#include "core/XDFSMakerUnit.h"
#include "core/uLanguage.h"
#include "core/uTools.h"
#include "platform/FilePaths.h"
#include "platform/Errors.h"

namespace uMultigame {

using XDFSMakerUnit::TXBOX_FILESYSTEM;

void ShowImageBuildLabels(work::IWorkDisplay& display, const std::string& imageFile) {
  display.SetCaption("Multigame ISO");
  display.SetLabel(kImageNameLabel, LastComponent(imageFile));
  display.SetLabel(kImageCaptionLabel, Lang.Text("Current ISO progress") + ":");
  display.SetLabel(kFileCaptionLabel, Lang.Text("Current File progress") + ":");
  display.SetLabel(kFileNameLabel, "");
}

TMultigameBuild::TMultigameBuild() : FBuilder(std::make_unique<TXBOX_FILESYSTEM>()) {}
// Defined here because the header only forward-declares the builder, and unique_ptr needs the
// complete type to delete it.
TMultigameBuild::~TMultigameBuild() = default;

void TMultigameBuild::AddGame(const std::string& gamePath) {
  FBuilder->AddGame(gamePath, "", "");
}

void TMultigameBuild::SetGameFiles(size_t index, const std::string& entryFile,
                                   const std::string& pictureFile) {
  XDFSMakerUnit::TGame& game = *FBuilder->Games.GetGame(index);
  // The game list keeps a total of its own, so the growth caused by both files is added to it: a
  // game going from 1000 to 1300 adds 300.
  const uint64_t before = game.Size;
  game.SetEntryFile(entryFile);
  game.SetPictureFile(pictureFile);
  FBuilder->Games.Size += game.Size - before;
}

size_t TMultigameBuild::Count() const {
  return FBuilder->Games.Count();
}

const std::string& TMultigameBuild::GamePath(size_t index) const {
  return FBuilder->Games.GetGame(index)->Path;
}

std::string TMultigameBuild::DiscFolderName(size_t index) const {
  const XDFSMakerUnit::TGame& game = *FBuilder->Games.GetGame(index);
  // Positions count from 1, so the game at index 0 is named as number 1.
  return XDFSMakerUnit::GameFolderImageName(game, index + 1);
}

std::string FolderGameDiscName(const std::string& gameFolder, size_t position) {
  // A bare game with only its path set is enough to ask for the name; no builder is needed.
  XDFSMakerUnit::TGame game;
  game.Path = gameFolder;
  return XDFSMakerUnit::GameFolderImageName(game, position);
}

namespace {

// Between the builder and the window: turns the builder's values into the window's two bars (percent,
// at most 100) and its file label, and fills in each piece's size; everything else passes through.
class TBuildWindowDisplay : public work::IWorkDisplay {
 public:
  explicit TBuildWindowDisplay(work::IWorkDisplay& window) : FWindow(window) {}

  void Progress(const work::TWorkProgress& p) override {
    // The written bytes count each local file's sector fill, so the share can pass 100 at the end.
    if (p.TotalSize / 100 != 0) Bar(kOverallBar, p.TotalDone / (p.TotalSize / 100), FOverall);
    // Dividing the size first keeps the percentage in whole numbers, and the guard avoids a
    // division by zero: below 100 bytes the bar stays as it was. The result is coarse for small
    // files: 250 bytes give a divisor of 2, so 125 bytes done show 62 and all 250 give 125, which
    // Bar limits to 100.
    if (p.FileSize / 100 != 0) Bar(kFileBar, p.FileDone / (p.FileSize / 100), FFile);
    if (p.FileName != FShown) FWindow.SetLabel(kFileNameLabel, FShown = std::string(p.FileName));
    work::TWorkProgress piece = p;
    // The piece is what was added since the previous report: totals of 4096 and then 10240 give
    // 6144. FLastDone must be updated after this line, or each piece would be 0.
    piece.Block = p.TotalDone - FLastDone;
    FLastDone = p.TotalDone;
    FWindow.Progress(piece);
  }
  void Status(std::string_view item, std::string_view status) override { FWindow.Status(item, status); }
  void SetCaption(const std::string& text) override { FWindow.SetCaption(text); }
  void SetLabel(std::string_view control, const std::string& text) override {
    FWindow.SetLabel(control, text);
  }
  void SetBar(std::string_view control, int percent) override { FWindow.SetBar(control, percent); }
  void Pump(bool force) override { FWindow.Pump(force); }
  bool AbortRequested() override { return FWindow.AbortRequested(); }

 private:
  void Bar(std::string_view control, int64_t value, int& shown) {
    // Clamped while still 64 bits wide, so the cast to int cannot truncate a large value.
    const int percent = static_cast<int>(std::clamp<int64_t>(value, 0, 100));
    if (percent != shown) FWindow.SetBar(control, shown = percent);
  }

  work::IWorkDisplay& FWindow;
  // -1 lies outside 0 to 100, so the first percentage is sent to the window even when it is 0.
  int FOverall = -1, FFile = -1;
  std::string FShown;
  int64_t FLastDone = 0;
};

}  // namespace

void TMultigameBuild::Write(const std::string& rootFolder, const std::string& imageFile,
                            work::IWorkDisplay& display) {
  TXBOX_FILESYSTEM& b = *FBuilder;
  ShowImageBuildLabels(display, imageFile);
  work::ThrowIfAborted(display);
  const std::string missingRoot = Quoted(WithoutSlash(rootFolder)) + " " + Lang.Text("Cannot be found.");
  if (!IsFolderPath(rootFolder)) throw EZevroError(missingRoot);

  b.SetSource(WithSlash(rootFolder));
  b.SetImageFile(imageFile);
  TBuildWindowDisplay window(display);
  const work::TWorkOutcome outcome = b.CreateImage(b.ImageFile, b.RootFolder, false, window);
  // Pumped before the abort is asked for, so that a request still waiting in the window is seen.
  display.Pump(true);
  // An abort confirmed during the last piece still ends the work as aborted.
  if (outcome.IsAborted() || display.AbortRequested()) throw EAbort();
  // Tested after the abort, so a build that both failed and was aborted ends as aborted.
  if (outcome.IsFailed()) throw EZevroError(outcome.Message);
}

work::TWorkOutcome BuildMultigameImage(const std::vector<std::string>& gameFolders,
                                       const std::string& rootFolder, const std::string& imageFile,
                                       const std::vector<std::string>* pictureFiles,
                                       const std::vector<std::string>* entryFiles,
                                       work::IWorkDisplay& display) {
  return work::RunWork([&] {
    TMultigameBuild build;
    for (size_t i = 0; i < gameFolders.size(); ++i) {
      build.AddGame(gameFolders[i]);
      // Index i is the game just added, because the build starts empty. One list without the other
      // adds nothing, and a list shorter than gameFolders makes at() throw, which ends the work
      // before any writing.
      if (pictureFiles && entryFiles) build.SetGameFiles(i, entryFiles->at(i), pictureFiles->at(i));
    }
    build.Write(rootFolder, imageFile, display);
  });
}

}  // namespace uMultigame
