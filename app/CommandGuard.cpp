/*
 * Turns exceptions that leave a command into an error box and a plain false, with EAbort passed
 * over silently.
 */
#include "app/CommandGuard.h"

#include "platform/Errors.h"
#include "platform/MessageBox.h"

#include <exception>

namespace {

void ShowError(const std::string& text)
{
    if (IMessageBoxUI* ui = InstalledMessageBoxUI())
        ui->Show(text, TMsgKind::Error, mbOK, "");
}

} // namespace

// Call it only from inside a catch block: the bare throw rethrows the exception being handled, and
// without one it ends the program.
bool ShowCaughtException()
{
    try {
        throw;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        ShowError(e.what());
    } catch (...) {
        ShowError("Unknown error");
    }
    return true;
}

bool Guarded(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (...) {
        ShowCaughtException();
        return false;
    }
}
