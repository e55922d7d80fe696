// The program as the main program starts it: a separate process, its standard output and exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/XdiReader.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the program did not exit by itself, for example when a signal killed it.
struct TRun {
  std::string out;
  int code = -1;
};

// Runs the program with `args` in `cwd`; `maxFileSize` limits what it may write (RLIMIT_FSIZE).
TRun RunProgram(const std::vector<std::string>& args, const fs::path& cwd,
                std::optional<rlim_t> maxFileSize = std::nullopt) {
  int pipefd[2];
  EXPECT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // Only standard output goes into the pipe; the standard error stays that of the test.
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    close(pipefd[1]);
    // 126 and 127 mark a child that never became the program, apart from the exit codes the
    // program gives itself.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // Set in the child only, so the test process can still write files of any size. The limit and
    // the ignored signal both survive execv.
    if (maxFileSize) {
      signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing the process
      rlimit lim{*maxFileSize, *maxFileSize};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::vector<char*> argv{const_cast<char*>(TOLLAN_PROGRAM)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TOLLAN_PROGRAM, argv.data());
    _exit(127);
  }
  // The parent must close its copy of the write end, or the read loop would never see the end of
  // the output.
  close(pipefd[1]);
  TRun run;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) run.out.append(buf, std::size_t(n));
  close(pipefd[0]);
  int status = 0;
  // Waiting comes after the output is drained: a child blocked on a full pipe would otherwise
  // never exit.
  waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class TollanProgram : public ::testing::Test {
 protected:
  void SetUp() override { FDir = TestCaseFolder("menuindex"); }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(FDir)) names.push_back(e.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted to compare with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path FDir;
};

const char kBanner[] = "Tollan v1.0\n";

TEST_F(TollanProgram, WritesTheIndexFromTheExchangeFile) {
  WriteWholeFile(FDir / "creator.dll",
                 "TITLE=Halo\r\nINFO=Halo\r\nGFX=halo.png\r\nDIR=Halo\r\n\r\n"
                 "TITLE=Blinx\r\nINFO=A cat\r\nGFX=icon1.png\r\nDIR=Blinx\r\n");
  // The third argument must change neither the message nor the result.
  TRun run = RunProgram({"creator.dll", "creator.dlx", "ignored"}, FDir);
  EXPECT_EQ(run.out, std::string(kBanner) + "XDI file created\n");
  EXPECT_EQ(run.code, 0);
  auto back = ReadBackIndex(ReadWholeFile(FDir / "creator.dlx"));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].title, "Halo");
  EXPECT_EQ(back[1].info, "A cat");
  EXPECT_EQ(back[1].gfx, "icon1.png");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"creator.dll", "creator.dlx"}));  // no temporary left
}

TEST_F(TollanProgram, FailuresPrintTheirMessageAndKeepTheOldOutput) {
  WriteWholeFile(FDir / "empty.txt", "");
  WriteWholeFile(FDir / "comments.txt", ";TITLE=x\n;just a note\n");
  WriteWholeFile(FDir / "good.txt", "TITLE=A\nDIR=B\n");
  fs::create_directory(FDir / "folder");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Usage is shown for fewer than two arguments. An empty input and one with only comments fail
  // with different messages. The last two cases fail on the output side, with a path in a folder
  // that does not exist and with a folder as target.
  const std::vector<Case> cases = {
      {{}, "TOLLAN inifile xdifile\n"},
      {{"good.txt"}, "TOLLAN inifile xdifile\n"},
      {{"missing.txt", "old.xdi"}, "ERROR Opening missing.txt file\n"},
      {{"folder", "old.xdi"}, "ERROR Opening folder file\n"},
      {{"empty.txt", "old.xdi"}, "Not Enough Memory\n"},
      {{"comments.txt", "old.xdi"}, "ERROR No Items found in comments.txt\n"},
      {{"good.txt", "nowhere/out.xdi"}, "ERROR Opening nowhere/out.xdi file\n"},
      {{"good.txt", "folder"}, "ERROR Opening folder file\n"},
  };
  // Stands for the index of an earlier run; the runs that name it as output must leave it as it
  // was.
  WriteWholeFile(FDir / "old.xdi", "previous index");
  for (const auto& c : cases) {
    TRun run = RunProgram(c.args, FDir);
    EXPECT_EQ(run.out, kBanner + c.message) << c.message;
    EXPECT_NE(run.code, 0) << c.message;
  }
  EXPECT_EQ(ReadWholeFile(FDir / "old.xdi"), "previous index");
  // The same five names as before the runs, so no failure left a file behind.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"comments.txt", "empty.txt", "folder", "good.txt", "old.xdi"}));
}

TEST_F(TollanProgram, AFailedWriteLeavesNoPartialIndex) {
  // The 2000 bytes of INFO alone exceed the limit of 1024, so the write must break off partway.
  // The input is written by the test itself, which has no limit.
  WriteWholeFile(FDir / "good.txt", "TITLE=A\nDIR=B\nGFX=c.png\nINFO=" + std::string(2000, 'd') + "\n");
  WriteWholeFile(FDir / "old.xdi", "previous index");
  TRun run = RunProgram({"good.txt", "old.xdi"}, FDir, rlim_t(1024));
  EXPECT_EQ(run.out, std::string(kBanner) + "ERROR Writing old.xdi file\n");
  EXPECT_NE(run.code, 0);
  // The old file survives even though the failure comes in the middle of writing.
  EXPECT_EQ(ReadWholeFile(FDir / "old.xdi"), "previous index");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"good.txt", "old.xdi"}));
}

}  // namespace
