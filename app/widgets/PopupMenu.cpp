/*
 * Opens one menu for several views, at the point each view reports.
 */
#include "app/widgets/PopupMenu.h"

#include <QAbstractScrollArea>

TPopupMenu::TPopupMenu(const QString& name, QWidget* parent) : QMenu(parent) {
  setObjectName(name);
}

void TPopupMenu::Attach(QAbstractScrollArea* view) {
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
    // Set before popup, so handlers of aboutToShow already see this view.
    FPopupComponent = view;
    // Scroll areas report the position in their viewport.
    popup(view->viewport()->mapToGlobal(pos));
  });
}
