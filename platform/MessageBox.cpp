/*
 * Keeps the installed message box interface and holds the rules that reduce a request to a button
 * pair, an icon and a safe answer.
 */
#include "platform/MessageBox.h"

namespace {
IMessageBoxUI* g_ui = nullptr;
}

void InstallMessageBoxUI(IMessageBoxUI* ui) {
  g_ui = ui;
}

IMessageBoxUI* InstalledMessageBoxUI() {
  return g_ui;
}

// OK with Cancel wins over Yes with No; half a pair, such as mbYes alone, falls back to OK.
unsigned MessageBoxButtons(unsigned buttons) {
  if ((buttons & mbOK) && (buttons & mbCancel)) return mbOK | mbCancel;
  if ((buttons & mbYes) && (buttons & mbNo)) return mbYes | mbNo;
  return mbOK;
}

TMsgIcon MessageBoxIcon(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Warning:
      return TMsgIcon::Exclamation;
    case TMsgKind::Error:
      return TMsgIcon::Stop;
    case TMsgKind::Information:
      return TMsgIcon::Information;
    case TMsgKind::Confirmation:
    case TMsgKind::Custom:
      break;
  }
  return TMsgIcon::Question;
}

// Reduces the buttons first, so the answer belongs to a button of the reduced set.
int MessageBoxSafeAnswer(unsigned buttons) {
  switch (MessageBoxButtons(buttons)) {
    case mbOK | mbCancel:
      return idCancel;
    case mbYes | mbNo:
      return idNo;
    default:
      return idOK;
  }
}
