#pragma once
// One protocol for long work on the single UI thread (extraction, disc reading, building, uploads,
// explorer transfers, disc writers, downloads). The work hands its values to a display as it goes,
// lets the display pump events, and asks it whether the user has confirmed Abort; it ends in one
// outcome. The display interface has no-op defaults, so a display overrides only what it shows and a
// work that runs without a window passes the null display.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace work {

// The values a work reports per block, piece or file. Each work fills them as its own procedure
// defines them; a field a work has no value for stays 0.
struct TWorkProgress {
  std::string_view FileName;  // the item under way, as the work names it
  int64_t TotalSize = 0;      // bytes of the whole work (or of the current job)
  int64_t FileSize = 0;       // bytes of the item under way
  int64_t TotalDone = 0;      // bytes of the whole work done
  int64_t FileDone = 0;       // bytes of the item done
  int64_t Block = 0;          // bytes of the block just written (0 where the work has none)
};

class IWorkDisplay {
 public:
  virtual ~IWorkDisplay() = default;
  // Progress values; called often (once per block), so it must be cheap. A display that repaints
  // from them does so in Pump.
  virtual void Progress(const TWorkProgress& progress) {}
  // A job or item changed its state text ("Active", "Finished", "Aborted", "Error!").
  virtual void Status(std::string_view item, std::string_view status) {}
  // Texts and bars by the control names of the window that shows them.
  virtual void SetCaption(const std::string& text) {}
  virtual void SetLabel(std::string_view control, const std::string& text) {}
  virtual void SetBar(std::string_view control, int percent) {}
  // Repaint and let pending events run (the Abort button, the clock). A display paces itself to
  // about every 30 ms; `force` repaints now (the end of a file, the end of the work).
  virtual void Pump(bool force = false) {}
  // True once the user has confirmed Abort. The work polls it where it can stop cleanly.
  virtual bool AbortRequested() { return false; }
};

// The display that shows nothing and never aborts.
IWorkDisplay& NullDisplay();

// Throws the silent abort when the display's user has confirmed Abort.
void ThrowIfAborted(IWorkDisplay& display);

enum class TWorkResult { Finished, Aborted, Failed };

struct TWorkOutcome {
  TWorkResult Result = TWorkResult::Finished;
  std::string Message;  // for Failed: what failed, for the user

  static TWorkOutcome Finished() { return {TWorkResult::Finished, {}}; }
  static TWorkOutcome Aborted() { return {TWorkResult::Aborted, {}}; }
  static TWorkOutcome Failed(std::string message) { return {TWorkResult::Failed, std::move(message)}; }
  bool IsFinished() const { return Result == TWorkResult::Finished; }
  bool IsAborted() const { return Result == TWorkResult::Aborted; }
  bool IsFailed() const { return Result == TWorkResult::Failed; }
};

// Runs `body` and says how it ended: a normal return is Finished, the silent abort (EAbort) is
// Aborted, any other exception is Failed with its message.
TWorkOutcome RunWork(const std::function<void()>& body);

// Paces repaints to one every `interval` however often the work reports. Reading the clock on every
// one of a million block calls costs more than the blocks' bookkeeping, so the clock is read only
// every so many calls; the stride adapts to how fast calls arrive, keeping the pace within a few ms.
class TPaceKeeper {
 public:
  explicit TPaceKeeper(std::chrono::milliseconds interval = std::chrono::milliseconds(30))
      : FInterval(interval) {}

  // True when a repaint is due now (always when forced, and on the first call); the next one is
  // then at least an interval away.
  bool Due(bool force = false);
  int Repaints() const { return FRepaints; }
  int ClockReads() const { return FClockReads; }

 private:
  using TClock = std::chrono::steady_clock;
  std::chrono::milliseconds FInterval;
  TClock::time_point FLastRepaint{};
  TClock::time_point FLastRead{};
  bool FStarted = false;
  uint32_t FStride = 1;     // calls between clock reads
  uint32_t FCountdown = 0;  // calls left before the next read
  int FRepaints = 0;
  int FClockReads = 0;
};

}  // namespace work
