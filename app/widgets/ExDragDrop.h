#pragma once
// A file-drop target bound to a list: accepts drags that carry local files or folders and, on a drop,
// keeps their paths in order in Items and emits Dropped with their count. Until something is
// connected to Dropped it accepts nothing.
#include <QObject>
#include <QStringList>

class QAbstractScrollArea;

class TExDragDrop : public QObject {
  Q_OBJECT
 public:
  TExDragDrop(QAbstractScrollArea* target, const QString& name);

  QStringList Items;

 signals:
  void Dropped(int itemsCount);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractScrollArea* FTarget;
};
