#pragma once
// Window tests save what a user would see into the build folder's "screenshots", to be looked at.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline QString ScreenshotPath(const QString& name) {
  const QString dir =
      qEnvironmentVariable("ZT_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Lays the widget out at Size (when given), shows it and saves its picture.
inline void SaveScreenshot(QWidget& widget, const QString& name, QSize size = {}) {
  if (size.isValid()) widget.resize(size);
  widget.show();
  widget.grab().save(ScreenshotPath(name));
}
