/*
 * Chooses style and font from the platform name and the desktop's font, then sets them on the
 * application. The choice is kept apart from its application, so it can be checked with any
 * platform name and font.
 */
#include "app/shell/AppStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyleFactory>

TAppLook ChooseAppLook(const QString& platform, const QFont& desktopFont) {
  TAppLook look;
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    look.Style = QStringLiteral("Fusion");
    look.Font = QFont(QStringLiteral("DejaVu Sans"));
    look.Font.setPixelSize(11);
    return look;
  }
  look.Font = desktopFont;
  // Without a desktop's theme Qt names only the generic family.
  const QString family = desktopFont.family();
  // Only the family is replaced; size and weight stay the desktop's.
  if (family.isEmpty() || family.compare(QLatin1String("Sans Serif"), Qt::CaseInsensitive) == 0)
    look.Font.setFamily(QStringLiteral("DejaVu Sans"));
  return look;
}

void ApplyAppStyle() {
  TAppLook look =
      ChooseAppLook(QGuiApplication::platformName(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  // An empty name, or a style Qt cannot create, leaves the current style in place.
  if (!look.Style.isEmpty())
    if (QStyle* style = QStyleFactory::create(look.Style)) QApplication::setStyle(style);
  QApplication::setFont(look.Font);
}
