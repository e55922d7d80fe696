#pragma once
// A report-style list view over QTreeWidget, in the shape the job lists need: fixed columns,
// optional check boxes and row pictures, rows found by caption or by a sub-item, selected and
// checked rows. Column 0 is the row's caption; sub-item n is column n + 1. A job list's row holds
// the job it shows, and is found by it.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <vector>

// The selection of a view stays visible when it loses the focus.
void KeepSelectionVisible(QAbstractItemView* view);

class TColumnFit;

struct TListColumn {
  QString Caption;
  int Width = 100;
  Qt::Alignment Align = Qt::AlignLeft;
};

class TListView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TListView(QWidget* parent = nullptr);

  // The columns with their given widths; they keep inside the view (see TColumnFit).
  void SetColumns(const std::vector<TListColumn>& columns);
  int GivenColumnWidth(int column) const;
  void SetColumnCaption(int column, const QString& caption);
  QString ColumnCaption(int column) const;
  void SetCheckBoxes(bool on) { FCheckBoxes = on; }
  bool CheckBoxes() const { return FCheckBoxes; }
  void SetMultiSelect(bool on);

  int Count() const { return topLevelItemCount(); }
  QTreeWidgetItem* Row(int index) const { return topLevelItem(index); }
  int IndexOf(QTreeWidgetItem* row) const { return indexOfTopLevelItem(row); }

  // Appends a row; the sub-items fill columns 1, 2, ...
  QTreeWidgetItem* AddRow(const QString& caption, const QStringList& subItems = {});
  void DeleteRow(QTreeWidgetItem* row);
  static QString SubItem(const QTreeWidgetItem* row, int subIndex);
  static void SetSubItem(QTreeWidgetItem* row, int subIndex, const QString& text);

  bool Checked(const QTreeWidgetItem* row) const;
  void SetChecked(QTreeWidgetItem* row, bool on);
  void SetRowPicture(QTreeWidgetItem* row, const QIcon& icon) { row->setIcon(0, icon); }

  // The job a row stands for (null for a row without one).
  void SetJob(QTreeWidgetItem* row, const void* job);
  template <class T>
  static T* JobOf(const QTreeWidgetItem* row) {
    return static_cast<T*>(RowJob(row));
  }
  // The row that holds Job, or nullptr.
  QTreeWidgetItem* FindJob(const void* job) const;
  // Deletes the rows whose job Held no longer answers for: the model has let them go (and may have
  // freed them, so the jobs are compared, never read).
  void DeleteRowsOfDroppedJobs(const std::function<bool(const void* job)>& held);

  // First row from Start whose caption equals Text (optionally ignoring case), or nullptr.
  QTreeWidgetItem* FindCaption(const QString& text, bool ignoreCase = false, int start = 0) const;
  // First row whose sub-item equals Text exactly, or nullptr.
  QTreeWidgetItem* FindSubItem(int subIndex, const QString& text) const;

  // The first selected row in list order (the "Selected" of a report list), or nullptr.
  QTreeWidgetItem* Selected() const;
  std::vector<QTreeWidgetItem*> SelectedRows() const;
  std::vector<QTreeWidgetItem*> CheckedRows() const;
  // Selects and, when Focus, makes the row current, as a programmatic selection does.
  void SelectRow(QTreeWidgetItem* row, bool focus);

 private:
  static void* RowJob(const QTreeWidgetItem* row);
  bool FCheckBoxes = false;
  TColumnFit* FColumnFit = nullptr;
};
