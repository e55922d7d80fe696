#pragma once
// The look of the windows. On a desktop: its own style and font, with DejaVu Sans (at the desktop's
// size) only where it names no font of its own. Offscreen (the tests): Fusion with DejaVu Sans at
// 11 px, so that screenshots compare alike on every machine.
#include <QFont>
#include <QString>

struct TAppLook {
  QString Style;  // empty: the platform's own
  QFont Font;
};

// The look for a platform plugin (QGuiApplication::platformName) and the font the desktop gives.
TAppLook ChooseAppLook(const QString& platform, const QFont& desktopFont);
// Applies the look chosen for the running application.
void ApplyAppStyle();
