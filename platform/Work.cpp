/*
 * Turns the end of a long work into one outcome and paces how often its display repaints.
 * ThrowIfAborted raises EAbort inside the body and RunWork catches it, so an abort unwinds the
 * work as an error would, yet is reported apart from a failure.
 */
#include "platform/Work.h"

#include <exception>

#include "platform/Errors.h"

namespace work {

IWorkDisplay& NullDisplay() {
  static IWorkDisplay display;
  return display;
}

void ThrowIfAborted(IWorkDisplay& display) {
  if (display.AbortRequested()) throw EAbort();
}

TWorkOutcome RunWork(const std::function<void()>& body) {
  try {
    body();
    return TWorkOutcome::Finished();
  } catch (const EAbort&) {
    return TWorkOutcome::Aborted();
  } catch (const std::exception& e) {
    return TWorkOutcome::Failed(e.what());
  }
}

bool TPaceKeeper::Due(bool force) {
  if (!force && FStarted && FCountdown > 0) {
    --FCountdown;
    return false;
  }
  const TClock::time_point now = TClock::now();
  ++FClockReads;
  if (FStarted && !force) {
    // Aim at one clock read per millisecond or so: calls that come quickly stretch the stride,
    // slow ones shrink it.
    const auto sinceRead = now - FLastRead;
    if (sinceRead < std::chrono::microseconds(500) && FStride < 4096) {
      FStride *= 2;
    } else if (sinceRead > std::chrono::milliseconds(2) && FStride > 1) {
      FStride /= 2;
    }
  }
  FLastRead = now;
  // The call that read the clock counts as part of the stride: with a stride of 4, the next three
  // unforced calls return false unread.
  FCountdown = FStride - 1;
  if (force || !FStarted || now - FLastRepaint >= FInterval) {
    FStarted = true;
    FLastRepaint = now;
    ++FRepaints;
    return true;
  }
  return false;
}

}  // namespace work
