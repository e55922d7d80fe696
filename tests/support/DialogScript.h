#pragma once
// Runs a modal dialog with a script played inside its modal loop: the script fills fields and
// presses buttons as a user would; a dialog the script leaves open is cancelled, and that is noted.
#include <QDialog>
#include <QDir>
#include <QString>
#include <QTimer>
#include <functional>

struct TDialogRun {
  int Result = 0;
  bool LeftOpen = false;  // the script ended with the dialog still open
};

// `execute` shows the dialog modally (ExecuteNew, ExecuteLocal, ...) and returns its result.
inline TDialogRun RunDialogScript(QDialog& dialog, const std::function<void()>& script,
                                  const std::function<int()>& execute) {
  TDialogRun run;
  QTimer::singleShot(0, &dialog, [&] {
    script();
    if (dialog.isVisible()) {
      run.LeftOpen = true;
      dialog.reject();
    }
  });
  run.Result = execute();
  return run;
}

// Saves a picture of the widget in the build folder's screenshots.
inline void SaveScreenshot(QWidget& widget, const QString& name) {
  const QString dir =
      qEnvironmentVariable("ZT_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
