// The MenuX disc writer: the menu program's media, the theme's pictures, one picture per game and the
// menu index "menu.xdi", which the separate index writer "tollan" makes from the game list
// "creator.dll"; into a folder ("Create files") or, with every game, into one disc image.

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/uLanguage.h"
#include "core/uTools.h"
#include "platform/FilePaths.h"
#include "multigame/DiscWriting.h"
#include "multigame/MultigameBuild.h"
#include "multigame/WorkFolder.h"
#include "multigame/uMultigame.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/Process.h"

namespace uMultigame {

namespace {

// The thirteen media files, in the order they are checked.
const std::vector<std::string_view> kMenuXMedia = {
    "ambient.wma", "Dn.png", "fontb.xpr", "fontn.xpr",   "icon1.png", "launch.wav",  "menu.wav",
    "screen.png",  "Up.png", "wait.png",  "default.xbe", "ReDir.xbe", "backdir.xbe",
};
// These must include the sources in kMenuXThemeCopies and also kDefaultPicture, which
// WriteMenuXIndex takes from the theme for games without a picture.
const std::vector<std::string_view> kMenuXThemeFiles = {"wait.png", "screen.png", "icon1.png"};

// The media files in the order they are copied, with their place in the menu.
constexpr TMediaCopy kMenuXCopies[] = {
    {"default.xbe", "default.xbe"},         {"ReDir.xbe", "ReDir.xbe"},
    {"backdir.xbe", "backdir.xbe"},         {"ambient.wma", "MenuX/media/ambient.wma"},
    {"fontn.xpr", "MenuX/media/fontn.xpr"}, {"Dn.png", "MenuX/media/Dn.png"},
    {"Up.png", "MenuX/media/Up.png"},       {"launch.wav", "MenuX/media/launch.wav"},
    {"fontb.xpr", "MenuX/media/fontb.xpr"}, {"menu.wav", "MenuX/media/menu.wav"},
};
constexpr TMediaCopy kMenuXThemeCopies[] = {
    {"wait.png", "MenuX/media/wait.png"},
    {"screen.png", "MenuX/media/screen.png"},
};

// What the menu itself puts at the disc's root; no game folder may take these names.
const std::vector<std::string_view> kMenuXRootNames = {"default.xbe", "ReDir.xbe", "backdir.xbe", "MenuX"};

// Serves as the source name, as the name in "MenuX/sshot" and as the first name taken in
// TPictureNames, so a game's own "ICON1.PNG" is renamed rather than overwriting it.
constexpr const char* kDefaultPicture = "icon1.png";

// Gives "" for a theme that does not exist, so CheckMenuXMedia has to run before the copies that
// use this folder.
std::string ThemePictures(const AppPaths& paths, const std::string& themeName) {
  return IsDefaultTheme(themeName) ? paths.MediaDir() : ThemeFolder(paths, themeName);
}

// Reads four bytes with the lowest first: 03 00 00 00 gives 3. There is no bounds check, so the
// caller must make sure that at + 4 does not pass the end.
uint32_t Word(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

// The index writer's output must be a whole index with one entry per game.
void CheckMenuIndexFile(const std::string& path, int games) {
  const std::string b = TFileStream::ReadAll(path);
  // A tiny or empty file gets its own message, apart from the ones for a file that has content but
  // the wrong structure.
  if (b.size() < 128) throw EZevroError(Lang.Text("Config file is 0 kb, please retry."));
  auto bad = [&](const std::string& why) {
    throw EZevroError(Quoted(path) + " is not a complete menu index: " + why);
  };
  // The size test stands first and protects the reads behind it, as well as the count at offset 12
  // below.
  if (b.size() < 280 || b.compare(0, 4, "XDIw") != 0 || Word(b, 4) != 1 || Word(b, 8) != 3)
    bad("its header is not one");
  const uint32_t count = Word(b, 12);
  if (count != static_cast<uint32_t>(games))
    bad("it holds " + std::to_string(count) + " entries for " + std::to_string(games) + " games");
  // Entries follow the 280-byte header, each starting with its own total length. Two entries of 78
  // and 100 bytes move `at` from 280 to 358 and 458, and the file must then end at 458.
  size_t at = 280;
  for (uint32_t n = 0; n < count; ++n) {
    // With fewer than four bytes left the length is taken as 0 and fails the minimum of 78. Since
    // no accepted length passes the end, `at` stays within b.size() and the subtraction cannot
    // wrap.
    const uint32_t length = at + 4 <= b.size() ? Word(b, at) : 0;
    if (length < 78 || length > b.size() - at) bad("entry " + std::to_string(n + 1) + " is cut short");
    at += length;
  }
  // Catches a file whose entries are all whole but which goes on after the last one counted.
  if (at != b.size()) bad(std::to_string(b.size() - at) + " bytes follow its last entry");
}

// Runs the index writer on "creator.dll" in `folder`, bounded, and checks its "creator.dlx".
void RunMenuIndexWriter(const AppPaths& paths, const std::string& folder, int games,
                        std::chrono::milliseconds timeout, work::IWorkDisplay& display) {
  // Made absolute because the process works in `folder`, where a relative path would point
  // somewhere else.
  const std::string tollan = std::filesystem::absolute(paths.TollanPath()).string();
  display.SetLabel(kFileNameLabel, tollan);
  display.Pump();
  // The file names are relative to `folder`. The callback keeps the display alive during the wait
  // and raises an abort out of it.
  const TProcessResult run = RunProcess(tollan, {"creator.dll", "creator.dlx"}, folder, timeout, [&] {
    display.Pump();
    work::ThrowIfAborted(display);
  });
  // Succeeds only on a normal exit with code 0; an end by signal is reported with the signal's
  // number instead of an exit code.
  if (!run.Exited || run.ExitCode != 0) {
    const std::string how =
        run.Exited ? "exit code " + std::to_string(run.ExitCode) : "signal " + std::to_string(run.Signal);
    // Trailing line ends are cut so that the message does not finish with empty lines, and output
    // consisting only of them counts as none.
    std::string said = run.Output;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    throw EZevroError(Quoted(tollan) + " failed (" + how + ")" + (said.empty() ? "" : ":\n" + said));
  }
  // An exit code of 0 is not taken as proof; the file is still checked for structure and for the
  // number of games.
  CheckMenuIndexFile(folder + "/creator.dlx", games);
}

void Copied(work::IWorkDisplay& display, const std::string& target) {
  display.SetLabel(kFileNameLabel, target);
  display.Pump();
  work::ThrowIfAborted(display);
}

// The folders and media copies of the layout into t (ending in "/"); the old pictures go.
void CopyMenuXFiles(const AppPaths& paths, const std::string& t, const std::string& themeName,
                    work::IWorkDisplay& display) {
  // Parents come first, because MakeFolder creates one level only. Folders from an earlier run are
  // accepted.
  MakeFolder(t + "MenuX");
  MakeFolder(t + "MenuX/media");
  MakeFolder(t + "MenuX/sshot");
  for (const TMediaCopy& c : kMenuXCopies) {
    CopyMediaFile(paths.MediaDir(), c.Source, t + std::string(c.Target));
    Copied(display, t + std::string(c.Target));
  }
  const std::string pictures = ThemePictures(paths, themeName);
  for (const TMediaCopy& c : kMenuXThemeCopies) {
    CopyMediaFile(pictures, c.Source, t + std::string(c.Target));
    Copied(display, t + std::string(c.Target));
  }
  // Must happen before WriteMenuXIndex, which puts the new pictures into this same folder.
  ClearFolder(t + "MenuX/sshot", false);
}

// The game pictures, "creator.dll", the index writer's run and "MenuX/menu.xdi" in t (ending in "/").
// dirs[i] is game i's folder on the disc as stored.
void WriteMenuXIndex(const TGameHolder& games, const AppPaths& paths, const std::string& t,
                     const std::string& themeName, const std::vector<std::string>& dirs,
                     const TWorkFolder& run, const TDiscWriterOptions& options, work::IWorkDisplay& display) {
  const std::string index = t + "MenuX/menu.xdi";
  // The old index goes before the pictures change, so a run that fails later does not leave an
  // index that names files no longer there. A missing index is the normal case for a new folder.
  if (::unlink(index.c_str()) != 0 && errno != ENOENT)
    throw EZevroError(Quoted("menu.xdi") + " " + Lang.Text("can not be created!"));

  const std::string sshot = t + "MenuX/sshot/";
  TPictureNames names(kDefaultPicture);
  // The default picture is copied for the first game that needs it and then shared; when every
  // game has its own, it is not copied at all.
  bool defaultCopied = false;
  std::string list;
  for (int i = 0; i < games.Count(); ++i) {
    const TGame& game = games.GetGame(i);
    // Each record already ends with a line break, so this extra one forms an empty line between
    // two games, with none before the first or after the last.
    if (i > 0) list += "\r\n";
    list += "TITLE=" + MenuText(game.MenuName) + "\r\n";
    list += "INFO=" + MenuText(IsBlankText(game.Description) ? game.MenuName : game.Description) + "\r\n";
    if (!IsBlankText(game.Picture)) {
      display.SetLabel(kFileNameLabel, game.Picture);
      display.Pump();
      const TMenuPicture picture = PrepareMenuPicture(game.Picture);
      // Positions start at 1 here, so the second game's replacement name is "game2.png". The file
      // and the GFX line must both use the picked name, not the prepared one.
      const std::string gfx = names.Pick(picture.Name, static_cast<size_t>(i) + 1);
      WriteNewFile(sshot + gfx, picture.Bytes);
      list += "GFX=" + gfx + "\r\n";
    } else {
      if (!defaultCopied)
        CopyMediaFile(ThemePictures(paths, themeName), kDefaultPicture, sshot + kDefaultPicture);
      defaultCopied = true;
      list += std::string("GFX=") + kDefaultPicture + "\r\n";
    }
    // Written as stored, without MenuText, since it has to match the folder on the disc byte for
    // byte. CheckDiscFolderNames has already refused control characters, so the name cannot break
    // the line.
    list += "DIR=" + dirs[static_cast<size_t>(i)] + "\r\n";
    work::ThrowIfAborted(display);
  }
  // The list and the raw index stay in the work folder; only an index that passed
  // CheckMenuIndexFile is copied into the menu.
  WriteNewFile(run / "creator.dll", list);
  RunMenuIndexWriter(paths, run.Path(), games.Count(), options.TollanTimeout, display);
  CopyFileChecked(run / "creator.dlx", index);
  Copied(display, index);
}

std::vector<std::string> GamePaths(const TGameHolder& games) {
  std::vector<std::string> out;
  for (int i = 0; i < games.Count(); ++i) out.push_back(games.GetGame(i).GamePath);
  return out;
}

std::string CannotCreateTmp(const AppPaths& paths) {
  return Quoted(paths.TmpDir()) + " " + Lang.Text("can not be created!");
}

}  // namespace

void TGameHolder::CheckMenuXMedia(const AppPaths& paths, const std::string& themeName) const {
  const std::string tollan = paths.TollanPath();
  // Existence and the right to execute are tested separately, so that a file lacking permission is
  // not reported as missing.
  if (::access(tollan.c_str(), F_OK) != 0)
    throw EZevroError(Quoted(tollan) + " " + Lang.Text("Cannot be found."));
  if (::access(tollan.c_str(), X_OK) != 0)
    throw EZevroError(Quoted(tollan) + " cannot be started. " + SystemErrorText(errno));
  std::vector<TMediaFolder> folders = {{paths.MediaDir(), kMenuXMedia}};
  if (!IsDefaultTheme(themeName))
    folders.push_back({ExpectedThemeFolder(paths, themeName), kMenuXThemeFiles});
  CheckMediaFolders(folders);
}

// An unreadable or missing path counts as no folder, because the error goes into `ec` instead of
// being raised. An empty game list gives true.
bool TGameHolder::CanCreateMenuXFiles() const {
  for (const auto& game : FGames) {
    std::error_code ec;
    if (!std::filesystem::is_directory(game->GamePath, ec)) return false;
  }
  return true;
}

work::TWorkOutcome TGameHolder::CreateMenuXFiles(const AppPaths& paths, const std::string& targetFolder,
                                                 const std::string& themeName, work::IWorkDisplay& display,
                                                 const TDiscWriterOptions& options) const {
  return EndWork(display, targetFolder, work::RunWork([&] {
                   CheckFilesTarget(*this, targetFolder);
                   CheckMenuXMedia(paths, themeName);
                   CheckGamePictures(*this);
                   const std::vector<std::string> gamePaths = GamePaths(*this);
                   std::vector<std::string> dirs;
                   // FolderGameDiscName gets the position counted from 1, unlike
                   // build.DiscFolderName in CreateMenuXImage, which gets the index from 0. The
                   // names only feed the check and the DIR lines here; the games themselves are
                   // not copied.
                   for (size_t i = 0; i < gamePaths.size(); ++i)
                     dirs.push_back(FolderGameDiscName(gamePaths[i], i + 1));
                   CheckDiscFolderNames(dirs, gamePaths, kMenuXRootNames, true);
                   work::ThrowIfAborted(display);

                   // Even with a target folder a work folder is needed, for the list and the index
                   // writer's output. It is made after the checks, so a refused run has not
                   // touched the target.
                   const TWorkFolder run(paths, CannotCreateTmp(paths));
                   const std::string t = WithSlash(targetFolder);
                   CopyMenuXFiles(paths, t, themeName, display);
                   WriteMenuXIndex(*this, paths, t, themeName, dirs, run, options, display);
                 }));
}

work::TWorkOutcome TGameHolder::CreateMenuXImage(const AppPaths& paths, const std::string& imageFile,
                                                 const std::string& themeName, work::IWorkDisplay& display,
                                                 const TDiscWriterOptions& options) const {
  return EndWork(display, imageFile, work::RunWork([&] {
                   ShowImageBuildLabels(display, imageFile);
                   CheckImageTarget(*this, imageFile, options.Volumes);
                   CheckMenuXMedia(paths, themeName);
                   CheckGamePictures(*this);
                   TMultigameBuild build;
                   // All games are added before a name is asked for, and dirs[i] keeps the order
                   // of FGames that WriteMenuXIndex relies on.
                   for (const auto& game : FGames) build.AddGame(game->GamePath);
                   std::vector<std::string> dirs;
                   for (size_t i = 0; i < build.Count(); ++i) dirs.push_back(build.DiscFolderName(i));
                   CheckDiscFolderNames(dirs, GamePaths(*this), kMenuXRootNames, true);
                   work::ThrowIfAborted(display);
                   if (!ConfirmOverwrite(imageFile)) throw EAbort();

                   const TWorkFolder run(paths, CannotCreateTmp(paths));
                   // The layout is built one level down, so "creator.dll" and "creator.dlx" lie
                   // beside the folder handed to build.Write and not inside it.
                   const std::string root = run.MakeFolder("disc");
                   CopyMenuXFiles(paths, root + "/", themeName, display);
                   WriteMenuXIndex(*this, paths, root + "/", themeName, dirs, run, options, display);
                   // Comes last, when "menu.xdi" and the pictures are in place under `root`; `run`
                   // is still alive and keeps the folder there meanwhile.
                   build.Write(root, imageFile, display);
                 }));
}

}  // namespace uMultigame
