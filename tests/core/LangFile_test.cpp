// The language file shipped beside the program: every language the preferences offer, each complete.
#include "core/uLanguage.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace {

const std::vector<std::string> kLanguages = {"Dansk",    "Deutsch",  "English",    "Espanol",
                                             "Français", "Italiano", "Nederlands", "Norsk",
                                             "Suomi",    "Svenska",  "Turkce"};

std::string ProgramDir() {
  const char* build = std::getenv("ZT_BUILD_DIR");
  return std::string(build ? build : ".") + "/bin";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

using TSection = std::vector<std::pair<std::string, std::string>>;

// The file read line by line on its own, so what the loader gives can be held against what the file says.
std::vector<std::pair<std::string, TSection>> Sections(const std::string& text) {
  std::vector<std::pair<std::string, TSection>> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[' && t.back() == ']') {
      out.emplace_back(t.substr(1, t.size() - 2), TSection{});
      continue;
    }
    const size_t eq = t.find('=');
    EXPECT_NE(eq, std::string::npos) << "a line that is neither a section nor a text: " << t;
    EXPECT_FALSE(out.empty()) << "a text before the first section: " << t;
    if (eq == std::string::npos || out.empty()) continue;
    out.back().second.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
  }
  return out;
}

// Markers a text may carry into the window: format fields and line breaks.
std::vector<std::string> Markers(const std::string& s) {
  static const std::regex marker(R"(%[0-9]*[sdu]|%[0-9]+|\\[rn]|#1[03])");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), marker); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

char Last(const std::string& s) {
  return s.empty() ? '\0' : s.back();
}

TEST(LangFile, EveryOfferedLanguageHoldsEveryTextOnce) {
  const std::string text = ReadAll(ProgramDir() + "/Lang.zlf");
  ASSERT_FALSE(text.empty()) << "Lang.zlf is not beside the program in " << ProgramDir();
  // One stray byte would make the whole file read as cp1252.
  EXPECT_TRUE(IsValidUtf8(text));

  const auto sections = Sections(text);
  std::vector<std::string> names;
  for (const auto& s : sections) names.push_back(s.first);
  EXPECT_EQ(names, kLanguages);
  // The preferences offer exactly these.
  EXPECT_EQ(OfferedLanguages(), kLanguages);

  for (const auto& [name, lines] : sections) {
    SCOPED_TRACE(name);
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : lines) {
      EXPECT_GE(TLanguage::IndexOf(key), 0) << "a key the program does not know: " << key;
      EXPECT_TRUE(values.emplace(key, value).second) << "a key twice: " << key;
    }
    EXPECT_EQ(values.size(), size_t(TLanguage::Count));
    for (int i = 0; i < TLanguage::Count; ++i) {
      const std::string key(TLanguage::Key(i)), english(TLanguage::English(i));
      const auto it = values.find(key);
      if (it == values.end()) {
        ADD_FAILURE() << "missing: " << key;
        continue;
      }
      const std::string& v = it->second;
      EXPECT_FALSE(v.empty()) << key;
      if (name == "English") EXPECT_EQ(v, english) << "the English section is the built-in texts";
      EXPECT_EQ(Markers(v), Markers(english)) << key << " = " << v;
      // Labels take their colon from the text, and questions keep their question mark.
      EXPECT_EQ(Last(v) == ':', Last(english) == ':') << key << " = " << v;
      EXPECT_EQ(Last(v) == '?', Last(english) == '?') << key << " = " << v;
    }
  }
}

TEST(LangFile, LoadsBackExactlyForEveryLanguageName) {
  const std::string text = ReadAll(ProgramDir() + "/Lang.zlf");
  ASSERT_FALSE(text.empty());
  const AppPaths paths(ProgramDir(), ProgramDir(), ProgramDir());

  for (const auto& [name, lines] : Sections(text)) {
    SCOPED_TRACE(name);
    LoadLanguage(paths, name);
    int translated = 0;
    for (const auto& [key, value] : lines) {
      const int i = TLanguage::IndexOf(key);
      if (i < 0) continue;
      EXPECT_EQ(Lang[i], value) << key;
      if (Lang[i] != TLanguage::English(i)) ++translated;
    }
    if (name == "English")
      EXPECT_EQ(translated, 0);
    else
      EXPECT_GT(translated, TLanguage::Count * 3 / 4) << "most texts read differently from the English";
  }

  // The name as the settings may spell it: the section is found without regard to case, and the
  // texts keep what the English has where the window relies on it.
  LoadLanguage(paths, "FRANÇAIS");
  EXPECT_EQ(Lang.Text("Speed"), "Vitesse\u00A0:");
  LoadLanguage(paths, "suomi");
  EXPECT_EQ(Lang.Text("Speed"), "Nopeus:");
  EXPECT_EQ(Lang.Text("Remove-source folder after creation"), "Poista lähdekansio luonnin jälkeen");
  Lang.SetEnglish();
}

}  // namespace

// A text asked for by a key the table lacks shows its key in every language: each key the program
// spells out in its windows and messages is one of the table's.
TEST(LangFile, EveryKeyTheProgramAsksForIsATextOfTheFile) {
  namespace fs = std::filesystem;
  static const std::regex lookup(R"re(\b(?:Tx|TxColon|Lang\.Text)\("((?:[^"\\]|\\.)*)"\))re");
  int asked = 0;
  for (const char* folder : {"app", "core", "multigame", "transfer"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZT_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".cpp") continue;
      const std::string source = ReadAll(entry.path());
      for (auto it = std::sregex_iterator(source.begin(), source.end(), lookup); it != std::sregex_iterator();
           ++it) {
        ++asked;
        EXPECT_GE(TLanguage::IndexOf((*it)[1].str()), 0)
            << fs::relative(entry.path(), ZT_SOURCE_DIR).string() << " asks for \"" << (*it)[1] << "\"";
      }
    }
  }
  EXPECT_GT(asked, 100) << "the windows' look-ups were not found";
}
