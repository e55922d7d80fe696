#pragma once
// Pictures for the window tests.
#include <QImage>
#include <QPainter>

// Four coloured quarters (red, green / blue, yellow), so a pixel tells where it came from.
inline QImage Quarters(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  QImage img(w, h, QImage::Format_RGB32);
  {
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
  }
  return format == img.format() ? img : img.convertToFormat(format);
}
