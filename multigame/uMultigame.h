#pragma once
// A multigame project: the games that share one disc behind a boot menu, the disc size, the
// used size and the menu's theme or skin, with its ".mjf"/".xjf" job files.
//
// Names live in namespace uMultigame, so uMultigame::TGame does not meet the builder's TGame.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Work.h"

class AppPaths;
class TxISO;
struct IVolumeFacts;

namespace zt::picture {
class TPicture;
}

namespace uMultigame {

// Encoded sizes that steer the menu picture preparation.
inline constexpr size_t kPictureKeepSize = 322560;    // a ".png" up to this size is used as it is
inline constexpr size_t kPictureTargetSize = 323584;  // prepared pictures stay below this
inline constexpr size_t kPictureStageSize = 647168;   // from here on the coarser stages start

// One game of a project.
class TGame {
 public:
  TGame();
  ~TGame();
  TGame(const TGame&) = delete;
  TGame& operator=(const TGame&) = delete;

  int64_t SizeMB = 0;
  std::string Description;
  std::string MenuName;
  std::string Picture;           // empty = none
  std::string GamePath;          // the game folder, or the image file of an image game
  std::unique_ptr<TxISO> Image;  // opened on GamePath for an image game

  void SetDescription(const std::string& value) { Description = value; }
  void SetGamePath(const std::string& value) { GamePath = value; }
  void SetPicture(const std::string& value) { Picture = value; }
  void SetSizeMB(int64_t value) { SizeMB = value; }
  void SetMenuName(const std::string& value) { MenuName = value; }

  // Makes Picture a PNG below kPictureTargetSize: a small enough ".png" stays as it is,
  // anything else is written to the program's "tmp" folder and Picture then names that file.
  // Picture changes only once the file is completely written; on any failure it is unchanged.
  void PreparePicture(const AppPaths& paths);
};

// The PNG encoder of the shrink passes; tests pass their own to watch each pass.
using TPngEncoder = std::function<std::string(const zt::picture::TPicture&)>;

// The prepared PNG bytes for the picture file `source`; Unchanged (and no bytes) when a small
// ".png" can be used as it is.
struct TPreparedPicture {
  bool Unchanged = false;
  std::string Png;
};
TPreparedPicture PreparePictureBytes(const std::string& source, const TPngEncoder& encode);

// The shrink passes over the full-size picture `full`, whose PNG encoding of `encodedSize`
// bytes (kPictureTargetSize or more) chooses the first stage. Each pass resizes `full`
// without interpolation and encodes it; returns the first encoding below kPictureTargetSize.
// Throws, naming `fileName`, when even the smallest stage (1/12 of each side) is too large.
std::string ShrinkPicture(const zt::picture::TPicture& full, size_t encodedSize, const TPngEncoder& encode,
                          const std::string& fileName);

// Settings of the disc writers that tests change.
struct TDiscWriterOptions {
  IVolumeFacts* Volumes = nullptr;  // the target's free space and file system; null: the system's
  std::chrono::milliseconds TollanTimeout = std::chrono::seconds(30);  // the menu-index writer's run
};

using TGameRemovedProc =
    std::function<void(const std::string& gamePath, const std::string& menuName, int64_t sizeMB)>;
using TGameAddedProc = std::function<void(TGame& game)>;
using TSizeChangedProc = std::function<void(int64_t sizeMB)>;
using TSkinChangedProc = std::function<void(const std::string& skin)>;

// One project. It owns its games; every change is reported through the five slots (each may
// be empty). It carries the MenuX and MXM disc writers.
class TGameHolder {
 public:
  TGameHolder();
  ~TGameHolder();
  TGameHolder(const TGameHolder&) = delete;
  TGameHolder& operator=(const TGameHolder&) = delete;

  int64_t DiscSizeMB = 0;
  int64_t UsedSizeMB = 0;
  std::string Skin;
  TGameRemovedProc OnGameRemoved;
  TGameAddedProc OnGameAdded;
  TSizeChangedProc OnUsedChanged;
  TSizeChangedProc OnDiscSizeChanged;
  TSkinChangedProc OnSkinChanged;

  int Count() const { return static_cast<int>(FGames.size()); }
  TGame& GetGame(int index) const;

  // Builds, measures and adds a game (a folder, or an image file). A path that does not
  // exist or an image that is not a disc image is refused; the project is then unchanged.
  TGame& AddGame(const std::string& name, const std::string& description, const std::string& gamePath,
                 const std::string& picture);
  // Checks an already built game (unique name and path, fit on the disc) and appends it; a
  // refused game is freed.
  TGame& Add(std::unique_ptr<TGame> game);
  // The last game whose path equals `path` ignoring case, or nullptr.
  TGame* FindByPath(const std::string& path) const;
  // Renames and repoints a game in place; sizes are not measured again and no slot is called.
  void EditGame(const std::string& name, const std::string& description, const std::string& gamePath,
                const std::string& picture, TGame& game);
  // Takes the game out of the list and hands it to the caller.
  std::unique_ptr<TGame> Delete(int index);
  // Takes the game out of the list and frees it.
  void Remove(TGame& game);

  void SetDiscSizeMB(int64_t sizeMB);
  void SetSkin(const std::string& name);
  void SetUsedSizeMB(int64_t sizeMB);

  // Appends the games of a job file; the first refused game ends the load, the games before
  // it stay.
  void LoadFromFile(const std::string& fileName);
  // Writes the project as a job file. Everything is checked first, and the file is replaced
  // only by a complete new one.
  void SaveToFile(const std::string& fileName) const;

  // ---- disc writers --------------------------------------------------------------------------
  // Each is one long work: it reports to the display (the image builds under the build window's
  // control names, see MultigameBuild.h), polls its Abort, and ends in one outcome. Everything is
  // checked before anything is created (targets, media, pictures, the games' folder names on the disc),
  // an existing image is replaced only after the question "allready exists overwrite ?" (No ends the
  // work as Aborted, nothing changed), and the run's private folder under "tmp" is removed however the
  // work ends. The project and its games are never changed.

  // True when every game is a folder: "Create files" cannot take the content of a disc image.
  bool CanCreateMenuXFiles() const;
  // The MenuX menu (media, theme pictures, game pictures, "MenuX/menu.xdi") into an existing folder;
  // on Finished the caller shows "MenuX Files are created succesfully" (information).
  work::TWorkOutcome CreateMenuXFiles(const AppPaths& paths, const std::string& targetFolder,
                                      const std::string& themeName, work::IWorkDisplay& display,
                                      const TDiscWriterOptions& options = {}) const;
  // One MenuX disc image: the menu plus every game. On Finished the caller shows the image file in
  // double quotes, a blank and "Finished" (information); on Aborted "Aborted" (warning); on Failed the
  // message (error).
  work::TWorkOutcome CreateMenuXImage(const AppPaths& paths, const std::string& imageFile,
                                      const std::string& themeName, work::IWorkDisplay& display,
                                      const TDiscWriterOptions& options = {}) const;
  // One MXM disc image with the project's Skin, shown as for CreateMenuXImage.
  work::TWorkOutcome CreateMXMImage(const AppPaths& paths, const std::string& imageFile,
                                    work::IWorkDisplay& display,
                                    const TDiscWriterOptions& options = {}) const;
  // Raise when "tollan" or a media or theme file is missing, naming each missing file with its path.
  void CheckMenuXMedia(const AppPaths& paths, const std::string& themeName) const;
  void CheckMXMMedia(const AppPaths& paths, const std::string& skinName) const;

 private:
  int IndexOf(const TGame& game) const;
  void CheckUniqueName(const std::string& name, const TGame* skip) const;

  std::vector<std::unique_ptr<TGame>> FGames;
};

}  // namespace uMultigame
