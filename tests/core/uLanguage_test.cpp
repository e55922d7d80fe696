/*
 * Checks the table of user-interface texts in TLanguage and the global Lang that serves them. The
 * first test works on the table alone: key, index and built-in English text must agree for each
 * index below Count. The second calls LoadLanguage repeatedly, and each load replaces what the one
 * before left in Lang. A lookup goes from the section of the chosen language to the built-in
 * English text and, for a text that is no key, to the text itself.
 */
#include "core/uLanguage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <set>

// A key's position is its identity: Lang[130] and the map of differing texts address texts by
// number, so a key added or moved in the middle shifts those after it and fails here.
TEST(Language, TheTextsInIndexOrder) {
  // Every key in index order, joined; the list is checked letter for letter.
  const char* keys =
      "Add|Edit|Start|ISO Extraction|Extract to|Size|Status|XBE-Title|Files|Folders|ISO Creation|Source "
      "Folder|"
      "Target Folder|Filename|Total ISO's|Total size|Name|Discription|Game folder|Image|Add Folder|"
      "Edit XBE-Title|Remove|Preview|Create files|Create ISO image|Select Theme|Used|Disc|Select "
      "skin|XBE-File|"
      "Title|Apply patch|New Title|Edit Title|Disc-size|ISO-File to extract|Make sub-folder named to Title|"
      "does not seem like a XISO-File|does not exists, create ?|can not be created!|Select an ISO-File!|"
      "does not exists!|Select target folder!|Target folder is not empty!|is allready "
      "selected!|Waiting|Active|"
      "Finished|Error!|Patching|Selection|Ok|Cancel|Add ISO|Remove?|Aborted|Total progress|"
      "Current ISO progress|Current File progress|Do you want to abort?|Select source folder|Select a "
      "filename|"
      "Invalid characters in filename|allready exists overwrite ?|Non-NTFS partition and 4GB filesize!|"
      "Select game-folder|Not enough space for this game!|Remove image|Select menu-image|"
      "MenuX Files are created succesfully|Exit|Close|View Loading|View Main|Select an xbe-file|"
      "Create a new file|Select a new xbe-title|Cannot be found.|Media files are not complete or missing|"
      "Config file is 0 kb, please retry.|Could not create temp directory's|Select a menu-name|"
      "cannot be selected|Total FTP Progress|Current Game/App Progress|Transferring to|Transfered|Speed|"
      "Total Files|Files left|Options|Preferences|Username|Password|Default (XBox) Directory|Time|Elapsed|"
      "Remaining|Language|Load job|Save job|job-file|Scan Folder|Select All|Deselect All|Remove All|"
      "Extract Selected|FTP Selected|Remove All ?|Added|Abort|Show Preview|Hide Preview|"
      "Enter a new name for this theme|Themes imported|cannot copy file|Installed|Yes|No|"
      "No Themes to download|Downloading|Downloaded|Install|Extract Folder|Extract File/Folder|Replace File|"
      "Different Filesizes|File|Total ISO's/Folders|Remove-source folder after creation|"
      "Remove ISO-file after extraction";
  std::string joined;
  std::set<std::string> folded;
  for (int i = 0; i < TLanguage::Count; ++i) {
    joined += std::string(i ? "|" : "") + std::string(TLanguage::Key(i));
    std::string f(TLanguage::Key(i));
    for (char& ch : f) ch = char(std::tolower((unsigned char)ch));
    folded.insert(f);
  }
  EXPECT_EQ(joined, keys);
  EXPECT_EQ(folded.size(), size_t(TLanguage::Count)) << "keys are distinct without regard to case";

  // Indexes whose English text is not the key itself. Most only gain a colon, as key 88, Speed,
  // shows as "Speed:", while 130 moves its hyphen. An index absent here must show its key
  // unchanged.
  const std::map<int, std::string> differing = {
      {66, "Select game-folder:"},
      {84, "Total FTP Progress:"},
      {86, "Transferring to:"},
      {87, "Transfered:"},
      {88, "Speed:"},
      {89, "Total Files:"},
      {90, "Files left:"},
      {95, "Default (XBox) Directory:"},
      {130, "Remove source-folder after creation"},
  };
  for (int i = 0; i < TLanguage::Count; ++i) {
    const auto it = differing.find(i);
    EXPECT_EQ(TLanguage::English(i), it == differing.end() ? TLanguage::Key(i) : std::string_view(it->second))
        << i;
    EXPECT_EQ(TLanguage::IndexOf(TLanguage::Key(i)), i);
  }
}

TEST(Language, FallbacksTextByText) {
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());

  LoadLanguage(paths, "Deutsch");  // no file
  EXPECT_EQ(Lang.Text("Speed"), "Speed:");
  EXPECT_EQ(Lang.Text("Waiting"), "Waiting");
  EXPECT_EQ(Lang[130], "Remove source-folder after creation");

  // E7 and E9 are single-byte letters, while the lookups below use UTF-8, so loading has to
  // convert section names and values. The literal is split after \xE7 because the a that follows
  // is a hex digit and would be drawn into the escape.
  dir.Write("Lang.zlf",
            "[ENGLISH]\r\nAbort=\r\nStart=Go\r\n"
            "[Deutsch]\r\nActive=Aktiv\r\nSpeed = Geschwindigkeit: \r\nUnknown key=ignored\r\n"
            "[Fran\xE7"
            "ais]\r\nStart=D\xE9marrer\r\n");
  // [ENGLISH] is found for English, so section names match without regard to case.
  LoadLanguage(paths, "English");
  EXPECT_EQ(Lang.Text("Abort"), "") << "present but empty gives an empty text";
  EXPECT_EQ(Lang.Text("Start"), "Go");
  EXPECT_EQ(Lang.Text("Speed"), "Speed:");

  LoadLanguage(paths, "Deutsch");
  EXPECT_EQ(Lang.Text("Active"), "Aktiv");
  // Blanks around the equals sign and at the end are trimmed; the colon is part of the value and
  // stays.
  EXPECT_EQ(Lang.Text("Speed"), "Geschwindigkeit:");
  EXPECT_EQ(Lang.Text("Waiting"), "Waiting");
  EXPECT_EQ(Lang.Text("Abort"), "Abort") << "nothing is left over from the language before";

  LoadLanguage(paths, "Français");
  EXPECT_EQ(Lang.Text("Start"), "Démarrer");

  // A name without a section gives the built-in text, Start, and not Go from the file's [ENGLISH]
  // section.
  LoadLanguage(paths, "Klingon");
  EXPECT_EQ(Lang.Text("Start"), "Start");
  EXPECT_EQ(Lang.Text("Not in the list"), "Not in the list");
}
