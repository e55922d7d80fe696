#pragma once
#include "app/seams/FileDialogs.h"

#include <QString>
#include <functional>
#include <utility>

class QWidget;

// A dialog component like the window's open and save dialogs: a filter and the last choice, run
// through the seam.
class TFileDialog {
 public:
  enum Kind { Open, Save };
  explicit TFileDialog(Kind kind = Open, QString filter = {}) : Filter(std::move(filter)), FKind(kind) {}
  bool Execute(QWidget* parent);

  QString Filter;
  int FilterIndex = 1;
  QString FileName;
  QString InitialDir;
  QString Title;
  // Save dialogs: added to a name typed without an extension (with its dot; empty: none).
  QString DefaultExt;
  // Save dialogs: runs while the dialog is open when the user picks another file type, with FilterIndex
  // set to it; it may change the name typed now and DefaultExt.
  std::function<void(QString& typedName)> OnTypeChange;

 private:
  Kind FKind;
};
