#pragma once
// The file, save and folder dialogs of the program go through one installable seam, so that every
// handler that asks for a path can be driven headless by a test.
#include <QString>
#include <functional>
#include <string>

class QWidget;

// What a save dialog does while it is open: a name typed without an extension gets DefaultExt (with its
// dot; empty: none), and when the user picks another file type OnTypeChange gets the 1-based entry and
// the name typed now, and may change that name and DefaultExt.
struct TSaveTypeHook {
  QString DefaultExt;
  std::function<void(int filterIndex, QString& typedName, QString& defaultExt)> OnTypeChange;
};

// Filters are written in the program's form: "description|pattern|description|pattern", patterns
// separated by ";" ("xbe files (*.xbe)|*.xbe").
struct IFileDialogs {
  virtual ~IFileDialogs() = default;
  // The chosen path, or empty when cancelled. FilterIndex is 1-based, in and out.
  virtual QString OpenFile(QWidget* parent, const QString& filter, int& filterIndex,
                           const QString& initialDir, const QString& caption) = 0;
  virtual QString SaveFile(QWidget* parent, const QString& filter, int& filterIndex,
                           const QString& initialPath, const QString& caption) = 0;
  // The save dialog with a type hook; a stand-in without one runs the plain save dialog.
  virtual QString SaveFileTyped(QWidget* parent, const QString& filter, int& filterIndex,
                                const QString& initialPath, const QString& caption, TSaveTypeHook& hook) {
    (void)hook;
    return SaveFile(parent, filter, filterIndex, initialPath, caption);
  }
  virtual QString BrowseFolder(QWidget* parent, const QString& startDir, const QString& caption) = 0;
};

// Installs the dialogs used from now on (nullptr: the Qt dialogs); returns the previous one.
IFileDialogs* InstallFileDialogs(IFileDialogs* dialogs);
IFileDialogs& FileDialogs();

// "desc|*.a;*.b|..." into Qt's "desc (*.a *.b);;..." (a description that already names its pattern in
// parentheses keeps its wording, with the pattern in Qt's form inside them).
QString ToQtFilter(const QString& filter);
// The pattern of the 1-based entry, or empty.
QString FilterPattern(const QString& filter, int index);

// The folder-selection dialog as a child of Parent, starting empty; empty when cancelled.
std::string BrowseForFolder(QWidget* parent);
