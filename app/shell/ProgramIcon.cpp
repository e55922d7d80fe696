#include "app/shell/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon ProgramIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x2e, 0x8b, 0x3a));
  p.setPen(Qt::NoPen);
  p.drawEllipse(1, 1, 30, 30);
  p.setPen(QPen(Qt::white, 4));
  p.drawLine(9, 9, 23, 23);
  p.drawLine(23, 9, 9, 23);
  p.end();
  return QIcon(pm);
}
