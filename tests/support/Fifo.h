#pragma once
// A named pipe standing where a user-chosen file is expected, and a guard for code that might wait
// on it for ever: the call runs on a thread of its own, and when it has not returned in time the
// pipe gets a writer (and is closed at once), so the call returns and the test can fail instead of
// hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "support/ErrorOf.h"

inline std::string MakeFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) std::abort();
  return path;
}

struct TFifoOutcome {
  bool Returned = false;  // within the deadline, without help
  std::string Error;      // the EZevroError's message, "" for none
};

template <typename F>
TFifoOutcome CallBesideFifo(const std::string& fifo, F&& call,
                            std::chrono::milliseconds deadline = std::chrono::seconds(3)) {
  std::future<std::string> done = std::async(std::launch::async, [&] { return ErrorOf(call); });
  TFifoOutcome out;
  out.Returned = done.wait_for(deadline) == std::future_status::ready;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  out.Error = done.get();
  return out;
}
