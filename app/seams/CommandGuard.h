#pragma once
// One guard around every command of the windows: an exception ends the command and shows its
// message as an error box; the silent abort ends it without a word. Nothing unwinds through Qt.
#include <functional>
#include <utility>

// Call only inside a catch block: shows the exception being handled; false for the silent abort.
bool ShowCaughtException();
// Runs the command; true when it ended without an exception.
bool Guarded(const std::function<void()>& command);

// Wraps a slot body so a connection runs it guarded: connect(b, &QPushButton::clicked, this, Guard(...)).
template <class F>
auto Guard(F body) {
  return [body = std::move(body)](auto&&...) { Guarded(body); };
}
