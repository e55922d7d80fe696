#pragma once
// Finds places of a window where a text from outside would be read as markup: a label that does not
// take plain text (or draws markup it holds), a tool tip, tab tip or list cell tip that Qt would read
// as markup unless it is the escaped form of its text, a list drawn by a delegate other than the plain
// one, and a window title shown otherwise than it was set. Each finding names the control.
#include "app/widgets/PlainTip.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

// What a tool tip shows: Qt reads a tip as markup when it looks like markup.
inline QString ShownTip(const QString& tip) {
  return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

namespace plaintextcheck {

// A tip is sound when it shows a text as it is: plain as it stands, or that text escaped.
inline bool SoundTip(const QString& tip) {
  return tip.isEmpty() || PlainTip(ShownTip(tip)) == tip;
}

inline void CheckModelTips(const QAbstractItemModel* model, const QModelIndex& parent, const QString& name,
                           QStringList& found) {
  if (!model) return;
  for (int row = 0; row < model->rowCount(parent); ++row)
    for (int column = 0; column < model->columnCount(parent); ++column) {
      const QModelIndex index = model->index(row, column, parent);
      const QString tip = model->data(index, Qt::ToolTipRole).toString();
      if (!SoundTip(tip))
        found << QStringLiteral("%1 row %2: tip \"%3\" is read as markup").arg(name).arg(row).arg(tip);
      if (column == 0 && model->hasChildren(index)) CheckModelTips(model, index, name, found);
    }
}

}  // namespace plaintextcheck

inline QStringList MarkupTakenAsMarkup(QWidget* root) {
  using namespace plaintextcheck;
  QStringList found;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    const QString name =
        w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName();
    if (!SoundTip(w->toolTip()))
      found << QStringLiteral("%1: tip \"%2\" is read as markup").arg(name, w->toolTip());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->textFormat() != Qt::PlainText) found << name + QStringLiteral(" takes markup");
      // A label that drew the markup would ask for less room than the whole text needs.
      if (l->text().startsWith(QLatin1Char('<')) && !l->wordWrap() &&
          l->sizeHint().width() < l->fontMetrics().horizontalAdvance(l->text()))
        found << name + QStringLiteral(" draws markup");
    }
    if (auto* bar = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < bar->count(); ++i)
        if (!SoundTip(bar->tabToolTip(i)))
          found << QStringLiteral("%1 tab %2: tip \"%3\" is read as markup")
                       .arg(name)
                       .arg(i)
                       .arg(bar->tabToolTip(i));
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
      // The plain item delegate draws a cell's text as it is (a combo box's list has its own, as plain; a
      // header draws its captions through the style).
      const bool comboList =
          w->parentWidget() && QLatin1String(w->parentWidget()->metaObject()->className()) ==
                                   QLatin1String("QComboBoxPrivateContainer");
      if (!comboList && !qobject_cast<QHeaderView*>(view) &&
          (!view->itemDelegate() || QLatin1String(view->itemDelegate()->metaObject()->className()) !=
                                        QLatin1String("QStyledItemDelegate")))
        found << name + QStringLiteral(" has a delegate of its own");
      CheckModelTips(view->model(), view->rootIndex(), name, found);
      if (auto* tree = qobject_cast<QTreeView*>(view); tree && tree->model())
        for (int column = 0; column < tree->model()->columnCount(); ++column) {
          const QString tip = tree->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
          if (!SoundTip(tip))
            found << QStringLiteral("%1 column %2: tip \"%3\" is read as markup")
                         .arg(name)
                         .arg(column)
                         .arg(tip);
        }
    }
  }
  // A title is shown as set (Qt alters only its "[*]" mark).
  if (root->isWindow() && root->windowHandle() && root->windowHandle()->title() != root->windowTitle())
    found << QStringLiteral("%1: title \"%2\" is shown as \"%3\"")
                 .arg(root->objectName(), root->windowTitle(), root->windowHandle()->title());
  return found;
}
