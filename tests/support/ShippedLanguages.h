#pragma once
// The languages of the shipped texts file (data/Lang.zlf): a window made and shown in each, and the
// captions that do not fit it. The texts are English again afterwards.
#include "core/uLanguage.h"
#include "platform/AppPaths.h"
#include "support/CaptionCheck.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"

#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// `make` builds the window in the loaded language; `shot` (when given) names its German screenshot.
inline QStringList CutOffCaptionsInEveryLanguage(const std::string& sourceDir,
                                                 const std::function<std::unique_ptr<QWidget>()>& make,
                                                 const QString& shot = QString()) {
  TTempDir dir("languages");
  std::filesystem::copy_file(sourceDir + "/data/Lang.zlf", dir / "Lang.zlf");
  QStringList problems;
  for (const char* language : {"Dansk", "Deutsch", "English", "Espanol", "Français", "Italiano", "Nederlands",
                               "Norsk", "Suomi", "Svenska", "Turkce"}) {
    LoadLanguage(AppPaths::ForTest(dir.Path()), language);
    std::unique_ptr<QWidget> window = make();
    window->show();
    for (const QString& p : CutOffCaptions(window.get())) problems << QString::fromUtf8(language) + ": " + p;
    if (!shot.isEmpty() && std::string(language) == "Deutsch") SaveScreenshot(*window, shot);
  }
  Lang.SetEnglish();
  return problems;
}
