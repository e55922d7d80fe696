#pragma once
// Drops as the desktop's file manager makes them: a "text/uri-list" of file URLs, one a line, each
// ended by CR LF, sent to a list's viewport as drag enter, drag move and drop.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

// Percent-encoded as file managers send them; Raw puts the UTF-8 bytes of the path in as they are,
// as some older ones do.
enum class TUriForm { Encoded, Raw };

inline QByteArray UriList(const QStringList& paths, TUriForm form = TUriForm::Encoded) {
  QByteArray list;
  for (const QString& p : paths) {
    list += form == TUriForm::Encoded ? QUrl::fromLocalFile(p).toEncoded() : "file://" + p.toUtf8();
    list += "\r\n";
  }
  return list;
}

// True when the list took the drop.
inline bool DropOn(QAbstractScrollArea& list, const QByteArray& uriList) {
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"), uriList);
  QWidget* viewport = list.viewport();
  const QPoint at = viewport->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                      Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  return drop.isAccepted();
}

inline bool DropOn(QAbstractScrollArea& list, const QStringList& paths) {
  return DropOn(list, UriList(paths));
}
