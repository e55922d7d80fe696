/*
 * Puts the file dialogs behind one replaceable interface: FileDialogs() returns the installed
 * implementation, or the Qt one when none is installed. Filters arrive as "description|patterns"
 * pairs with an index that counts from 1, and FilterEntries turns them into Qt's name filters.
 * Opening and both ways of saving go through Run, which writes the chosen filter back to
 * filterIndex; a typed save also passes through Hook. An empty result means that nothing was
 * chosen.
 */
#include "app/seams/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

namespace {

// Qt takes an entry's patterns from its last parentheses and splits them at blanks only: patterns are
// joined with blanks, and a blank inside a pattern (an exact file name) matches as "?".
QStringList FilterEntries(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Takes the parts in pairs, so "Images|*.iso;*.bin" becomes "Images (*.iso *.bin)". A last
  // description without patterns is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i];
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p.replace(QLatin1Char(' '), QLatin1Char('?'));
    QString qtPattern = patterns.join(QLatin1Char(' '));
    // A description that shows its patterns in parentheses keeps its wording around them.
    int open = desc.lastIndexOf(QLatin1Char('('));
    // The patterns replace what stood in the last parentheses: "Images (iso)|*.iso" gives "Images
    // (*.iso)", not a second pair.
    if (open >= 0 && desc.endsWith(QLatin1Char(')')))
      out << desc.left(open + 1) + qtPattern + QLatin1Char(')');
    else
      out << desc + QStringLiteral(" (") + qtPattern + QLatin1Char(')');
  }
  return out;
}

class TQtFileDialogs : public IFileDialogs {
 public:
  QString OpenFile(QWidget* parent, const QString& filter, int& filterIndex, const QString& initialDir,
                   const QString& caption) override {
    return Run(parent, filter, filterIndex, initialDir, caption, QFileDialog::AcceptOpen);
  }
  QString SaveFile(QWidget* parent, const QString& filter, int& filterIndex, const QString& initialPath,
                   const QString& caption) override {
    return Run(parent, filter, filterIndex, initialPath, caption, QFileDialog::AcceptSave);
  }
  QString SaveFileTyped(QWidget* parent, const QString& filter, int& filterIndex, const QString& initialPath,
                        const QString& caption, TSaveTypeHook& hook) override {
    return Run(parent, filter, filterIndex, initialPath, caption, QFileDialog::AcceptSave, &hook);
  }
  QString BrowseFolder(QWidget* parent, const QString& startDir, const QString& caption) override {
    return QFileDialog::getExistingDirectory(parent, caption, startDir);
  }

 private:
  static QString Run(QWidget* parent, const QString& filter, int& filterIndex, const QString& start,
                     const QString& caption, QFileDialog::AcceptMode mode, TSaveTypeHook* hook = nullptr) {
    QFileDialog dlg(parent, caption);
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The program asks its own overwrite questions.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList entries = FilterEntries(filter);
    if (!entries.isEmpty()) {
      dlg.setNameFilters(entries);
      // An index outside the list selects nothing and leaves Qt's own default.
      if (filterIndex >= 1 && filterIndex <= entries.size()) dlg.selectNameFilter(entries[filterIndex - 1]);
    }
    QFileInfo info(start);
    if (!start.isEmpty()) {
      // A folder only sets where the dialog opens. Another path is split: "/games/a.iso" opens
      // "/games" with "a.iso" filled in.
      if (info.isDir())
        dlg.setDirectory(start);
      else {
        dlg.setDirectory(info.absolutePath());
        dlg.selectFile(info.fileName());
      }
    }
    if (hook) Hook(dlg, entries, *hook);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    // An entry that is not found gives -1 and leaves the caller's index unchanged.
    int chosen = entries.indexOf(dlg.selectedNameFilter());
    if (chosen >= 0) filterIndex = chosen + 1;
    return dlg.selectedFiles().first();
  }

  // The typed name is read from and written into Qt's own dialog, so it must be the widget one.
  static void Hook(QFileDialog& dlg, const QStringList& entries, TSaveTypeHook& hook) {
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // Hands Qt the extension without its dot, ".iso" as "iso". It runs once before the dialog
    // opens and again after each type change, since the handler may have set another extension.
    const auto suffix = [&dlg, &hook] {
      QString ext = hook.DefaultExt;
      if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
      dlg.setDefaultSuffix(ext);
    };
    suffix();
    if (!hook.OnTypeChange) return;
    // The lambda outlives this function, so it copies the local suffix; dlg and hook may be held
    // by reference because both last until exec() in Run returns.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                     [&dlg, &hook, entries, suffix](const QString& entry) {
                       // Looks up Qt's name field by its object name. Without it the handler gets
                       // an empty name, and the name it sets is dropped.
                       auto* nameEdit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                       QString typed = nameEdit ? nameEdit->text() : QString();
                       hook.OnTypeChange(int(entries.indexOf(entry)) + 1, typed, hook.DefaultExt);
                       suffix();
                       if (nameEdit) nameEdit->setText(typed);
                     });
  }
};

TQtFileDialogs qtDialogs;
IFileDialogs* installed = nullptr;

}  // namespace

// Returns the previous implementation, null for the Qt one, so a caller can put it back later.
// Nothing is deleted here, so the installed object must outlive its use.
IFileDialogs* InstallFileDialogs(IFileDialogs* dialogs) {
  IFileDialogs* old = installed;
  installed = dialogs;
  return old;
}

IFileDialogs& FileDialogs() {
  return installed ? *installed : qtDialogs;
}

QString ToQtFilter(const QString& filter) {
  // Two semicolons separate the entries in the single filter string that QFileDialog's static
  // functions take.
  return FilterEntries(filter).join(QStringLiteral(";;"));
}

QString FilterPattern(const QString& filter, int index) {
  QStringList parts = filter.split(QLatin1Char('|'));
  // Patterns sit at the odd positions: index 1 reads part 1, index 2 reads part 3. They come back
  // as written, semicolons included.
  int at = 2 * index - 1;
  if (index < 1 || at >= parts.size()) return {};
  return parts[at];
}

std::string BrowseForFolder(QWidget* parent) {
  return FileDialogs().BrowseFolder(parent, QString(), QString()).toStdString();
}
