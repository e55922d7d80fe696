// Job files are written whole: what a reader finds by "Jobcount" is exactly the list that was saved,
// and a write that fails leaves the old file as it was.
#include "platform/JobFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Errors.h"
#include "platform/ReplacingFile.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> Leftovers(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteJobs(const std::string& file, const std::vector<std::string>& values,
               const char* countKey = "count") {
  jobfile::Write(
      file, int(values.size()),
      [&](TIniFile& ini, const std::string& section, int i) { ini.WriteString(section, "value", values[i]); },
      [](TIniFile& ini) { ini.WriteString("Multigame", "ThemeSkin", "Default"); }, countKey);
}

}  // namespace

TEST(JobFile, AShorterListLeavesNoStaleSection) {
  TTempDir dir("jobs");
  const std::string file = dir.Write("jobs.ejf",
                                     "; kept by hand\n[Other]\nx=1\n[Jobcount]\ncount=3\n"
                                     "[Job1]\nvalue=a\n[Job2]\nvalue=b\n[Job3]\nvalue=c\nextra=old\n");
  WriteJobs(file, {"first", "second"});
  const TIniFile ini(file);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Jobcount", "Multigame", "Job1", "Job2"}));
  ASSERT_EQ(jobfile::JobCount(ini), 2);
  std::vector<std::string> read;
  jobfile::ForEachJob(jobfile::JobCount(ini),
                      [&](const std::string& s) { read.push_back(ini.ReadString(s, "value", "")); });
  EXPECT_EQ(read, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ReadWholeFile(file),
            "[Jobcount]\ncount=2\n\n[Multigame]\nThemeSkin=Default\n\n[Job1]\nvalue=first\n\n[Job2]\nvalue="
            "second\n");

  // An empty list is a file that names no job; the count key keeps the list's spelling.
  WriteJobs(file, {}, "Count");
  EXPECT_EQ(ReadWholeFile(file), "[Jobcount]\nCount=0\n\n[Multigame]\nThemeSkin=Default\n");
  EXPECT_EQ(jobfile::JobCount(TIniFile(file)), 0);
  EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>{"jobs.ejf"});
}

TEST(JobFile, AFailedWriteLeavesTheOldFileAsItWas) {
  TTempDir dir("jobs-fail");
  const std::string old = "[Jobcount]\ncount=1\n[Job1]\nvalue=keep\n";
  const std::string file = dir.Write("jobs.fjf", old);

  // The write stops in the middle: the file may not grow past a few bytes.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &before);
  rlimit limit{}, saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::string error;
  try {
    WriteJobs(file, {std::string(1000, 'x')});
  } catch (const EZevroError& e) {
    error = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_EQ(error, "Unable to write to " + file);
  EXPECT_EQ(ReadWholeFile(file), old);
  EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>{"jobs.fjf"});

  // A folder where nothing can be created.
  if (::geteuid() != 0) {
    std::filesystem::permissions(dir.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(WriteJobs(file, {"new"}), EZevroError);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadWholeFile(file), old);
  }
}

TEST(ReplacingFile, WriteWholeReplacesOnlyWhenComplete) {
  TTempDir dir("whole");
  const std::string file = dir.Write("menu.png", "old");
  ::chmod(file.c_str(), 0640);
  TReplacingFile::WriteWhole(file, "new bytes");
  EXPECT_EQ(ReadWholeFile(file), "new bytes");
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  // A folder at the target is never replaced.
  std::filesystem::create_directories(dir / "folder.png");
  EXPECT_THROW(TReplacingFile::WriteWhole(dir / "folder.png", "x"), EZevroError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.png"));
  EXPECT_EQ(Leftovers(dir.Path()), (std::vector<std::string>{"folder.png", "menu.png"}));
}

// A path from a job file that holds a control character is refused when the file is read, naming
// the file and the key: cut at a NUL by the system, a folder path would name its own parent over and
// over.
TEST(JobFile, APathWithAControlCharacterIsRefused) {
  TTempDir dir("jobs-paths");
  std::string content = "[Job1]\nFile=/ok/path\n";
  content += std::string("nul=/a\0b\n", 9);
  content +=
      "bell=/a\ab\ndel=/a\x7F"
      "b\nkept=/caf\xC3\xA9 b\n";
  const std::string file = dir.Write("jobs.fjf", content);
  const TIniFile ini(file);
  EXPECT_EQ(jobfile::ReadPath(ini, "Job1", "File"), "/ok/path");
  EXPECT_EQ(jobfile::ReadPath(ini, "Job1", "kept"), "/caf\xC3\xA9 b");
  EXPECT_EQ(jobfile::ReadPath(ini, "Job1", "missing"), "");
  for (const char* key : {"nul", "bell", "del"}) {
    try {
      jobfile::ReadPath(ini, "Job1", key);
      ADD_FAILURE() << key;
    } catch (const EZevroError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + file + "\": the value of \"" + key +
                                           "\" in [Job1] holds a control character, which a path may not");
    }
  }
}
