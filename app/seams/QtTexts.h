#pragma once
// Qt's own texts (the buttons of its dialogs and message boxes, the file model's column captions) in
// the interface language, from the translations Qt ships.
#include <string>

// The code of Qt's translation for a language as the texts file names it, letter case aside ("" for
// English and for a language Qt has no translation of).
std::string QtLanguageCode(const std::string& languageName);

// Puts Qt's translation for the language in place of the one before; English, a language without
// one, or translations that are not installed leave Qt's English. True when one was installed.
bool UseQtTextsFor(const std::string& languageName);
