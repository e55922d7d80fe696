#pragma once
// The theme import without its dialog: the theme folders the user picked, their names, and the
// import that copies them into the installed themes and adds them to the settings.
#include "multigame/ThemeStep.h"

#include <string>
#include <vector>

class AppPaths;
struct TConfig;

namespace themes {

// One theme folder to import.
struct TImportRow {
  std::string Name;        // at first the folder's own name
  bool Installed = false;  // a theme of that name (ignoring case) was installed when the row was added
  std::string SourceFolder;
};

class TThemeImport {
 public:
  // Imports into paths' themes folder; config's theme list is extended and written to its file.
  TThemeImport(const AppPaths& paths, TConfig& config);

  std::vector<TImportRow> Rows;

  // Appends a row for folder, which must hold screen.png, wait.png and icon1.png (in any case); the
  // step's Row is the new row.
  TThemeStep Add(const std::string& folder);
  // Renames a row to name as typed (cut to kThemeNameMaxLength characters); a blank or unusable
  // name is refused. Installed is not looked at again.
  TThemeStep Rename(int row, const std::string& name);
  // The question before a row is removed.
  std::string RemoveQuestion(int row) const;
  void Remove(int row);
  // The row's main and loading screens for the preview; empty when the file is gone.
  std::string MainScreenFile(int row) const;
  std::string LoadingScreenFile(int row) const;

  // Checks every row first (a name installed already, twice among the rows, unusable, or taken in
  // the themes folder; pictures gone), then installs row by row and writes the settings. A row that
  // fails leaves nothing of itself; the rows installed before it are kept, written to the settings
  // and taken out of Rows, and the step names the failed row. Done: the information
  // "\"N\" Themes imported".
  TThemeStep Import();

 private:
  const AppPaths& FPaths;
  TConfig& FConfig;
};

}  // namespace themes
