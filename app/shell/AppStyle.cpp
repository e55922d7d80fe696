#include "app/shell/AppStyle.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

void ApplyAppStyle() {
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  QApplication::setFont(font);
}
