#pragma once
// Keeps the window alive during long work on the one UI thread: the work calls Tick after every
// block; at most every ~30 ms (and always when forced, e.g. at the end) the caller's update runs
// and pending events are processed.
#include <QElapsedTimer>
#include <functional>

class TUiPump {
 public:
  explicit TUiPump(int intervalMs = 30) : FInterval(intervalMs) {}

  // True when an update is due now (or forced); the next one is then at least an interval away.
  bool Due(bool force = false);
  // Runs Update and processes events when due.
  void Tick(const std::function<void()>& update, bool force = false);
  int Pumps() const { return FPumps; }

 private:
  int FInterval;
  int FPumps = 0;
  bool FStarted = false;
  QElapsedTimer FClock;
};
