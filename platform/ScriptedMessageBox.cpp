/*
 * A message box that puts itself in place for its lifetime, records what it was asked and answers
 * from a queue.
 */
#include "platform/ScriptedMessageBox.h"

TScriptedMessageBox::TScriptedMessageBox(std::deque<int> answers)
    : answers_(std::move(answers)), previous_(InstalledMessageBoxUI()) {
  InstallMessageBoxUI(this);
}

TScriptedMessageBox::~TScriptedMessageBox() {
  // Restores the previous box only while this one is still installed, so a later installation
  // stays.
  if (InstalledMessageBoxUI() == this) InstallMessageBoxUI(previous_);
}

int TScriptedMessageBox::Show(const std::string& text, TMsgKind kind, unsigned buttons,
                              const std::string& caption) {
  shown_.push_back({text, kind, buttons, caption});
  if (answers_.empty()) return MessageBoxSafeAnswer(buttons);
  const int a = answers_.front();
  answers_.pop_front();
  return a;
}
