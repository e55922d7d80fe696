#pragma once
// A message box for tests: records every box shown and answers from a script. Installs itself for its
// lifetime and puts back what was installed before.
#include "platform/MessageBox.h"

#include <deque>
#include <string>
#include <vector>

class TScriptedMessageBox final : public IMessageBoxUI {
 public:
  struct Shown {
    std::string text;
    TMsgKind kind;
    unsigned buttons;
    std::string caption;
  };

  // Answers are given in order; once they run out, the safe answer of each box (OK, Cancel or No).
  explicit TScriptedMessageBox(std::deque<int> answers = {});
  ~TScriptedMessageBox() override;
  TScriptedMessageBox(const TScriptedMessageBox&) = delete;
  TScriptedMessageBox& operator=(const TScriptedMessageBox&) = delete;

  int Show(const std::string& text, TMsgKind kind, unsigned buttons, const std::string& caption) override;

  void Answer(int code) { FAnswers.push_back(code); }
  const std::vector<Shown>& Boxes() const { return FShown; }
  const Shown& Last() const { return FShown.back(); }
  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Shown& b : FShown) out.push_back(b.text);
    return out;
  }
  void Clear() { FShown.clear(); }

 private:
  std::deque<int> FAnswers;
  std::vector<Shown> FShown;
  IMessageBoxUI* FPrevious;
};
