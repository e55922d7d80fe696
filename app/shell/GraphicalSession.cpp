#include "app/shell/GraphicalSession.h"

#include <QByteArray>
#include <QtGlobal>

bool PrepareGraphicalSession(std::string& message) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  if (wayland) {
    // Qt takes X11 unless told otherwise; a Wayland session gets its own platform, X11 after it.
    qputenv("QT_QPA_PLATFORM", x11 ? "wayland;xcb" : "wayland");
    return true;
  }
  if (x11) return true;
  message = "zevrotool needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set.";
  return false;
}
