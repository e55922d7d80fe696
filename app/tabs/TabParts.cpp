/*
 * Builds the widgets and layouts the tabs share, and holds their path, text and message helpers.
 * The widget makers give each part its object name; JobFrame, Summary and XbeForm then arrange
 * such parts, the latter two taking over as parent of what they are given. BrowseXbe and
 * CheckedXbeFile are the two ways to an xbe path, by dialog or from the field's text, and both
 * report a bad file by throwing.
 */
#include "app/tabs/TabParts.h"

#include "app/seams/FileDialog.h"
#include "app/widgets/Button.h"
#include "app/widgets/Label.h"
#include "app/widgets/PathEdit.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

namespace tabs {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  return Named(new TButton(caption, parent), name);
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption) {
  return Named(new TLabel(caption, parent), name);
}

// The minimum width keeps room for the value while the label is still empty; the text can be
// selected with the mouse for copying.
QLabel* ShowLabel(QWidget* parent, const char* name) {
  auto* l = Label(parent, name);
  l->setMinimumWidth(60);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

QAction* Action(QMenu* menu, const char* name, const QString& caption) {
  auto* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

QAction* Separator(QMenu* menu, const char* name) {
  auto* a = menu->addSeparator();
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

TListView* JobList(QWidget* parent, const char* name, const std::vector<TListColumn>& columns) {
  auto* lv = Named(new TListView(parent), name);
  lv->SetColumns(columns);
  // Paths keep their start and their file name in view.
  lv->setTextElideMode(Qt::ElideMiddle);
  return lv;
}

// Installs the outer layout on the sheet, so it is meant for a sheet that has no layout yet. Left
// has the stretch and takes the spare width, while the button column keeps its natural width. Both
// inner layouts belong to the outer one afterwards.
TJobFrame JobFrame(QWidget* sheet) {
  TJobFrame t;
  auto* outer = new QHBoxLayout(sheet);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(6);
  t.Left = new QVBoxLayout;
  t.Left->setSpacing(6);
  t.Buttons = new QVBoxLayout;
  t.Buttons->setSpacing(4);
  outer->addLayout(t.Left, 1);
  outer->addLayout(t.Buttons);
  return t;
}

QGroupBox* Summary(QWidget* parent, const char* name, const TLabelPairs& left, const TLabelPairs& right) {
  auto* box = Named(new QGroupBox(parent), name);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(3);
  // Pair i goes to row i, caption in the given column and value in the next. The sides may differ
  // in length: with three pairs left and two right, the third row stays empty in columns 2 and 3.
  auto place = [&](const TLabelPairs& pairs, int column) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      pairs[i].first->setParent(box);
      pairs[i].second->setParent(box);
      grid->addWidget(pairs[i].first, int(i), column);
      grid->addWidget(pairs[i].second, int(i), column + 1);
    }
  };
  place(left, 0);
  place(right, 2);
  // Only the value columns stretch, sharing the width beside the captions 3 to 2 in favour of the
  // left side.
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(3, 2);
  return box;
}

void XbeForm(QWidget* sheet, const std::vector<std::pair<QLabel*, QWidget*>>& rows, QCheckBox* backup,
             QPushButton* action) {
  auto* outer = new QVBoxLayout(sheet);
  outer->setContentsMargins(16, 16, 16, 16);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  int r = 0;
  for (const auto& row : rows) {
    row.first->setParent(sheet);
    row.second->setParent(sheet);
    grid->addWidget(row.first, r, 0);
    grid->addWidget(row.second, r, 1);
    ++r;
  }
  backup->setParent(sheet);
  action->setParent(sheet);
  // After the loop r is the first free row, so with two field rows the check box lands in row 2,
  // under the fields rather than the labels.
  grid->addWidget(backup, r, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(1, 360);
  outer->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(action);
  outer->addLayout(buttons);
  // Takes the spare height, so the form stays at the top of the sheet.
  outer->addStretch(1);
}

// Looks at the file name only, so a dot in a folder name doesn't count: "a.b/file" gives an empty
// text, "x.tar.gz" gives ".gz", and ".cfg" counts as extension as a whole.
QString ExtensionOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

// Cuts by length from the end: "d/disc.iso" has 10 characters, less 4 for ".iso" leaves "d/disc",
// to which the new extension is added. The extension has to bring its own dot.
QString ChangeFileExt(const QString& path, const QString& extension) {
  const QString old = ExtensionOf(path);
  return path.left(path.size() - old.size()) + extension;
}

bool Confirmed(const std::string& question) {
  return ShowMessageBox(question, TMsgKind::Confirmation, mbYes | mbNo) == idYes;
}

bool RemoveAllConfirmed(const std::string& listName) {
  return Confirmed(listName + "\r" + Lang.Text("Remove All ?"));
}

void WarnNoImage(const std::string& path) {
  ShowMessageBox(Quoted(path) + " " + Lang.Text("does not seem like a XISO-File"), TMsgKind::Warning, mbOK);
}

// Removes code units up to 0x20 only, so a no-break space stays. "  ab " gives begin 2 and end 4,
// thus "ab"; in an all-blank text begin reaches end and the result is empty.
QString Trimmed(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= 0x20) ++begin;
  while (end > begin && text[end - 1].unicode() <= 0x20) --end;
  return text.mid(begin, end - begin);
}

void BrowseXbe(TFileDialog& dialog, QWidget* parent, TPathEdit* file, QLineEdit* title) {
  if (!dialog.Execute(parent)) return;
  const std::string path = dialog.FileName.toStdString();
  RequireXbe(path);
  // The title is read before either field is set, since a throw between the two setText calls
  // would pair the new path with the old title.
  const std::string text = ReadXbeTitle(path);
  file->setText(dialog.FileName);
  title->setText(QString::fromStdString(text));
}

// Trimming serves the blank test only; the path is checked and returned as it stands in the field.
std::string CheckedXbeFile(const TPathEdit* file) {
  if (Trimmed(file->text()).isEmpty()) throw EZevroError(Lang.Text("Select an xbe-file"));
  const std::string path = file->text().toStdString();
  std::error_code ec;
  // With the error code the check doesn't throw by itself, so a path that can't be queried is
  // reported like a missing file. A folder is refused too.
  if (!std::filesystem::is_regular_file(path, ec))
    throw EZevroError(Quoted(path) + " " + Lang.Text("does not exists!"));
  return path;
}

}  // namespace tabs
