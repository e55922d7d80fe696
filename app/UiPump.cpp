/*
 * Paces window updates during long work; Tick runs the update before processEvents, so that the
 * changes it makes can be painted at once.
 */
#include "app/UiPump.h"

#include <QCoreApplication>

bool TUiPump::Due(bool force) {
  if (!FStarted) {
    FClock.start();
    FStarted = true;
    return true;
  }
  if (!force && FClock.elapsed() < FInterval) return false;
  FClock.restart();
  return true;
}

void TUiPump::Tick(const std::function<void()>& update, bool force) {
  if (!Due(force)) return;
  if (update) update();
  ++FPumps;
  QCoreApplication::processEvents();
}
