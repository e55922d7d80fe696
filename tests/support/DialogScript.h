#pragma once
// Runs a modal dialog with a script played inside its modal loop: the script fills fields and
// presses buttons as a user would (and may take its screenshot); a dialog the script leaves open is
// cancelled, and that is noted.
#include "support/Screenshot.h"

#include <QDialog>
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
