#include "app/widgets/MyTransparentPanel.h"

TMyTransparentPanel::TMyTransparentPanel(QWidget* parent) : QFrame(parent) {
  // Opaque in the button face colour until it is made transparent.
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
}

void TMyTransparentPanel::SetTransparent(bool on) {
  if (on == FTransparent) return;
  FTransparent = on;
  setAutoFillBackground(!on);
  update();
}
