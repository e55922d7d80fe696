#include "app/widgets/Label.h"

#include <QPainter>
#include <QStyle>

TLabel::TLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
}

void TLabel::paintEvent(QPaintEvent* event) {
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const QString shown = text();
  if (!pixmap().isNull() || fontMetrics().horizontalAdvance(shown) <= room.width()) {
    QLabel::paintEvent(event);
    return;
  }
  // Draw the frame as the label does, then the shortened text.
  QFrame::paintEvent(event);
  QPainter p(this);
  const QString elided = fontMetrics().elidedText(shown, FElideMode, room.width());
  style()->drawItemText(&p, room, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), elided,
                        foregroundRole());
}
