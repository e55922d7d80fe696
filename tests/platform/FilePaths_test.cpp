// Path texts and the folder and file tests.
#include "platform/FilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

// WithSlash adds a slash only where none ends the path, so "//" stays as it is and an empty path
// turns into the root. WithoutSlash removes every slash at the end but keeps a lone "/", which
// would otherwise become empty.
TEST(FilePaths, SlashesAndLastComponent) {
  struct {
    const char* path;
    const char* with;
    const char* without;
    const char* last;
  } cases[] = {
      {"/E/games", "/E/games/", "/E/games", "games"},
      {"/E/games//", "/E/games//", "/E/games", "games"},
      {"/", "/", "/", ""},
      {"", "/", "", ""},
      {"Demo", "Demo/", "Demo", "Demo"},
      {"/home/u/Games/Demo/", "/home/u/Games/Demo/", "/home/u/Games/Demo", "Demo"},
  };
  for (auto c : cases) {
    EXPECT_EQ(WithSlash(c.path), c.with) << c.path;
    EXPECT_EQ(WithoutSlash(c.path), c.without) << c.path;
    EXPECT_EQ(LastComponent(c.path), c.last) << c.path;
  }
}

TEST(FilePaths, FolderAndFileTestsFollowLinks) {
  TTempDir dir("paths");
  const std::string file = dir.Write("f.bin", "12345");
  std::filesystem::create_directories(dir / "d");
  std::filesystem::create_directory_symlink(dir / "d", dir / "dl");
  std::filesystem::create_symlink(file, dir / "fl");
  // The target is never created. The link itself exists, yet a test that follows it finds nothing.
  std::filesystem::create_symlink(dir / "gone", dir / "dangling");
  EXPECT_TRUE(IsFolderPath(dir / "d"));
  EXPECT_TRUE(IsFolderPath(dir / "dl"));
  EXPECT_FALSE(IsFolderPath(file));
  EXPECT_FALSE(IsFolderPath(dir / "dangling"));
  EXPECT_FALSE(IsFolderPath(dir / "none"));
  EXPECT_EQ(RegularFileSize(file), 5u);
  // The size is that of the 5-byte target, not of the link, whose own length would be that of the
  // path it holds.
  EXPECT_EQ(RegularFileSize(dir / "fl"), 5u);
  // A folder has no size to report, and neither has a link that leads nowhere.
  EXPECT_FALSE(RegularFileSize(dir / "d"));
  EXPECT_FALSE(RegularFileSize(dir / "dangling"));
  // Whether anything stands at a path does not follow links: a dangling one is there too.
  EXPECT_TRUE(EntryExists(file));
  EXPECT_TRUE(EntryExists(dir / "dl"));
  EXPECT_TRUE(EntryExists(dir / "dangling"));
  EXPECT_FALSE(EntryExists(dir / "none"));
}
