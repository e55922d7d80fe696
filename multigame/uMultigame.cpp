/*
 * Keeps the games of one disc within its size, prepares their menu pictures and loads and saves
 * the project as a job file. AddGame builds and measures a game and passes it to Add, which checks
 * it against the list and raises the used total; LoadFromFile sends its jobs down the same path.
 * The holder's setters, Add and Delete store a change first and then call the slot, so a listener
 * finds the new state. The disc size must be set before games are added, since Add measures
 * against it.
 */
#include "multigame/uMultigame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools.h"
#include "picture/Picture.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"
#include "platform/JobFile.h"
#include "platform/ListIndex.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

namespace uMultigame {

using zt::picture::TPicture;

namespace {

std::string DuplicateNameMessage(const std::string& name) {
  return Lang.Text("Name") + ": " + Quoted(name) + " " + Lang.Text("is allready selected!");
}

}  // namespace

// ---- games ---------------------------------------------------------------------------------

TGame::TGame() : Image(std::make_unique<TxISO>()) {}
// Defined here because the unique_ptr needs the complete TxISO to delete it, and the header only
// declares that class.
TGame::~TGame() = default;

std::string ShrinkPicture(const TPicture& full, size_t encodedSize, const TPngEncoder& encode,
                          const std::string& fileName) {
  // Below the target the loop would not run and the result would be an empty string, so callers
  // must compare sizes first, as PreparePictureBytes does.
  if (encodedSize < kPictureTargetSize)
    throw std::invalid_argument("ShrinkPicture: the picture is small enough already");
  const int width = full.Width(), height = full.Height();
  int a = 10, b = 10, c = 10;
  // Large encodings skip the gentle stages: from 647168 bytes the passes start with b, from
  // 1294336 with c.
  if (encodedSize >= kPictureStageSize) a = 2;
  if (encodedSize / 2 >= kPictureStageSize) b = 2;
  // Gives the pixels to take off a side. For a side of 1000, a = 10, 8, 6, 4 leaves 900, 875, 834,
  // 750; then b = 10, 8, 6, 4 leaves 400, 375, 334, 250; then c = 10, 8, 6 leaves 150, 125, 84.
  // The divisions round down, so a side of at least one pixel keeps at least one.
  auto cut = [&](int d) {
    if (a > 2) return d / a;
    if (b > 2) return d / 2 + d / b;
    return (d / 2) / 2 + d / 2 + d / c;
  };
  std::string png;
  size_t size = encodedSize;
  while (size >= kPictureTargetSize) {
    // The pass with c = 6 keeps 1/12 of each side; the next would keep nothing.
    if (a <= 2 && b <= 2 && c <= 4)
      throw EZevroError(Quoted(fileName) + " is too large for a menu picture, even at 1/12 of its size");
    // Each pass starts again from the full picture, so the losses of earlier passes do not add up.
    png = encode(full.ResizedNearest(width - cut(width), height - cut(height)));
    size = png.size();
    if (a > 2)
      a -= 2;
    else if (b > 2)
      b -= 2;
    else
      c -= 2;
  }
  return png;
}

TPreparedPicture PreparePictureBytes(const std::string& source, const TPngEncoder& encode) {
  const std::string ext = zt::picture::PictureExtension(source);
  std::string s1 = TFileStream::ReadAll(source);
  // A ".png" of 322561 to 323583 bytes is too large to keep in place but below the target, so its
  // bytes come back as they are, without a new encoding.
  if (ext == ".png" && s1.size() <= kPictureKeepSize) return {true, {}};
  if (ext != ".png") s1 = encode(TPicture::Decode(s1, ext, source));
  if (s1.size() < kPictureTargetSize) return {false, std::move(s1)};
  // Shrinking starts from the PNG bytes, whatever the source format was, because s1 holds the
  // encoded form by now and its size picks the first stage.
  const TPicture full = TPicture::Decode(s1, ".png", source);
  return {false, ShrinkPicture(full, s1.size(), encode, source)};
}

void TGame::PreparePicture(const AppPaths& paths) {
  const TPreparedPicture prepared =
      PreparePictureBytes(Picture, [](const TPicture& p) { return p.EncodePng(); });
  if (prepared.Unchanged) return;
  const std::filesystem::path tmp(paths.TmpDir());
  std::error_code ignored;  // a folder that cannot be made shows up as the write's error
  std::filesystem::create_directories(tmp, ignored);
  const std::string target = (tmp / zt::picture::PictureFileNameWith(Picture, ".png")).string();
  TReplacingFile::WriteWhole(target, prepared.Png);
  Picture = target;
}

// ---- the project ---------------------------------------------------------------------------

TGameHolder::TGameHolder() = default;
TGameHolder::~TGameHolder() = default;

// The holder is const but the game is not: callers can change the game they get.
TGame& TGameHolder::GetGame(int index) const {
  return *ListItem(FGames, index);
}

TGame& TGameHolder::AddGame(const std::string& name, const std::string& description,
                            const std::string& gamePath, const std::string& picture) {
  auto game = std::make_unique<TGame>();
  struct stat st {};
  if (gamePath.empty() || ::stat(gamePath.c_str(), &st) != 0)
    throw EZevroError(Quoted(gamePath) + " " + Lang.Text("does not exists!"));
  game->SetMenuName(name);
  game->SetDescription(description);
  game->SetGamePath(gamePath);
  game->SetPicture(picture);
  // Folders and images are both counted in whole megabytes, rounded down, so that their sizes can
  // be added up.
  if (S_ISDIR(st.st_mode)) {
    TDirectoryInfo info;
    GetDirectoryInfo(gamePath, true, info);
    game->SetSizeMB(info.Size / 1024 / 1024);
  } else {
    // Only a regular file can be an image; opening a pipe or a device here could hang.
    if (S_ISREG(st.st_mode)) game->Image->Open(gamePath);
    if (!S_ISREG(st.st_mode) || !game->Image->Valid)
      throw EZevroError(Quoted(gamePath) + " " + Lang.Text("does not seem like a XISO-File"));
    game->SetSizeMB(game->Image->TotalSize / 1048576);
  }
  return Add(std::move(game));
}

// Names and paths compare as the menu tools always did: letters A-Z ignoring case.
void TGameHolder::CheckUniqueName(const std::string& name, const TGame* skip) const {
  // `skip` is the game being edited, which may keep its own name or change only its case.
  for (const auto& other : FGames)
    if (other.get() != skip && SameAsciiNoCase(other->MenuName, name))
      throw EZevroError(DuplicateNameMessage(name));
}

// The game is owned by the parameter until push_back, so a throw from the checks frees it and
// leaves the list and the total as they were.
TGame& TGameHolder::Add(std::unique_ptr<TGame> game) {
  for (const auto& other : FGames) {
    if (SameAsciiNoCase(other->MenuName, game->MenuName))
      throw EZevroError(DuplicateNameMessage(game->MenuName));
    if (SameAsciiNoCase(other->GamePath, game->GamePath))
      throw EZevroError(Lang.Text("Select game-folder") + " " + Lang.Text("is allready selected!"));
  }
  // An exact fit is allowed: with 3000 of 4000 MB used, a game of 1000 MB goes in and one of 1001
  // MB is refused.
  if (UsedSizeMB + game->SizeMB > DiscSizeMB) throw EZevroError(Lang.Text("Not enough space for this game!"));
  FGames.push_back(std::move(game));
  // The list holds pointers, so this reference stays good when the vector grows later, until the
  // game is deleted.
  TGame& added = *FGames.back();
  SetUsedSizeMB(UsedSizeMB + added.SizeMB);
  if (OnGameAdded) OnGameAdded(added);
  return added;
}

TGame* TGameHolder::FindByPath(const std::string& path) const {
  // Add refuses a path already in the list but EditGame checks only the name, so games can share a
  // path; searching from the back gives the last one.
  for (auto it = FGames.rbegin(); it != FGames.rend(); ++it)
    if (SameAsciiNoCase((*it)->GamePath, path)) return it->get();
  return nullptr;
}

void TGameHolder::EditGame(const std::string& name, const std::string& description,
                           const std::string& gamePath, const std::string& picture, TGame& game) {
  // Comes before the setters so that a refused name leaves the game wholly unchanged.
  CheckUniqueName(name, &game);
  game.SetGamePath(gamePath);
  game.SetMenuName(name);
  game.SetDescription(description);
  game.SetPicture(picture);
}

int TGameHolder::IndexOf(const TGame& game) const {
  for (size_t i = 0; i < FGames.size(); ++i)
    if (FGames[i].get() == &game) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<TGame> TGameHolder::Delete(int index) {
  (void)GetGame(index);  // range check
  // The local pointer keeps the game alive while the slots run, although the list no longer holds
  // it.
  std::unique_ptr<TGame> game = std::move(FGames[static_cast<size_t>(index)]);
  FGames.erase(FGames.begin() + index);
  const int64_t size = game->SizeMB;
  SetUsedSizeMB(UsedSizeMB - size);
  if (OnGameRemoved) OnGameRemoved(game->GamePath, game->MenuName, size);
  return game;
}

void TGameHolder::Remove(TGame& game) {
  // The returned pointer is dropped here, which frees the game, so the caller's reference is dead
  // afterwards. For a game not in the list IndexOf gives -1, which Delete puts to its range check
  // before touching anything.
  Delete(IndexOf(game));
}

void TGameHolder::SetDiscSizeMB(int64_t sizeMB) {
  // Games already in the list are not measured against the new size; it counts from the next Add
  // on.
  DiscSizeMB = sizeMB;
  if (OnDiscSizeChanged) OnDiscSizeChanged(sizeMB);
}

void TGameHolder::SetSkin(const std::string& name) {
  Skin = name;
  if (OnSkinChanged) OnSkinChanged(name);
}

void TGameHolder::SetUsedSizeMB(int64_t sizeMB) {
  UsedSizeMB = sizeMB;
  if (OnUsedChanged) OnUsedChanged(sizeMB);
}

// ---- job files -----------------------------------------------------------------------------

void TGameHolder::LoadFromFile(const std::string& fileName) {
  const TIniFile ini(fileName);
  const int count = jobfile::JobCount(ini);
  // Checked before the setters, so a file without jobs leaves the project as it was.
  if (count <= 0) throw EZevroError("There are no jobs in this file");
  SetSkin(ini.ReadString("Multigame", "ThemeSkin", "Default"));
  // Must come before the jobs, because Add compares with DiscSizeMB. Without a "Disksize" entry
  // the size is 0, and a game of 1 MB or more is refused.
  SetDiscSizeMB(ini.ReadInteger("Multigame", "Disksize", 0));
  jobfile::ForEachJob(count, [&](const std::string& section) {
    // The key is spelled "discription" here and in SaveToFile; changing either one alone would
    // lose the descriptions.
    AddGame(ini.ReadString(section, "name", ""), ini.ReadString(section, "discription", ""),
            jobfile::ReadPath(ini, section, "gamefolder"), jobfile::ReadPath(ini, section, "image"));
  });
}

void TGameHolder::SaveToFile(const std::string& fileName) const {
  // The size is written as an int, so 2147483648 would not survive the cast below; it is refused
  // before the file is touched.
  if (DiscSizeMB < INT32_MIN || DiscSizeMB > INT32_MAX)
    throw EZevroError("Range check error: the disc size of " + std::to_string(DiscSizeMB) +
                      " MB cannot be saved in a job file");
  jobfile::Write(
      fileName, Count(),
      [&](TIniFile& ini, const std::string& section, int i) {
        const TGame& game = GetGame(i);
        ini.WriteString(section, "name", game.MenuName);
        ini.WriteString(section, "discription", game.Description);
        ini.WriteString(section, "image", game.Picture);
        ini.WriteString(section, "gamefolder", game.GamePath);
      },
      [&](TIniFile& ini) {
        ini.WriteString("Multigame", "ThemeSkin", Skin);
        ini.WriteInteger("Multigame", "Disksize", static_cast<int>(DiscSizeMB));
      });
}

}  // namespace uMultigame
