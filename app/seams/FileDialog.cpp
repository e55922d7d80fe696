/*
 * Runs an open or save dialog through FileDialogs() and keeps the choice in the fields, so the
 * next run starts from the last file. A cancel leaves FileName alone, though a type change may
 * already have altered FilterIndex and DefaultExt.
 */
#include "app/seams/FileDialog.h"

bool TFileDialog::Execute(QWidget* parent) {
  const QString start = FileName.isEmpty() ? InitialDir : FileName;
  QString chosen;
  if (FKind == Open) {
    chosen = FileDialogs().OpenFile(parent, Filter, FilterIndex, start, Title);
  } else {
    TSaveTypeHook hook{DefaultExt, {}};
    if (OnTypeChange)
      hook.OnTypeChange = [this](int filterIndex, QString& typedName, QString& defaultExt) {
        FilterIndex = filterIndex;
        // The handler sees only the field, so the extension is copied in before the call and back
        // out after it.
        DefaultExt = defaultExt;
        OnTypeChange(typedName);
        defaultExt = DefaultExt;
      };
    chosen = FileDialogs().SaveFileTyped(parent, Filter, FilterIndex, start, Title, hook);
    DefaultExt = hook.DefaultExt;
  }
  if (chosen.isEmpty()) return false;
  FileName = chosen;
  return true;
}
