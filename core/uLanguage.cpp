/*
 * Holds the interface texts in one global table, addressed by position or by key. A constant list
 * pairs each key with its English wording, and its order fixes the index that Texts shares.
 * Construction fills Texts with English, so lookups work before a language is loaded. LoadLanguage
 * then overwrites the texts in place from one section of the language file, and starts from
 * English each time so that nothing of the previous language remains.
 */
#include "core/uLanguage.h"

#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <map>

// Its constructor reads kRows, which is a compile-time constant and therefore ready before any
// global object is constructed.
TLanguage Lang;

namespace {

// Separates the key used for lookup from the wording shown, so that the wording can differ while
// the key still matches the language file.
struct TLangRow {
  const char* key;
  // For example, the key "Speed" is shown as "Speed:", while "Size" has nullptr here and is shown
  // as "Size".
  const char* english;  // nullptr: the key itself
};

// Index order; the keys are the lookup keys of the language file, spelt as that file spells them.
constexpr TLangRow kRows[TLanguage::Count] = {
    {"Add", nullptr},
    {"Edit", nullptr},
    {"Start", nullptr},
    {"ISO Extraction", nullptr},
    {"Extract to", nullptr},
    {"Size", nullptr},
    {"Status", nullptr},
    {"XBE-Title", nullptr},
    {"Files", nullptr},
    {"Folders", nullptr},
    {"ISO Creation", nullptr},
    {"Source Folder", nullptr},
    {"Target Folder", nullptr},
    {"Filename", nullptr},
    {"Total ISO's", nullptr},
    {"Total size", nullptr},
    {"Name", nullptr},
    {"Discription", nullptr},
    {"Game folder", nullptr},
    {"Image", nullptr},
    {"Add Folder", nullptr},
    {"Edit XBE-Title", nullptr},
    {"Remove", nullptr},
    {"Preview", nullptr},
    {"Create files", nullptr},
    {"Create ISO image", nullptr},
    {"Select Theme", nullptr},
    {"Used", nullptr},
    {"Disc", nullptr},
    {"Select skin", nullptr},
    {"XBE-File", nullptr},
    {"Title", nullptr},
    {"Apply patch", nullptr},
    {"New Title", nullptr},
    {"Edit Title", nullptr},
    {"Disc-size", nullptr},
    {"ISO-File to extract", nullptr},
    {"Make sub-folder named to Title", nullptr},
    {"does not seem like a XISO-File", nullptr},
    {"does not exists, create ?", nullptr},
    {"can not be created!", nullptr},
    {"Select an ISO-File!", nullptr},
    {"does not exists!", nullptr},
    {"Select target folder!", nullptr},
    {"Target folder is not empty!", nullptr},
    {"is allready selected!", nullptr},
    {"Waiting", nullptr},
    {"Active", nullptr},
    {"Finished", nullptr},
    {"Error!", nullptr},
    {"Patching", nullptr},
    {"Selection", nullptr},
    {"Ok", nullptr},
    {"Cancel", nullptr},
    {"Add ISO", nullptr},
    {"Remove?", nullptr},
    {"Aborted", nullptr},
    {"Total progress", nullptr},
    {"Current ISO progress", nullptr},
    {"Current File progress", nullptr},
    {"Do you want to abort?", nullptr},
    {"Select source folder", nullptr},
    {"Select a filename", nullptr},
    {"Invalid characters in filename", nullptr},
    {"allready exists overwrite ?", nullptr},
    {"Non-NTFS partition and 4GB filesize!", nullptr},
    {"Select game-folder", "Select game-folder:"},
    {"Not enough space for this game!", nullptr},
    {"Remove image", nullptr},
    {"Select menu-image", nullptr},
    {"MenuX Files are created succesfully", nullptr},
    {"Exit", nullptr},
    {"Close", nullptr},
    {"View Loading", nullptr},
    {"View Main", nullptr},
    {"Select an xbe-file", nullptr},
    {"Create a new file", nullptr},
    {"Select a new xbe-title", nullptr},
    {"Cannot be found.", nullptr},
    {"Media files are not complete or missing", nullptr},
    {"Config file is 0 kb, please retry.", nullptr},
    {"Could not create temp directory's", nullptr},
    {"Select a menu-name", nullptr},
    {"cannot be selected", nullptr},
    {"Total FTP Progress", "Total FTP Progress:"},
    {"Current Game/App Progress", nullptr},
    {"Transferring to", "Transferring to:"},
    {"Transfered", "Transfered:"},
    {"Speed", "Speed:"},
    {"Total Files", "Total Files:"},
    {"Files left", "Files left:"},
    {"Options", nullptr},
    {"Preferences", nullptr},
    {"Username", nullptr},
    {"Password", nullptr},
    {"Default (XBox) Directory", "Default (XBox) Directory:"},
    {"Time", nullptr},
    {"Elapsed", nullptr},
    {"Remaining", nullptr},
    {"Language", nullptr},
    {"Load job", nullptr},
    {"Save job", nullptr},
    {"job-file", nullptr},
    {"Scan Folder", nullptr},
    {"Select All", nullptr},
    {"Deselect All", nullptr},
    {"Remove All", nullptr},
    {"Extract Selected", nullptr},
    {"FTP Selected", nullptr},
    {"Remove All ?", nullptr},
    {"Added", nullptr},
    {"Abort", nullptr},
    {"Show Preview", nullptr},
    {"Hide Preview", nullptr},
    {"Enter a new name for this theme", nullptr},
    {"Themes imported", nullptr},
    {"cannot copy file", nullptr},
    {"Installed", nullptr},
    {"Yes", nullptr},
    {"No", nullptr},
    {"No Themes to download", nullptr},
    {"Downloading", nullptr},
    {"Downloaded", nullptr},
    {"Install", nullptr},
    {"Extract Folder", nullptr},
    {"Extract File/Folder", nullptr},
    {"Replace File", nullptr},
    {"Different Filesizes", nullptr},
    {"File", nullptr},
    {"Total ISO's/Folders", nullptr},
    {"Remove-source folder after creation", "Remove source-folder after creation"},
    {"Remove ISO-file after extraction", nullptr},
};

}  // namespace

// The index is not checked; it must lie in 0 to Count - 1, here and in English.
std::string_view TLanguage::Key(int index) {
  return kRows[index].key;
}

std::string_view TLanguage::English(int index) {
  return kRows[index].english ? kRows[index].english : kRows[index].key;
}

// A linear search with exact, case-sensitive comparison: "Edit" gives 1, "edit" gives -1. Keys are
// compared, not wordings, so "Speed:" is not found although "Speed" is.
int TLanguage::IndexOf(std::string_view englishKey) {
  for (int i = 0; i < Count; ++i)
    if (englishKey == kRows[i].key) return i;
  return -1;
}

TLanguage::TLanguage() {
  SetEnglish();
}

void TLanguage::SetEnglish() {
  for (int i = 0; i < Count; ++i) Texts[i] = English(i);
}

// Returns a reference in either case. For a listed key it refers to the entry in Texts, so its
// content changes when another language is loaded.
const std::string& TLanguage::Text(std::string_view englishKey) const {
  const int i = IndexOf(englishKey);
  if (i >= 0) return Texts[i];
  // A key the list does not hold shows as itself.
  static std::map<std::string, std::string, std::less<>> unknown;
  // The map's std::less<> lets it search by string_view without building a string. Each unknown
  // key is stored once, and map nodes do not move, so references handed out earlier stay valid as
  // more keys arrive.
  auto it = unknown.find(englishKey);
  if (it == unknown.end()) it = unknown.emplace(std::string(englishKey), std::string(englishKey)).first;
  return it->second;
}

// Works on the global Lang directly, so texts fetched by value before the call keep the old
// language.
void LoadLanguage(const AppPaths& paths, const std::string& languageName) {
  Lang.SetEnglish();
  try {
    const TIniFile ini(paths.LangFile());
    // Texts[i] still holds the English wording here and serves as the default: without a "Speed"
    // entry in the section the text stays "Speed:". If reading throws partway, the handler's reset
    // also undoes the rows already translated, so no mixture is left.
    for (int i = 0; i < TLanguage::Count; ++i)
      Lang.Texts[i] = ini.ReadString(languageName, std::string(TLanguage::Key(i)), Lang.Texts[i]);
  } catch (const EZevroError&) {
    // An unreadable language file gives the English texts.
    Lang.SetEnglish();
  }
}

// Built on the first call and kept until the program ends, so the returned reference can be held.
// A name from this list can be passed to LoadLanguage as it is.
const std::vector<std::string>& OfferedLanguages() {
  static const std::vector<std::string> names = {"Dansk",    "Deutsch",  "English",    "Espanol",
                                                 "Français", "Italiano", "Nederlands", "Norsk",
                                                 "Suomi",    "Svenska",  "Turkce"};
  return names;
}
