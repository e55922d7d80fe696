#pragma once
// The program's one message box. Core asks through the installed interface; the window installs the
// real one, tests a scripted one.
#include <string>

enum class TMsgKind { Warning, Error, Information, Confirmation, Custom };

// Button set, as bit flags.
enum : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
// The button pressed, as the system codes it.
enum : int { idOK = 1, idCancel = 2, idYes = 6, idNo = 7 };

enum class TMsgIcon { Exclamation, Stop, Information, Question };

struct IMessageBoxUI {
  virtual ~IMessageBoxUI() = default;
  // buttons is one of mbOK, mbOK | mbCancel, mbYes | mbNo (already reduced by MessageBoxButtons);
  // returns idOK, idCancel, idYes or idNo.
  virtual int Show(const std::string& text, TMsgKind kind, unsigned buttons, const std::string& caption) = 0;
};

// nullptr removes it. Not owned.
void InstallMessageBoxUI(IMessageBoxUI* ui);
IMessageBoxUI* InstalledMessageBoxUI();

// OK and Cancel both present: OK/Cancel; else Yes and No both present: Yes/No; else OK only.
unsigned MessageBoxButtons(unsigned buttons);
// Warning: exclamation; error: stop; information: information; confirmation and custom: question.
TMsgIcon MessageBoxIcon(TMsgKind kind);
// The answer when no box can be shown: the button that changes nothing (OK, Cancel or No).
int MessageBoxSafeAnswer(unsigned buttons);
