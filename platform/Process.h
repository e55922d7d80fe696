#pragma once
// Runs another program of ours and waits for it: no shell, an argument vector, an absolute program path,
// a bounded wait.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct TProcessResult {
  bool Exited = false;  // ended by itself; ExitCode is then its code, else Signal the signal that ended it
  int ExitCode = -1;
  int Signal = 0;
  std::string Output;  // standard output and standard error together, the first kOutputLimit bytes
  static constexpr size_t kOutputLimit = 65536;
};

// Starts `program` (an absolute path) with `args` in `workingFolder`, standard input from /dev/null, and
// waits until it has ended and closed its output. `waiting` runs about every 20 ms meanwhile (a display
// pumps and polls its abort there); whatever it throws ends the wait: the program is killed and reaped,
// then the exception goes on. A program still running after `timeout` is killed and
// "\"program\" did not finish within 30 s" raised. A program that cannot be started raises
// "\"program\" cannot be started. <reason>".
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workingFolder, std::chrono::milliseconds timeout,
                          const std::function<void()>& waiting = {});
