#pragma once
// The message box core asks for, shown with QMessageBox: icon by kind, the button set as the
// program maps it, the system's result codes, the application title as default caption.
#include "platform/MessageBox.h"

#include <QMessageBox>
#include <string>

struct TMsgBoxForm {
  QMessageBox::Icon Icon;
  QMessageBox::StandardButtons Buttons;
  QString Text;  // carriage returns shown as line breaks
  QString Caption;
};

TMsgBoxForm MessageBoxForm(const std::string& text, TMsgKind kind, unsigned buttons,
                           const std::string& caption);
// The system's code of a pressed button (OK 1, Cancel 2, Yes 6, No 7).
int MessageBoxResult(QMessageBox::StandardButton pressed);

class TQtMessageBoxUI : public IMessageBoxUI {
 public:
  int Show(const std::string& text, TMsgKind kind, unsigned buttons, const std::string& caption) override;
};

// Installs the Qt message box into core (once, at start-up).
void InstallQtMessageBox();
