/*
 * Puts itself in place as the message box and answers from a queue, recording each box before an
 * answer is picked.
 */
#include "support/ScriptedMessageBox.h"

TScriptedMessageBox::TScriptedMessageBox(std::deque<int> answers)
    : FAnswers(std::move(answers)), FPrevious(InstalledMessageBoxUI()) {
  InstallMessageBoxUI(this);
}

TScriptedMessageBox::~TScriptedMessageBox() {
  // A box installed later and still in place is left alone.
  if (InstalledMessageBoxUI() == this) InstallMessageBoxUI(FPrevious);
}

int TScriptedMessageBox::Show(const std::string& text, TMsgKind kind, unsigned buttons,
                              const std::string& caption) {
  FShown.push_back({text, kind, buttons, caption});
  if (FAnswers.empty()) return MessageBoxSafeAnswer(buttons);
  const int a = FAnswers.front();
  FAnswers.pop_front();
  return a;
}
