#pragma once
// Finds texts that do not show whole on the widget given: labels (their width, and their height with
// their frame), buttons, check boxes, radio buttons, group-box titles, list column captions (each
// column's caption fits its column, and the column lies inside its list's view), combo texts, path
// fields (at least 20 characters of a longer path), and any of these pushed past its parent's edge.
// Each finding names the control and its text.
#include "app/widgets/ColumnFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>

namespace captioncheck {

// Room for at least this many characters of a longer text in a path field.
inline constexpr int kPathCharacters = 20;

inline int PathNeed(const QWidget* w, const QString& text) {
  const QFontMetrics fm = w->fontMetrics();
  return qMin(fm.horizontalAdvance(text), kPathCharacters * fm.averageCharWidth());
}

// True when the widget sits inside a scroll area's moving contents, where being past the edge is
// what scrolling is for.
inline bool InScrolledContents(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
  return false;
}

}  // namespace captioncheck

inline QStringList CutOffCaptions(QWidget* root) {
  using namespace captioncheck;
  QStringList found;
  auto report = [&](QWidget* w, const QString& text, int need, int have) {
    found << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(w->objectName(), text).arg(need).arg(have);
  };
  auto pastEdge = [&](QWidget* w, const QString& text) {
    QWidget* parent = w->parentWidget();
    if (!parent || w->isWindow() || InScrolledContents(w)) return;
    const QRect shown = w->geometry().intersected(parent->rect());
    if (shown != w->geometry())
      found << QStringLiteral("%1 \"%2\" is cut by its parent %3 (%4x%5 of %6x%7 shown)")
                   .arg(w->objectName(), text, parent->objectName())
                   .arg(shown.width())
                   .arg(shown.height())
                   .arg(w->width())
                   .arg(w->height());
  };
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root)) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || l->wordWrap() || l->pixmap().isNull() == false) continue;
      int need = l->fontMetrics().horizontalAdvance(l->text());
      int have = l->contentsRect().width() - 2 * l->margin() - l->indent() * (l->indent() > 0);
      if (need > have) report(l, l->text(), need, have);
      if (l->fontMetrics().height() > l->contentsRect().height())
        found << QStringLiteral("%1 \"%2\" needs %3 px of height, has %4")
                     .arg(l->objectName(), l->text())
                     .arg(l->fontMetrics().height())
                     .arg(l->contentsRect().height());
      pastEdge(l, l->text());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty()) continue;
      int need = b->sizeHint().width();
      if (need > b->width()) report(b, b->text(), need, b->width());
      pastEdge(b, b->text());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (g->title().isEmpty()) continue;
      int need = g->fontMetrics().horizontalAdvance(g->title()) + 16;
      if (need > g->width()) report(g, g->title(), need, g->width());
      pastEdge(g, g->title());
    } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
      // Column captions of the lists: each fits its column, and each column lies inside the view.
      const QString list = h->parentWidget() ? h->parentWidget()->objectName() : QString();
      for (int i = 0; i < h->count(); ++i) {
        QString text = h->model()->headerData(i, h->orientation()).toString();
        if (h->isSectionHidden(i) || text.isEmpty()) continue;
        // A caption longer than the lists' cap is cut short there, as every list does.
        const int wanted = qMin(h->sectionSizeHint(i),
                                TColumnFit::kMaxCaptionCharacters * h->fontMetrics().averageCharWidth());
        if (wanted > h->sectionSize(i))
          found << QStringLiteral("%1 column %2 \"%3\" needs %4 px, has %5")
                       .arg(list)
                       .arg(i)
                       .arg(text)
                       .arg(wanted)
                       .arg(h->sectionSize(i));
        const int start = h->sectionViewportPosition(i);
        const int end = start + qMin(h->sectionSize(i), h->sectionSizeHint(i));
        if (start < 0 || end > h->viewport()->width())
          found << QStringLiteral("%1 column %2 \"%3\" lies at %4-%5 of a view %6 px wide")
                       .arg(list)
                       .arg(i)
                       .arg(text)
                       .arg(start)
                       .arg(end)
                       .arg(h->viewport()->width());
      }
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (c->currentText().isEmpty()) continue;
      int text = c->isEditable() ? PathNeed(c, c->currentText())
                                 : c->fontMetrics().horizontalAdvance(c->currentText());
      int need = text + 24;
      if (need > c->width()) report(c, c->currentText(), need, c->width());
      pastEdge(c, c->currentText());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (e->text().isEmpty() || qobject_cast<QComboBox*>(e->parentWidget())) continue;
      int need = PathNeed(e, e->text()) + 8;
      if (need > e->width()) report(e, e->text(), need, e->width());
      pastEdge(e, e->text());
    }
  }
  return found;
}
