/*
 * Runs small shell scripts through RunProcess and checks what comes back: exit code or signal, the
 * collected output, and the error text when a program cannot start or overruns its time. Each test
 * writes its scripts into its own temporary folder, which is also the working folder of the run.
 * The tests with a sleeping script measure the time too, so that a call that waits for the
 * script's natural end fails.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "platform/Errors.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;

namespace {

std::string Script(const TTempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.Write(name, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

// Returns a fixed text when nothing is thrown, so a missing error shows up as a failed comparison
// of messages.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(Process, PassesArgumentsWithoutAShellAndRunsInTheFolder) {
  TTempDir dir("process");
  const std::string echo =
      Script(dir, "echo.sh", "pwd; for a in \"$@\"; do echo \"[$a]\"; done; echo err >&2; exit 3\n");
  const TProcessResult r = RunProcess(echo, {"a b", "$(touch x)", "*;|"}, dir.Path(), 5s);
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_EQ(r.Output, dir.Path() + "\n[a b]\n[$(touch x)]\n[*;|]\nerr\n");
  // The file would exist if a shell had expanded the argument $(touch x).
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST(Process, RefusesWhatCannotStartAndKillsWhatRunsTooLong) {
  TTempDir dir("process");
  EXPECT_EQ(MessageOf([&] { RunProcess(dir / "missing", {}, dir.Path(), 1s); }),
            "\"" + dir / "missing" + "\" cannot be started. No such file or directory");
  EXPECT_EQ(MessageOf([&] { RunProcess("relative/tool", {}, dir.Path(), 1s); }),
            "\"relative/tool\" cannot be started. No such file or directory");
  const std::string plain = dir.Write("plain", "not a program");
  EXPECT_NE(
      MessageOf([&] { RunProcess(plain, {}, dir.Path(), 1s); }).find("cannot be started. Permission denied"),
      std::string::npos);

  // With exec, sleep takes over the script's own process, so ending that process leaves no
  // sleeping child behind.
  const std::string slow = Script(dir, "slow.sh", "echo started; exec sleep 30\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(MessageOf([&] { RunProcess(slow, {}, dir.Path(), 300ms); }),
            "\"" + slow + "\" did not finish within 300 ms");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Process, AnExceptionFromTheWaitEndsTheProgram) {
  TTempDir dir("process");
  const std::string slow = Script(dir, "slow.sh", "exec sleep 30\n");
  int calls = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(RunProcess(slow, {}, dir.Path(), 20s,
                          [&] {
                            // Throwing on the third call shows that the callback is asked
                            // repeatedly during the wait; the exception must reach the caller well
                            // before the 20 s limit.
                            if (++calls == 3) throw EAbort();
                          }),
               EAbort);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Process, ReportsASignal) {
  TTempDir dir("process");
  // In the shell $$ is its own process id, so the script dies by signal 9 and has no exit code.
  const std::string self = Script(dir, "kill.sh", "kill -9 $$\n");
  const TProcessResult r = RunProcess(self, {}, dir.Path(), 5s);
  EXPECT_FALSE(r.Exited);
  EXPECT_EQ(r.Signal, 9);
}
