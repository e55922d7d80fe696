#pragma once
// What the MenuX and MXM disc writers share: the target checks, the media look-up and check, checked
// copies, the rule for the games' folder names on the disc, the menu texts in cp1252, and the menu
// pictures under names of their own.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Work.h"

class AppPaths;
struct IVolumeFacts;

namespace uMultigame {

class TGame;
class TGameHolder;

// One file a writer copies: its name below a media or theme folder (looked up ignoring case) and where
// it goes below the menu's root (spelt as the disc layout gives it).
struct TMediaCopy {
  std::string_view Source;
  std::string_view Target;
};

// The folder a media file comes from, with the file names the writer needs from it.
struct TMediaFolder {
  std::string Folder;
  std::vector<std::string_view> Names;
};

// Raises "Media files are not complete or missing" followed by one line per missing file (its path as
// expected) when any file of the folders cannot be found.
void CheckMediaFolders(const std::vector<TMediaFolder>& folders);

// The theme's folder: the installed themes first, then the shipped ones, the name looked up ignoring
// case; "" when there is none (or the name cannot be a folder name). "Default" (any case) is no theme.
bool IsDefaultTheme(const std::string& themeName);
std::string ThemeFolder(const AppPaths& paths, const std::string& themeName);
// Where a missing theme is expected, for the media message.
std::string ExpectedThemeFolder(const AppPaths& paths, const std::string& themeName);

// Copies folder/source (found ignoring case) to target, replacing it; every failure raises
// "cannot copy file "<source>"" with the reason.
void CopyMediaFile(const std::string& folder, std::string_view source, const std::string& target);
void CopyFileChecked(const std::string& source, const std::string& target);
// Writes bytes to a new file at path, replacing one that is there; failures raise the file error.
void WriteNewFile(const std::string& path, const std::string& bytes);
// Makes the folder when it is not there; raises "\"path\" can not be created!" otherwise.
void MakeFolder(const std::string& path);

// The image target of both writers, before anything is created: not one of the games' images, not
// inside a game folder, a file system that holds the image's size, enough free space.
void CheckImageTarget(const TGameHolder& games, const std::string& imageFile, IVolumeFacts* volumes);
// A folder target of "Create files": every game a folder, and the target neither one of them nor
// inside one.
void CheckFilesTarget(const TGameHolder& games, const std::string& targetFolder);
// Every game picture that is set must be a file.
void CheckGamePictures(const TGameHolder& games);
// Asks before an existing image is replaced; false when the user said No.
bool ConfirmOverwrite(const std::string& imageFile);

// Refuses folder names (stored bytes, one per game, in game order) that the disc cannot carry for its
// menu: the same name twice (letters a-z folded, as the console compares names), a name the menu's own
// root uses, a backslash or a control character; with `menuIndex` also a leading blank, which the
// index writer would drop from DIR.
void CheckDiscFolderNames(const std::vector<std::string>& names, const std::vector<std::string>& gamePaths,
                          const std::vector<std::string_view>& menuRootNames, bool menuIndex);

// A menu text as the menu files hold it: control characters (CR, LF, tab, NUL, ...) as blanks, then
// cp1252 with "?" for what it lacks.
std::string MenuText(const std::string& text);
// The same as XML character data: "&", "<" and ">" escaped.
std::string MenuXmlText(const std::string& text);
// Empty or only blanks and control characters.
bool IsBlankText(const std::string& text);

// Names for the game pictures in one folder of the menu: the prepared file's own name when it is plain
// ASCII and not taken yet (ignoring case), otherwise "game<N>.png"; the default picture's name is never
// given to a game.
class TPictureNames {
 public:
  explicit TPictureNames(std::string defaultPicture) { FTaken.push_back(std::move(defaultPicture)); }
  std::string Pick(const std::string& wanted, size_t position);

 private:
  bool Taken(const std::string& name) const;
  std::vector<std::string> FTaken;
};

// A game's menu picture made a PNG of less than 323,584 bytes, with the file name the preparation gives
// it (a small ".png" keeps its own, anything else takes the extension ".png"). The source and the game
// are never changed.
struct TMenuPicture {
  std::string Name;
  std::string Bytes;
};
TMenuPicture PrepareMenuPicture(const std::string& picture);

// The six lines of a game's "MXM_Entry.xml" (cp1252, CR LF, no declaration); the description falls back
// to the menu name when it is blank.
std::string MXMEntryText(const TGame& game);

// Ends a writer's run: the outcome's state on the display (for `item`), a last repaint.
work::TWorkOutcome EndWork(work::IWorkDisplay& display, const std::string& item, work::TWorkOutcome outcome);

}  // namespace uMultigame
