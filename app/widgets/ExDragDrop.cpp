#include "app/widgets/ExDragDrop.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList LocalPaths(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

}  // namespace

TExDragDrop::TExDragDrop(QAbstractScrollArea* target, const QString& name)
    : QObject(target), FTarget(target) {
  setObjectName(name);
  target->viewport()->setAcceptDrops(true);
  target->setAcceptDrops(true);
  target->viewport()->installEventFilter(this);
}

bool TExDragDrop::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      // A list nobody takes drops from yet does not promise to take them.
      if (isSignalConnected(QMetaMethod::fromSignal(&TExDragDrop::Dropped)) &&
          !LocalPaths(e->mimeData()).isEmpty())
        e->acceptProposedAction();
      else
        e->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      QStringList paths = LocalPaths(e->mimeData());
      if (paths.isEmpty()) {
        e->ignore();
        return true;
      }
      e->acceptProposedAction();
      Items = paths;
      emit Dropped(int(Items.size()));
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}
