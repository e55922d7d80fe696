#include "app/seams/FileDialog.h"

bool TFileDialog::Execute(QWidget* parent) {
  QString chosen = FKind == Open ? FileDialogs().OpenFile(parent, Filter, FilterIndex,
                                                          FileName.isEmpty() ? InitialDir : FileName, Title)
                                 : FileDialogs().SaveFile(parent, Filter, FilterIndex,
                                                          FileName.isEmpty() ? InitialDir : FileName, Title);
  if (chosen.isEmpty()) return false;
  FileName = chosen;
  return true;
}
