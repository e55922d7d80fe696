#pragma once
// Finds captions that do not fit their controls: labels, buttons, check boxes, radio buttons,
// group-box titles, list column captions and combo texts that are visible on the widget given. Each finding names the
// control and its text.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>

inline QStringList CutOffCaptions(QWidget* root) {
  QStringList found;
  auto report = [&](QWidget* w, const QString& text, int need, int have) {
    found << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(w->objectName(), text).arg(need).arg(have);
  };
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root)) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || l->wordWrap() || l->pixmap().isNull() == false) continue;
      int need = l->fontMetrics().horizontalAdvance(l->text());
      int have = l->contentsRect().width() - 2 * l->margin() - l->indent() * (l->indent() > 0);
      if (need > have) report(l, l->text(), need, have);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty()) continue;
      int need = b->sizeHint().width();
      if (need > b->width()) report(b, b->text(), need, b->width());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (g->title().isEmpty()) continue;
      int need = g->fontMetrics().horizontalAdvance(g->title()) + 16;
      if (need > g->width()) report(g, g->title(), need, g->width());
    } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
      // Column captions of the lists, in the widths their columns were given.
      for (int i = 0; i < h->count(); ++i) {
        QString text = h->model()->headerData(i, h->orientation()).toString();
        if (h->isSectionHidden(i) || text.isEmpty()) continue;
        if (h->sectionSizeHint(i) > h->sectionSize(i))
          found << QStringLiteral("%1 column %2 \"%3\" needs %4 px, has %5")
                       .arg(h->parentWidget()->objectName())
                       .arg(i)
                       .arg(text)
                       .arg(h->sectionSizeHint(i))
                       .arg(h->sectionSize(i));
      }
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (c->currentText().isEmpty()) continue;
      int need = c->fontMetrics().horizontalAdvance(c->currentText()) + 24;
      if (need > c->width()) report(c, c->currentText(), need, c->width());
    }
  }
  return found;
}
