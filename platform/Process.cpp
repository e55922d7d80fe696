/*
 * Starts a program with posix_spawn, collects its output through one pipe and waits for it under a
 * deadline. RunProcess prepares the child's descriptors, spawns it, then alternates between short
 * waits on the pipe and the caller's callback. TChild owns the process from the spawn on, so
 * leaving by an exception kills and reaps it.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Errors.h"
#include "platform/UniqueFd.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

// Kills and reaps the child unless it has been reaped already.
struct TChild {
  // Stays -1 until a spawn succeeds; Kill does nothing for such a value.
  pid_t Pid = -1;
  bool Reaped = false;
  int Status = 0;
  ~TChild() { Kill(); }
  void Kill() {
    if (Pid <= 0 || Reaped) return;
    ::kill(Pid, SIGKILL);
    // Waiting after the kill collects the exit status, so no zombie is left; a signal arriving
    // meanwhile only restarts the wait.
    while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {}
    Reaped = true;
  }
  bool TryReap() {
    if (Reaped) return true;
    const pid_t r = ::waitpid(Pid, &Status, WNOHANG);
    if (r == Pid) Reaped = true;
    return Reaped;
  }
};

[[noreturn]] void CannotStart(const std::string& program, int err) {
  throw EZevroError(Quoted(program) + " cannot be started. " + SystemErrorText(err));
}

}  // namespace

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workingFolder, std::chrono::milliseconds timeout,
                          const std::function<void()>& waiting) {
  // posix_spawn does not search PATH, so a relative name is turned away here as not found.
  if (program.empty() || program[0] != '/') CannotStart(program, ENOENT);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) CannotStart(program, errno);
  TUniqueFd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  struct TActions {
    posix_spawn_file_actions_t* A;
    ~TActions() { posix_spawn_file_actions_destroy(A); }
  } actionsGuard{&actions};
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 2);
  // Comes after the dup2 actions, which still need the pipe's write end. The child keeps only
  // descriptors 0, 1 and 2.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  TChild child;
  const int err = ::posix_spawn(&child.Pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  if (err != 0) {
    // After a failed spawn the pid is unspecified; the reset keeps the guard from signalling an
    // unrelated process.
    child.Pid = -1;
    CannotStart(program, err);
  }
  // While the parent holds a write end, the pipe would not report end of file and the loop would
  // run into the deadline.
  writeEnd.Reset();

  TProcessResult result;
  const TClock::time_point deadline = TClock::now() + timeout;
  bool outputOpen = true;
  char buf[4096];
  // Both conditions must be met: the pipe is closed and the child reaped. A grandchild that
  // inherited the output therefore prolongs the wait.
  while (outputOpen || !child.TryReap()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    if (left.count() <= 0) {
      child.Kill();
      const long long ms = timeout.count();
      const std::string bound =
          ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
      throw EZevroError(Quoted(program) + " did not finish within " + bound);
    }
    // The cap of 20 ms keeps the callback and the deadline check running while the child is
    // silent.
    const int wait = static_cast<int>(std::min<long long>(left.count(), 20));
    if (outputOpen) {
      pollfd p{readEnd.Get(), POLLIN, 0};
      const int r = ::poll(&p, 1, wait);
      if (r > 0) {
        const ssize_t n = ::read(readEnd.Get(), buf, sizeof buf);
        if (n > 0) {
          // Output beyond the limit is still read but dropped; an undrained pipe would fill up and
          // block the child.
          const size_t room =
              TProcessResult::kOutputLimit - std::min(result.Output.size(), TProcessResult::kOutputLimit);
          result.Output.append(buf, std::min(static_cast<size_t>(n), room));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          outputOpen = false;
        }
      }
    } else {
      ::usleep(static_cast<useconds_t>(std::min(wait, 5)) * 1000);
    }
    if (waiting) waiting();  // may throw: the child's guard kills it
  }
  if (WIFEXITED(child.Status)) {
    result.Exited = true;
    result.ExitCode = WEXITSTATUS(child.Status);
  } else if (WIFSIGNALED(child.Status)) {
    result.Signal = WTERMSIG(child.Status);
  }
  return result;
}
