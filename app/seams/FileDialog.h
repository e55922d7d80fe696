#pragma once
#include "app/seams/FileDialogs.h"

#include <QString>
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

 private:
  Kind FKind;
};
