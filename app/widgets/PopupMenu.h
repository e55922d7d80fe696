#pragma once
// A popup menu bound to the views it serves: a right click in one of them opens it there, and the
// view it was last opened on is its popup component (the menu's preparation reads it).
#include <QMenu>
#include <QPointer>

class QAbstractScrollArea;

class TPopupMenu : public QMenu {
  Q_OBJECT
 public:
  explicit TPopupMenu(const QString& name, QWidget* parent = nullptr);

  // Shows the menu on a right click in View and remembers View as its popup component.
  void Attach(QAbstractScrollArea* view);
  QWidget* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(QWidget* view) { FPopupComponent = view; }

 private:
  QPointer<QWidget> FPopupComponent;
};
