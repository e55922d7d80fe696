#pragma once
// The interface texts: built-in English, translated from one section of the language file per language,
// each text found under its English wording as the key.
#include "platform/AppPaths.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class TLanguage {
 public:
  static constexpr int Count = 132;

  TLanguage();

  // The text whose English key is englishKey (a key the list does not hold gives itself).
  const std::string& Text(std::string_view englishKey) const;
  const std::string& operator[](int index) const { return Texts[index]; }

  // Every text back to its English default.
  void SetEnglish();

  static std::string_view Key(int index);
  static std::string_view English(int index);
  // -1 when the key is not in the list.
  static int IndexOf(std::string_view englishKey);

  std::array<std::string, Count> Texts;
};

extern TLanguage Lang;

// Fills Lang from the section languageName of the language file; a missing or unreadable file, section or
// key gives the English default, text by text. A key present with an empty value gives an empty text.
void LoadLanguage(const AppPaths& paths, const std::string& languageName);

// The languages the preferences offer, in their order, each by the name of its section in the
// language file.
const std::vector<std::string>& OfferedLanguages();
