#pragma once
// The pieces the tabs are laid out from: named buttons, labels and lists, the job tabs' frame of a
// list above its summary with a column of buttons beside, and the summary groups.
#include "app/widgets/ListView.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

class QGroupBox;
class QHBoxLayout;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class TFileDialog;
class TPathEdit;

namespace tabs {

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption);
QLabel* Label(QWidget* parent, const char* name, const QString& caption = QString());
// A value label: left-aligned text that may be long (titles), never wrapping.
QLabel* ShowLabel(QWidget* parent, const char* name);
// A menu item (or separator) with its object name.
QAction* Action(QMenu* menu, const char* name, const QString& caption);
QAction* Separator(QMenu* menu, const char* name);
TListView* JobList(QWidget* parent, const char* name, const std::vector<TListColumn>& columns);

// The frame of a job tab on Sheet: Left holds the list and its summary, Buttons the column beside.
struct TJobFrame {
  QVBoxLayout* Left;
  QVBoxLayout* Buttons;
};
TJobFrame JobFrame(QWidget* sheet);

// A summary group of caption/value pairs laid out in rows, two pairs per row.
using TLabelPairs = std::vector<std::pair<QLabel*, QLabel*>>;
QGroupBox* Summary(QWidget* parent, const char* name, const TLabelPairs& left, const TLabelPairs& right);

// The XBE tabs' form on Sheet: label/field rows, the backup check box below, the action button under
// them on the right.
void XbeForm(QWidget* sheet, const std::vector<std::pair<QLabel*, QWidget*>>& rows, QCheckBox* backup,
             QPushButton* action);

// The extension of a path's file name with its dot, as written (case kept); empty when it has none.
QString ExtensionOf(const QString& path);
// The path with the extension of its file name replaced by Extension (added when it has none).
QString ChangeFileExt(const QString& path, const QString& extension);

// Asks Question (Yes and No); true for Yes.
bool Confirmed(const std::string& question);
// The popup's Remove All question for the list named ListName; true for Yes.
bool RemoveAllConfirmed(const std::string& listName);

// The warning for a dropped file that is no disc image.
void WarnNoImage(const std::string& path);

// Text without the blanks and control characters around it.
QString Trimmed(const QString& text);
// The XBE tabs' browse: runs Dialog; on a choice checks that it is a console executable (else throws,
// naming it, and both fields stay as they were), then shows the path in File and its title in Title.
void BrowseXbe(TFileDialog& dialog, QWidget* parent, TPathEdit* file, QLineEdit* title);
// The file field's text as the XBE commands take it, after their checks: "Select an xbe-file" when it
// is blank, ""<path>" does not exists!" when no file stands there.
std::string CheckedXbeFile(const TPathEdit* file);

// True while Model still holds Job (a queue with Count and GetJob); the job itself is not read.
template <class Model>
bool Holds(const Model& model, const void* job) {
  for (decltype(model.Count()) i = 0; i < model.Count(); ++i)
    if (model.GetJob(i) == job) return true;
  return false;
}

inline constexpr Qt::Alignment kRight = Qt::AlignRight;

}  // namespace tabs
