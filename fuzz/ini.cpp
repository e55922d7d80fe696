// The INI layer: every section and key of a file read, then one key changed and one added; after the
// file is written and read again, the two read back and every other value is as it was.
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"

namespace {

using TValues = std::map<std::pair<std::string, std::string>, std::string>;

TValues AllValues(const TIniFile& ini) {
  TValues out;
  for (const std::string& section : ini.ReadSections()) {
    FUZZ_CHECK(ini.SectionExists(section) == !ini.ReadSectionKeys(section).empty());
    for (const std::string& key : ini.ReadSectionKeys(section)) {
      FUZZ_CHECK(ini.ValueExists(section, key));
      const std::string value = ini.ReadString(section, key, "");
      int64_t n = 0;
      if (TIniFile::ParseInt64(value, n)) FUZZ_CHECK(ini.ReadInt64(section, key, 0) == n);
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, false);
      out.emplace(std::make_pair(section, key), value);
    }
  }
  return out;
}

// A section and key as lookups match them: without regard to case, line breaks as blanks.
std::pair<std::string, std::string> Folded(const std::string& section, const std::string& key) {
  return {FoldCase(fuzz::AsSaved(section)), FoldCase(fuzz::AsSaved(key))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetScratch();
  const std::string path = fuzz::WriteFile("f.ini", data, size);
  std::optional<TIniFile> ini;
  try {
    ini.emplace(path);
  } catch (const EZevroError&) {
    return 0;
  }
  TValues before = AllValues(*ini);

  std::optional<std::pair<std::string, std::string>> changed;
  std::set<std::pair<std::string, std::string>> written{Folded("Fuzz Added", "Key"),
                                                        Folded("Fuzz Added", "Number")};
  // Not one of the keys added below, which would overwrite it.
  for (const auto& entry : before)
    if (!written.count(Folded(entry.first.first, entry.first.second))) {
      changed = entry.first;
      break;
    }
  if (changed) {
    ini->WriteString(changed->first, changed->second, "changed value");
    written.insert(Folded(changed->first, changed->second));
  }
  ini->WriteString("Fuzz Added", "Key", "added value");
  ini->WriteInteger("Fuzz Added", "Number", -12345);
  try {
    ini->UpdateFile();
  } catch (const EZevroError&) {
    return 0;
  }

  const TIniFile again(path);
  TValues after = AllValues(again);
  FUZZ_CHECK(again.ReadString("Fuzz Added", "Key", "") == "added value");
  FUZZ_CHECK(again.ReadInteger("Fuzz Added", "Number", 0) == -12345);
  if (changed) FUZZ_CHECK(again.ReadString(changed->first, changed->second, "") == "changed value");
  for (const auto& [at, value] : before) {
    if (written.count(Folded(at.first, at.second))) continue;
    FUZZ_CHECK_MSG(after.count(at), "[" + at.first + "] " + at.second + " is gone");
    FUZZ_CHECK_MSG(after.at(at) == value,
                   "[" + at.first + "] " + at.second + ": \"" + value + "\" became \"" + after.at(at) + "\"");
  }
  return 0;
}
