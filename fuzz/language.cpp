// The texts loader on a fuzzed "Lang.zlf", for the languages the file names and for English.
#include "core/uLanguage.h"
#include "fuzz/FuzzSupport.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetScratch();
  const AppPaths paths = AppPaths::ForTest(fuzz::Scratch());
  fuzz::WriteFile("Lang.zlf", data, size);
  std::vector<std::string> languages{"English"};
  try {
    const TIniFile ini(paths.LangFile());
    for (const std::string& s : ini.ReadSections())
      if (languages.size() < 4) languages.push_back(s);
  } catch (const EZevroError&) {}
  for (const std::string& language : languages) {
    LoadLanguage(paths, language);
    // A text the file does not hold stays English; every lookup of a listed key gives its text.
    for (int i = 0; i < TLanguage::Count; ++i) FUZZ_CHECK(&Lang.Text(TLanguage::Key(i)) == &Lang[i]);
  }
  Lang.SetEnglish();
  return 0;
}
