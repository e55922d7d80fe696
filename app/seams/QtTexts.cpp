/*
 * Swaps the translation of Qt's own texts when the interface language changes. UseQtTextsFor calls
 * Replace, which maps the language name to Qt's code and loads the matching file, and then
 * delivers the change to the windows.
 */
#include "app/seams/QtTexts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "platform/TextCodec.h"

std::string QtLanguageCode(const std::string& languageName) {
  // Qt ships no Swedish and only the Nynorsk form of Norwegian.
  static const struct {
    const char* Name;
    const char* Code;
  } kCodes[] = {{"Dansk", "da"},    {"Deutsch", "de"},  {"Espanol", "es"},
                {"Français", "fr"}, {"Italiano", "it"}, {"Nederlands", "nl"},
                {"Norsk", "nn"},    {"Suomi", "fi"},    {"Turkce", "tr"}};
  for (const auto& c : kCodes)
    if (SameAsciiNoCase(languageName, c.Name)) return c.Code;
  return {};
}

namespace {

bool Replace(const std::string& languageName) {
  // Qt does not own an installed translator, so it is held here until the next change.
  static std::unique_ptr<QTranslator> installed;
  // The old translation goes before the new one is looked for; if none is found, the texts fall
  // back to English and not to the previous language.
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const std::string code = QtLanguageCode(languageName);
  if (code.empty()) return false;
  auto translator = std::make_unique<QTranslator>();
  // "Deutsch" gives "de" and so loads "qtbase_de".
  if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(code),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return true;
}

}  // namespace

bool UseQtTextsFor(const std::string& languageName) {
  const bool used = Replace(languageName);
  // The windows hear of it through posted events: they have their new texts when this returns.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  return used;
}
