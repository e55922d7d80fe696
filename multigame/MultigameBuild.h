#pragma once
// The build behind the multigame image window: one disc image whose root holds a prepared root folder
// (the MenuX or MXM menu) and one folder per game, folder games copied and image games copied record by
// record out of their images. It reports to a work display under the window's control names and ends
// in one outcome; the window only renders it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Work.h"

namespace XDFSMakerUnit {
class TXBOX_FILESYSTEM;
}

namespace uMultigame {

// The build window's controls, as the display receives them.
inline constexpr std::string_view kImageNameLabel = "lCreatingISOShow";  // the image's file name
inline constexpr std::string_view kImageCaptionLabel = "lCreatingISO";   // "Current ISO progress:"
inline constexpr std::string_view kFileNameLabel = "lCreatingfileShow";  // the file being written
inline constexpr std::string_view kFileCaptionLabel = "lCreatingFile";   // "Current File progress:"
inline constexpr std::string_view kOverallBar = "pbOverallbar";          // percent of the image
inline constexpr std::string_view kFileBar = "pbFileBar";                // percent of the file

// Caption and labels of the build window for `imageFile`, the file label empty.
void ShowImageBuildLabels(work::IWorkDisplay& display, const std::string& imageFile);

// The games of one image, added to the image builder before anything is written, so the writers can
// name each game's folder on the disc as the builder will.
class TMultigameBuild {
 public:
  TMultigameBuild();
  ~TMultigameBuild();
  TMultigameBuild(const TMultigameBuild&) = delete;
  TMultigameBuild& operator=(const TMultigameBuild&) = delete;

  // A game folder or game image, measured (or opened) now; raises "\"path\" does not exists!".
  void AddGame(const std::string& gamePath);
  // The menu entry and picture files that go into game `index`'s folder (empty entry: none).
  void SetGameFiles(size_t index, const std::string& entryFile, const std::string& pictureFile);
  size_t Count() const;
  const std::string& GamePath(size_t index) const;
  // The name of game `index`'s folder at the image's root, as the image stores it (cp1252 bytes).
  // Raises when the name cannot be stored.
  std::string DiscFolderName(size_t index) const;

  // Writes the image of rootFolder's content plus the games. Progress goes to the display's bars
  // (percent, at most 100), its file label and Progress; Pump is called per block and Abort polled
  // there. Returns when the whole image is written; throws EAbort when the user aborted (also when the
  // abort came during the last file) and EZevroError when the build failed, a root folder that is gone
  // included. A partial image stays where the builder leaves it.
  void Write(const std::string& rootFolder, const std::string& imageFile, work::IWorkDisplay& display);

 private:
  std::unique_ptr<XDFSMakerUnit::TXBOX_FILESYSTEM> FBuilder;
};

// The name a game folder gets at the root of a disc (cp1252 bytes), by the same rule as the build.
std::string FolderGameDiscName(const std::string& gameFolder, size_t position);

// One multigame image of rootFolder plus gameFolders (folders or images). With the two lists (MXM),
// entryFiles[i] and pictureFiles[i] go into game i's folder; without them (MenuX) nothing is added.
// The outcome is Finished only when the whole image was written; the window then shows the image file
// in double quotes, a blank and "Finished" (information), on Aborted "Aborted" (warning), on Failed the
// message (error).
work::TWorkOutcome BuildMultigameImage(const std::vector<std::string>& gameFolders,
                                       const std::string& rootFolder, const std::string& imageFile,
                                       const std::vector<std::string>* pictureFiles,
                                       const std::vector<std::string>* entryFiles,
                                       work::IWorkDisplay& display);

}  // namespace uMultigame
