/*
 * Installs picked theme folders by copying three pictures from each into a new folder and adding
 * its name to the settings. Add and Rename prepare Rows, and Import consumes them in three stages:
 * check every row, make the folders, write the settings. The in-memory theme list and the folders
 * on disk must agree, so each failure undoes exactly what would be left unmatched. Steps carry the
 * index of the row concerned, which lets the caller point at it.
 */
#include "multigame/ThemeImport.h"

#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "multigame/ThemeName.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "platform/NoCase.h"
#include "platform/TextCodec.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace themes {

namespace {

// The pictures as a theme folder must hold them (found ignoring case) and as the import names them.
struct TPicture {
  const char* Source;
  const char* Target;
};
constexpr TPicture kPictures[] = {
    {"screen.png", kScreenPicture},
    {"wait.png", kWaitPicture},
    {"icon1.png", kIconPicture},
};

std::string FolderName(const std::string& folder) {
  fs::path p(folder);
  // A path ending in a slash has no last component: "Themes/Blue/" first becomes "Themes/Blue",
  // which then gives "Blue".
  if (!p.has_filename()) p = p.parent_path();
  return p.filename().string();
}

// The path of the picture in folder, found ignoring case; empty when it is not a file there.
std::string FindPicture(const std::string& folder, const char* name) {
  const std::string path = ResolveNoCase(folder, name);
  std::error_code ec;
  // A folder bearing the picture's name does not count. The error code keeps an unreadable path
  // from throwing; it is simply treated as not found.
  return !path.empty() && fs::is_regular_file(path, ec) ? path : std::string();
}

// The error for the first picture folder lacks; empty when it has all three.
std::string MissingPicture(const std::string& folder) {
  for (const TPicture& picture : kPictures)
    if (FindPicture(folder, picture.Source).empty())
      return Quoted((fs::path(folder) / picture.Source).string()) + " " + Lang.Text("does not exists!");
  return {};
}

std::string CannotCreate(const std::string& name) {
  return Quoted(name) + " " + Lang.Text("can not be created!");
}

// s cut after max characters (UTF-8 sequences counted as one).
std::string CutToChars(const std::string& s, int max) {
  int chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. The cut falls at the
    // first byte of character max + 1, so no sequence is split: with max 2, "aéb" is cut at byte 3
    // and keeps "aé".
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == max) return s.substr(0, i);
  }
  return s;
}

}  // namespace

TThemeImport::TThemeImport(const AppPaths& paths, TConfig& config) : FPaths(paths), FConfig(config) {}

TThemeStep TThemeImport::Add(const std::string& folder) {
  if (std::string missing = MissingPicture(folder); !missing.empty()) return TThemeStep::Error(missing);
  TImportRow row;
  // The folder's name is taken unchecked; if it is unusable the row still appears, and Import
  // refuses it unless it is renamed.
  row.Name = FolderName(folder);
  row.SourceFolder = folder;
  for (const std::string& installed : FConfig.Themes)
    if (SameAsciiNoCase(installed, row.Name)) row.Installed = true;
  Rows.push_back(std::move(row));
  return TThemeStep::Done({}, int(Rows.size()) - 1);
}

TThemeStep TThemeImport::Rename(int row, const std::string& name) {
  if (row < 0 || row >= int(Rows.size())) return TThemeStep::Done();
  if (name.find_first_not_of(" \t\r\n") == std::string::npos)
    return TThemeStep::Error(Lang.Text("Enter a new name for this theme"), row);
  const std::string cut = CutToChars(name, kThemeNameMaxLength);
  // The cut name is checked, not the typed one, because the cut may end on a blank that stood
  // inside the longer name.
  if (!IsValidThemeName(cut)) return TThemeStep::Error(InvalidThemeNameText(cut), row);
  Rows[row].Name = cut;
  return TThemeStep::Done({}, row);
}

std::string TThemeImport::RemoveQuestion(int row) const {
  // The row must exist: at() throws for a bad index, whereas Remove ignores one.
  return Quoted(Rows.at(row).Name) + " \n" + Lang.Text("Remove?");
}

void TThemeImport::Remove(int row) {
  if (row >= 0 && row < int(Rows.size())) Rows.erase(Rows.begin() + row);
}

std::string TThemeImport::MainScreenFile(int row) const {
  return FindPicture(Rows.at(row).SourceFolder, "screen.png");
}

std::string TThemeImport::LoadingScreenFile(int row) const {
  return FindPicture(Rows.at(row).SourceFolder, "wait.png");
}

TThemeStep TThemeImport::Import() {
  const std::string imported = " " + Lang.Text("Themes imported");
  if (Rows.empty()) return TThemeStep::Error(Quoted("0") + imported);
  for (const std::string& installed : FConfig.Themes)
    for (size_t r = 0; r < Rows.size(); ++r)
      if (SameAsciiNoCase(installed, Rows[r].Name))
        return TThemeStep::Error("Theme " + Quoted(installed) + " " + Lang.Text("is allready selected!"),
                                 int(r));

  // Every row is checked before anything is made, so a refused row leaves nothing behind.
  const std::string themesDir = FPaths.ThemesDir();
  for (size_t r = 0; r < Rows.size(); ++r) {
    const TImportRow& row = Rows[r];
    if (!IsValidThemeName(row.Name)) return TThemeStep::Error(InvalidThemeNameText(row.Name), int(r));
    // Compares with the rows above only, which covers every pair once; of two equal names the
    // later row is reported.
    for (size_t earlier = 0; earlier < r; ++earlier)
      if (SameAsciiNoCase(Rows[earlier].Name, row.Name))
        return TThemeStep::Error(CannotCreate(row.Name), int(r));
    // The readers find a theme's folder ignoring case, so "blue" takes the place of "Blue".
    if (!ResolveNoCase(themesDir, row.Name).empty()) return TThemeStep::Error(CannotCreate(row.Name), int(r));
    if (std::string missing = MissingPicture(row.SourceFolder); !missing.empty())
      return TThemeStep::Error(missing, int(r));
  }
  std::error_code ec;
  fs::create_directories(themesDir, ec);
  // The return value of create_directories is not used, since it is false when the folder already
  // exists. What counts is that no error came and a folder is there.
  if (ec || !fs::is_directory(themesDir, ec)) return TThemeStep::Error(CannotCreate(themesDir));

  // Kept so that the list can be put back whole if the settings cannot be written.
  const std::vector<std::string> themesBefore = FConfig.Themes;
  std::vector<std::string> made;
  TThemeStep failed;
  size_t done = 0;
  for (; done < Rows.size(); ++done) {
    const TImportRow& row = Rows[done];
    const fs::path target = fs::path(themesDir) / row.Name;
    // A false result without an error means the folder already exists, and this also counts as
    // failure. The removal below therefore only touches a folder made in this very pass.
    if (!fs::create_directory(target, ec) || ec) {
      failed = TThemeStep::Error(CannotCreate(row.Name), int(done));
      break;
    }
    bool copied = true;
    for (const TPicture& picture : kPictures) {
      // Looked up again, since a picture may have gone after the check.
      const std::string source = FindPicture(row.SourceFolder, picture.Source);
      if (source.empty() ||
          !fs::copy_file(source, target / picture.Target, fs::copy_options::overwrite_existing, ec) || ec) {
        copied = false;
        break;
      }
    }
    if (!copied) {
      fs::remove_all(target, ec);
      failed = TThemeStep::Error(Lang.Text("cannot copy file") + " " + Quoted(row.SourceFolder), int(done));
      break;
    }
    // Reached only with all three pictures in place, so both lists hold complete themes.
    made.push_back(target.string());
    FConfig.Themes.push_back(row.Name);
  }

  // Also runs when a later row failed, so that the themes installed before it are listed in the
  // settings.
  if (done > 0) {
    try {
      WriteConfig(FPaths, FConfig);
    } catch (const std::exception& e) {
      // Unlisted theme folders could never be imported again: take them back.
      for (const std::string& folder : made) fs::remove_all(folder, ec);
      // Rows is left alone here, so the same import can be tried again.
      FConfig.Themes = themesBefore;
      return TThemeStep::Error(e.what());
    }
  }
  if (!failed.Ok) {
    // The installed rows go, which moves the failed one to the front: if the third of three rows
    // fails, done is 2, two rows are erased and its index changes from 2 to 0.
    Rows.erase(Rows.begin(), Rows.begin() + long(done));
    failed.Row = 0;
    return failed;
  }
  return TThemeStep::Done(Quoted(std::to_string(Rows.size())) + imported);
}

}  // namespace themes
