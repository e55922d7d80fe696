#pragma once
// What the benchmarks share besides the generated trees: legs timed in pairs run alternately
// with the page cache in the same state for both (no sync anywhere near a timed leg), the median and
// spread of the pairs' ratios, and the peak memory of one piece of work run in a child process.

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/builder/BenchTrees.h"
#include "platform/FileStream.h"

namespace bench {

namespace fs = std::filesystem;

inline double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// "[  12.3 s] what" on stderr: where a long benchmark is.
inline void Phase(const char* what) {
  static const auto start = std::chrono::steady_clock::now();
  std::fprintf(stderr, "[%6.1f s] %s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), what);
}

inline void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

inline std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// Reads every file below root once, so a first leg does not pay for what later legs find cached.
inline void WarmTree(const fs::path& root) {
  Run("find " + Quote(root) + " -type f -print0 | xargs -0 cat > /dev/null");
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Dirty and writeback page-cache data, in KiB, from /proc/meminfo.
inline long UnwrittenKiB() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  long sum = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "Dirty:", 6) == 0 || std::strncmp(line, "Writeback:", 10) == 0)
      sum += std::atol(std::strchr(line, ':') + 1);
  std::fclose(f);
  return sum;
}

// Waits (at most a few seconds) until the kernel has written what was left dirty, so each leg starts
// with the same little unwritten data and none pays for an earlier leg's writeback. Nothing is synced:
// the kernel writes at its own pace, and the cached sources stay cached.
inline void SettleWriteback(int maxSeconds = 5) {
  for (int i = 0; i < maxSeconds * 20 && UnwrittenKiB() > 64 * 1024; ++i) ::usleep(50 * 1000);
}

// One timed piece of work of a comparison, and what removes its output afterwards (outside the
// timing, so the leg's dirty pages are dropped rather than written).
struct TLeg {
  std::string Name;
  std::function<void()> Run;
  std::function<void()> Cleanup = [] {};
};

// Runs the legs in turn, A B A B … (or A B C A B C …), `rounds` times, each after SettleWriteback.
// Gives the seconds of each leg per round.
inline std::vector<std::vector<double>> Alternate(int rounds, const std::vector<TLeg>& legs) {
  std::vector<std::vector<double>> times(legs.size());
  for (int i = 0; i < rounds; ++i) {
    for (size_t k = 0; k < legs.size(); ++k) {
      SettleWriteback();
      times[k].push_back(Seconds(legs[k].Run));
      legs[k].Cleanup();
    }
  }
  return times;
}

// Prints both legs' medians and the median and spread of their per-round ratio a / b; true when the
// median ratio is at most `goal`.
inline bool PrintRatio(const std::string& a, const std::vector<double>& ta, const std::string& b,
                       const std::vector<double>& tb, double goal) {
  std::vector<double> r;
  for (size_t i = 0; i < ta.size(); ++i) r.push_back(ta[i] / tb[i]);
  const double median = Median(r);
  const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
  const bool met = median <= goal;
  std::printf("  %s %.3f s, %s %.3f s (medians of %zu alternated runs)\n", a.c_str(), Median(ta), b.c_str(),
              Median(tb), ta.size());
  std::string each;
  char one[16];
  for (double x : r) {
    std::snprintf(one, sizeof one, "%.2f", x);
    each += (each.empty() ? "" : " ") + std::string(one);
  }
  std::printf("  ratio %s / %s: median %.2f, spread %.2f to %.2f (%s); goal <= %.2f: %s\n", a.c_str(),
              b.c_str(), median, *lo, *hi, each.c_str(), goal, met ? "met" : "NOT MET");
  return met;
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
inline long StatusKiB(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long value = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
  std::fclose(f);
  return value;
}

struct TPeak {
  long PeakKiB = 0;   // the highest resident memory while the work ran
  long StartKiB = 0;  // resident before it began
};

// Peak resident memory of `work` run alone in a child process, whose high-water mark is reset first
// (so what the parent had resident does not count).
inline TPeak PeakOf(const std::function<void()>& work) {
  std::fflush(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    TPeak peak;
    try {
      ::malloc_trim(0);  // what the parent freed but kept does not count either
      if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);  // resets the high-water mark to what is resident now
        std::fclose(f);
      }
      peak.StartKiB = StatusKiB("VmRSS");
      work();
      peak.PeakKiB = StatusKiB("VmHWM");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      ::_exit(1);
    }
    if (::write(fds[1], &peak, sizeof peak) != sizeof peak) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  TPeak peak;
  const bool got = ::read(fds[0], &peak, sizeof peak) == sizeof peak;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the measured work failed");
  return peak;
}

}  // namespace bench
