#include "app/widgets/ListView.h"

#include "app/widgets/ColumnFit.h"

#include <QHeaderView>
#include <QPalette>

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  setIconSize(QSize(16, 16));
  KeepSelectionVisible(this);
}

void KeepSelectionVisible(QAbstractItemView* view) {
  QPalette pal = view->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
               pal.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(pal);
}

void TListView::SetColumns(const std::vector<TListColumn>& columns) {
  setColumnCount(int(columns.size()));
  QStringList captions;
  for (const auto& c : columns) captions << c.Caption;
  setHeaderLabels(captions);
  for (int i = 0; i < int(columns.size()); ++i) {
    setColumnWidth(i, columns[i].Width);
    headerItem()->setTextAlignment(i, columns[i].Align | Qt::AlignVCenter);
  }
  delete FColumnFit;
  FColumnFit = new TColumnFit(this);
}

int TListView::GivenColumnWidth(int column) const {
  return FColumnFit ? FColumnFit->GivenWidth(column) : columnWidth(column);
}

void TListView::SetColumnCaption(int column, const QString& caption) {
  headerItem()->setText(column, caption);
}

QString TListView::ColumnCaption(int column) const {
  return headerItem()->text(column);
}

void TListView::SetMultiSelect(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QTreeWidgetItem* TListView::AddRow(const QString& caption, const QStringList& subItems) {
  auto* row = new QTreeWidgetItem();
  row->setText(0, caption);
  for (int i = 0; i < subItems.size(); ++i) row->setText(i + 1, subItems[i]);
  for (int c = 0; c < columnCount(); ++c) {
    Qt::Alignment align = Qt::Alignment(headerItem()->data(c, Qt::TextAlignmentRole).toInt());
    if (align) row->setTextAlignment(c, align);
  }
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (FCheckBoxes) flags |= Qt::ItemIsUserCheckable;
  row->setFlags(flags);
  if (FCheckBoxes) row->setCheckState(0, Qt::Unchecked);
  addTopLevelItem(row);
  return row;
}

void TListView::DeleteRow(QTreeWidgetItem* row) {
  delete row;
}

QString TListView::SubItem(const QTreeWidgetItem* row, int subIndex) {
  return row ? row->text(subIndex + 1) : QString();
}

void TListView::SetSubItem(QTreeWidgetItem* row, int subIndex, const QString& text) {
  row->setText(subIndex + 1, text);
}

bool TListView::Checked(const QTreeWidgetItem* row) const {
  return FCheckBoxes && row && row->checkState(0) == Qt::Checked;
}

void TListView::SetChecked(QTreeWidgetItem* row, bool on) {
  if (FCheckBoxes && row) row->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem* TListView::FindCaption(const QString& text, bool ignoreCase, int start) const {
  Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int i = qMax(0, start); i < Count(); ++i)
    if (Row(i)->text(0).compare(text, cs) == 0) return Row(i);
  return nullptr;
}

QTreeWidgetItem* TListView::FindSubItem(int subIndex, const QString& text) const {
  for (int i = 0; i < Count(); ++i)
    if (Row(i)->text(subIndex + 1) == text) return Row(i);
  return nullptr;
}

QTreeWidgetItem* TListView::Selected() const {
  for (int i = 0; i < Count(); ++i)
    if (Row(i)->isSelected()) return Row(i);
  return nullptr;
}

std::vector<QTreeWidgetItem*> TListView::SelectedRows() const {
  std::vector<QTreeWidgetItem*> rows;
  for (int i = 0; i < Count(); ++i)
    if (Row(i)->isSelected()) rows.push_back(Row(i));
  return rows;
}

std::vector<QTreeWidgetItem*> TListView::CheckedRows() const {
  std::vector<QTreeWidgetItem*> rows;
  for (int i = 0; i < Count(); ++i)
    if (Checked(Row(i))) rows.push_back(Row(i));
  return rows;
}

void TListView::SelectRow(QTreeWidgetItem* row, bool focus) {
  if (!row) return;
  if (selectionMode() == QAbstractItemView::SingleSelection) clearSelection();
  row->setSelected(true);
  if (focus) setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
}

namespace {
// Where a row keeps its job.
const int kJobRole = Qt::UserRole + 1;
}  // namespace

void TListView::SetJob(QTreeWidgetItem* row, const void* job) {
  row->setData(0, kJobRole, QVariant::fromValue(reinterpret_cast<quintptr>(job)));
}

void* TListView::RowJob(const QTreeWidgetItem* row) {
  return row ? reinterpret_cast<void*>(row->data(0, kJobRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TListView::FindJob(const void* job) const {
  if (!job) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (RowJob(Row(i)) == job) return Row(i);
  return nullptr;
}

void TListView::DeleteRowsOfDroppedJobs(const std::function<bool(const void* job)>& held) {
  for (int i = Count() - 1; i >= 0; --i)
    if (const void* job = RowJob(Row(i)); job && !held(job)) DeleteRow(Row(i));
}
