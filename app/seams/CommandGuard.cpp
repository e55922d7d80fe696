/*
 * Turns an exception that leaves a command into an error box: Guarded catches whatever is thrown,
 * and ShowCaughtException sorts it by type.
 */
#include "app/seams/CommandGuard.h"

#include "core/uTools2.h"
#include "platform/Errors.h"

#include <exception>

bool ShowCaughtException() {
  try {
    // Rethrows the exception being handled; with none, a bare throw ends the program through
    // std::terminate.
    throw;
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowMessageBox(e.what(), TMsgKind::Error, mbOK);
  } catch (...) {
    ShowMessageBox("Unknown error", TMsgKind::Error, mbOK);
  }
  return true;
}

bool Guarded(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (...) {
    ShowCaughtException();
    return false;
  }
}
