#include "app/widgets/ColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

TColumnFit::TColumnFit(QTreeView* view) : QObject(view), FView(view) {
  TakeGivenWidths();
  view->viewport()->installEventFilter(this);
  view->installEventFilter(this);
  QHeaderView* header = view->header();
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (!FFitting) SetGivenWidth(column, size);
  });
  connect(header, &QHeaderView::sectionCountChanged, this, [this] {
    TakeGivenWidths();
    Fit();
  });
  // New captions need other widths.
  if (header->model())
    connect(header->model(), &QAbstractItemModel::headerDataChanged, this, [this] {
      KeepMinimumWidth();
      Fit();
    });
  KeepMinimumWidth();
}

void TColumnFit::TakeGivenWidths() {
  QHeaderView* header = FView->header();
  FGiven.assign(size_t(header->count()), 0);
  for (int i = 0; i < header->count(); ++i) FGiven[size_t(i)] = header->sectionSize(i);
}

int TColumnFit::GivenWidth(int column) const {
  return column >= 0 && column < int(FGiven.size()) ? FGiven[size_t(column)] : 0;
}

void TColumnFit::SetGivenWidth(int column, int width) {
  if (column < 0) return;
  if (column >= int(FGiven.size())) FGiven.resize(size_t(column) + 1, 0);
  FGiven[size_t(column)] = width;
}

int TColumnFit::Need(int column) const {
  // A caption longer than this is cut short rather than widen the list.
  const int widest = kMaxCaptionCharacters * FView->header()->fontMetrics().averageCharWidth();
  return std::min(FView->header()->sectionSizeHint(column), widest);
}

void TColumnFit::KeepMinimumWidth() {
  QHeaderView* header = FView->header();
  int captions = 0;
  for (int i = 0; i < header->count(); ++i)
    if (!header->isSectionHidden(i)) captions += Need(i);
  // Room for the captions, the frame and a vertical scroll bar.
  const int frame = 2 * FView->frameWidth();
  const int bar = FView->verticalScrollBar()->sizeHint().width();
  if (FView->minimumWidth() != captions + frame + bar) FView->setMinimumWidth(captions + frame + bar);
}

void TColumnFit::Fit() {
  // The captions' room may have grown since (a sort indicator, another font).
  KeepMinimumWidth();
  QHeaderView* header = FView->header();
  const int count = header->count();
  if (count == 0) return;
  std::vector<int> need(size_t(count), 0), base(size_t(count), 0);
  int needSum = 0, baseSum = 0;
  for (int i = 0; i < count; ++i) {
    if (header->isSectionHidden(i)) continue;
    need[size_t(i)] = Need(i);
    base[size_t(i)] = std::max(GivenWidth(i), need[size_t(i)]);
    needSum += need[size_t(i)];
    baseSum += base[size_t(i)];
  }
  const int room = FView->viewport()->width();
  std::vector<int> width = base;
  if (baseSum > room) {
    const int extra = baseSum - needSum;
    const int keep = std::max(0, room - needSum);
    for (int i = 0; i < count; ++i)
      width[size_t(i)] =
          need[size_t(i)] + (extra > 0 ? (base[size_t(i)] - need[size_t(i)]) * keep / extra : 0);
  }
  FFitting = true;
  for (int i = 0; i < count; ++i)
    if (!header->isSectionHidden(i) && header->sectionSize(i) != width[size_t(i)])
      header->resizeSection(i, width[size_t(i)]);
  FFitting = false;
}

bool TColumnFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FView->viewport() && event->type() == QEvent::Resize) Fit();
  // Captions the model takes from Qt's translations change without a signal.
  if (watched == FView && event->type() == QEvent::LanguageChange) Fit();
  return QObject::eventFilter(watched, event);
}
