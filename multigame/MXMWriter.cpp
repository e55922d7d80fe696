// The MXM disc writer: the menu program, its "mxm.xml" and skin at the disc's root, an empty "Music"
// folder, and in every game's folder an entry file "MXM_Entry.xml" with its picture "MXM_SS.png".

#include "core/uLanguage.h"
#include "multigame/DiscWriting.h"
#include "multigame/MultigameBuild.h"
#include "multigame/WorkFolder.h"
#include "multigame/uMultigame.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"

namespace uMultigame {

namespace {

// The twelve media files below "media", in the order they are checked.
const std::vector<std::string_view> kMXMMedia = {
    "mxmenu/default.xbe",        "mxmenu/mxm.xml",        "mxmenu/skin/8PinMatrix.xpr",
    "mxmenu/skin/Zevrotool.PNG", "mxmenu/skin/fontb.xpr", "mxmenu/skin/fontn.xpr",
    "mxmenu/skin/launch.wav",    "mxmenu/skin/menu.wav",  "mxmenu/skin/MXM_Skin.xml",
    "mxmenu/skin/SCREEN.PNG",    "mxmenu/skin/WAIT.PNG",  "mxmenu/ICON1.PNG",
};
// Together with the media list this must cover what CopyMXMFiles and WriteMXMEntry read, since
// only listed files are checked before the work starts.
const std::vector<std::string_view> kMXMSkinFiles = {"SCREEN.PNG", "wait.png"};

constexpr TMediaCopy kMXMCopies[] = {
    {"mxmenu/default.xbe", "default.xbe"},
    {"mxmenu/mxm.xml", "mxm.xml"},
    {"mxmenu/skin/8PinMatrix.xpr", "skin/8PinMatrix.xpr"},
    {"mxmenu/skin/Zevrotool.PNG", "skin/Zevrotool.PNG"},
    {"mxmenu/skin/fontb.xpr", "skin/fontb.xpr"},
    {"mxmenu/skin/fontn.xpr", "skin/fontn.xpr"},
    {"mxmenu/skin/launch.wav", "skin/launch.wav"},
    {"mxmenu/skin/menu.wav", "skin/menu.wav"},
    {"mxmenu/skin/MXM_Skin.xml", "skin/MXM_Skin.xml"},
};
// Either this pair or kMXMThemeSkin is copied, never both; they fill the same two targets, so the
// skin folder ends up with the same file names for each theme.
constexpr TMediaCopy kMXMDefaultSkin[] = {
    {"mxmenu/skin/SCREEN.PNG", "skin/SCREEN.PNG"},
    {"mxmenu/skin/WAIT.PNG", "skin/WAIT.PNG"},
};
constexpr TMediaCopy kMXMThemeSkin[] = {
    {"SCREEN.PNG", "skin/SCREEN.PNG"},
    {"wait.png", "skin/WAIT.PNG"},
};

// Has to match what CopyMXMFiles and CreateMXMImage place at the disc's root. A new root file or
// folder missing from this list could meet a game folder of the same name unnoticed.
const std::vector<std::string_view> kMXMRootNames = {"default.xbe", "mxm.xml", "skin", "Music"};

constexpr const char* kEntryFile = "MXM_Entry.xml";
constexpr const char* kPictureFile = "MXM_SS.png";

// The menu program, "mxm.xml" and the skin into b (ending in "/").
void CopyMXMFiles(const AppPaths& paths, const std::string& b, const std::string& skinName,
                  work::IWorkDisplay& display) {
  // Stops between files, not within one: after each copy the display is pumped and a requested
  // abort is raised.
  auto copy = [&](const std::string& folder, const TMediaCopy& c) {
    const std::string target = b + std::string(c.Target);
    CopyMediaFile(folder, c.Source, target);
    display.SetLabel(kFileNameLabel, target);
    display.Pump();
    work::ThrowIfAborted(display);
  };
  for (const TMediaCopy& c : kMXMCopies) copy(paths.MediaDir(), c);
  // The theme must have passed CheckMXMMedia, because ThemeFolder returns "" for one that is not
  // found and the copies would then start from an empty folder.
  if (IsDefaultTheme(skinName)) {
    for (const TMediaCopy& c : kMXMDefaultSkin) copy(paths.MediaDir(), c);
  } else {
    for (const TMediaCopy& c : kMXMThemeSkin) copy(ThemeFolder(paths, skinName), c);
  }
}

}  // namespace

std::string MXMEntryText(const TGame& game) {
  const std::string& description = IsBlankText(game.Description) ? game.MenuName : game.Description;
  return "<Config>\r\n<Item>\r\n<Title>" + MenuXmlText(game.MenuName) + "</Title>\r\n<Description>" +
         MenuXmlText(description) + "</Description>\r\n</Item>\r\n</Config>\r\n";
}

namespace {

// Game `index`'s entry folder with its two files, handed to the build for that game's folder.
void WriteMXMEntry(const TGame& game, size_t index, const TWorkFolder& run, const AppPaths& paths,
                   TMultigameBuild& build, work::IWorkDisplay& display) {
  // The number keeps the games apart, as both files have the same names for each game: game 0 uses
  // "MXM0", game 1 "MXM1". These folders lie beside "disc", so the files reach the image through
  // SetGameFiles and not through the root folder.
  const std::string e = run.MakeFolder("MXM" + std::to_string(index));
  const std::string entry = e + "/" + kEntryFile, picture = e + "/" + kPictureFile;
  WriteNewFile(entry, MXMEntryText(game));
  if (!IsBlankText(game.Picture)) {
    display.SetLabel(kFileNameLabel, game.Picture);
    display.Pump();
    // Only the bytes are used. The file name is fixed, and since each game has its own folder no
    // TPictureNames is needed.
    WriteNewFile(picture, PrepareMenuPicture(game.Picture).Bytes);
  } else {
    CopyMediaFile(paths.MediaDir(), "mxmenu/ICON1.PNG", picture);
  }
  // Comes after both files are written. The build gets paths into the work folder, so `run` has to
  // live until build.Write is done.
  build.SetGameFiles(index, entry, picture);
  work::ThrowIfAborted(display);
}

}  // namespace

void TGameHolder::CheckMXMMedia(const AppPaths& paths, const std::string& skinName) const {
  std::vector<TMediaFolder> folders = {{paths.MediaDir(), kMXMMedia}};
  // The expected folder is used instead of ThemeFolder so that a missing theme is reported with
  // full paths.
  if (!IsDefaultTheme(skinName)) folders.push_back({ExpectedThemeFolder(paths, skinName), kMXMSkinFiles});
  CheckMediaFolders(folders);
}

work::TWorkOutcome TGameHolder::CreateMXMImage(const AppPaths& paths, const std::string& imageFile,
                                               work::IWorkDisplay& display,
                                               const TDiscWriterOptions& options) const {
  // The order matters: checks of the target, media, pictures and names come first, then the
  // overwrite question, and only then is the work folder made. A refused run therefore leaves no
  // disc folders behind and does not ask about an image it could not build.
  return EndWork(display, imageFile, work::RunWork([&] {
                   ShowImageBuildLabels(display, imageFile);
                   CheckImageTarget(*this, imageFile, options.Volumes);
                   CheckMXMMedia(paths, Skin);
                   CheckGamePictures(*this);
                   TMultigameBuild build;
                   std::vector<std::string> dirs, gamePaths;
                   for (const auto& game : FGames) {
                     build.AddGame(game->GamePath);
                     gamePaths.push_back(game->GamePath);
                     // dirs.size() is the index of the game just added, because each round adds
                     // one game and one name.
                     dirs.push_back(build.DiscFolderName(dirs.size()));
                   }
                   // The last argument is false because no DIR line is written for this menu, so a
                   // leading blank in a folder name is acceptable.
                   CheckDiscFolderNames(dirs, gamePaths, kMXMRootNames, false);
                   work::ThrowIfAborted(display);
                   // Answering No takes the same way out as an abort, before anything has been
                   // created.
                   if (!ConfirmOverwrite(imageFile)) throw EAbort();

                   const TWorkFolder run(paths, Lang.Text("Could not create temp directory's"));
                   const std::string root = run.MakeFolder("disc");
                   run.MakeFolder("disc/skin");
                   run.MakeFolder("disc/Music");
                   CopyMXMFiles(paths, root + "/", Skin, display);
                   // Uses the same order as the AddGame calls, so index i means the same game in
                   // the build and in FGames.
                   for (int i = 0; i < Count(); ++i)
                     WriteMXMEntry(GetGame(i), static_cast<size_t>(i), run, paths, build, display);
                   build.Write(root, imageFile, display);
                 }));
}

}  // namespace uMultigame
