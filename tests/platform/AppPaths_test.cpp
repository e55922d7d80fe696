/*
 * Checks where the program keeps its files: beside itself when its folder is writable, otherwise
 * in the user's configuration folder. The cases change environment variables of the whole process,
 * so each one sets what it needs before it asks for paths.
 */
#include "platform/AppPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>

TEST(AppPaths, StateFollowsWritableProgramFolder) {
  TTempDir dir;
  ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
  const AppPaths p = AppPaths::ForProgramDir(dir.Path());
  EXPECT_EQ(p.StateDir(), dir.Path());
  EXPECT_EQ(p.ConfigIni(), dir / "config.ini");
  EXPECT_EQ(p.LangFile(), dir / "Lang.zlf");
  EXPECT_EQ(p.LegacyIni(), dir / "zevro.ini");
  EXPECT_EQ(p.TmpDir(), dir / "tmp");
  EXPECT_EQ(p.TollanPath(), dir / "tollan");
  EXPECT_EQ(p.UserDir(), dir / "xdg/zevrotool");

  // Root may write to a folder whatever its mode, so the read-only case would not hold there.
  if (::geteuid() != 0) {
    const std::string ro = dir / "ro";
    std::filesystem::create_directories(ro);
    ::chmod(ro.c_str(), 0555);
    const AppPaths r = AppPaths::ForProgramDir(ro);
    EXPECT_EQ(r.StateDir(), dir / "xdg/zevrotool");
    EXPECT_EQ(r.ConfigIni(), dir / "xdg/zevrotool/config.ini");
    // The language file stays with the program even when the state moves to the user's folder.
    EXPECT_EQ(r.LangFile(), ro + "/Lang.zlf");
    ::chmod(ro.c_str(), 0755);
  }
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  ::setenv("HOME", dir.Path().c_str(), 1);
  EXPECT_EQ(AppPaths::DefaultUserDir(), dir / ".config/zevrotool");
}

TEST(AppPaths, ProcessProgramDirIsTheExecutablesFolder) {
  const AppPaths p = AppPaths::ForProcess();
  // This relies on the test program being built under the name platform_tests.
  EXPECT_TRUE(std::filesystem::exists(p.ProgramDir() + "/platform_tests"));
}
