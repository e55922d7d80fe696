#include "platform/Volume.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

TEST(Volume, MissingTargetAsksNearestAncestor) {
  TTempDir dir;
  const std::string deep = dir / "not/yet/made";
  EXPECT_EQ(NearestExistingPath(deep), dir.Path());
  EXPECT_EQ(NearestExistingPath(dir.Path() + "/./x/../y"), dir.Path());
  auto& v = SystemVolumeFacts();
  EXPECT_GT(v.FreeBytes(deep), 0u);
  // Other tests write to the same volume meanwhile, so the two readings agree only roughly.
  const uint64_t a = v.FreeBytes(deep), b = v.FreeBytes(dir.Path());
  EXPECT_LT(a > b ? a - b : b - a, uint64_t(1) << 30);
  EXPECT_NE(v.VolumeKey(deep), 0u);
  EXPECT_EQ(v.VolumeKey(deep), v.VolumeKey(dir.Path()));
  EXPECT_FALSE(v.FileSystemType(deep).empty());
  // Where /proc is mounted (a bare chroot may lack it), it is a volume of its own.
  if (std::filesystem::exists("/proc/self/mountinfo")) {
    EXPECT_EQ(v.FileSystemType("/proc/self"), "proc");
    EXPECT_NE(v.VolumeKey("/proc"), v.VolumeKey(dir.Path()));
  }
}

TEST(Volume, LargeFileCapableTypes) {
  for (const char* t : {"msdos", "vfat", "VFAT", "", "fat"}) EXPECT_FALSE(CanHoldLargeFiles(t)) << t;
  for (const char* t : {"ext4", "ntfs", "ntfs3", "fuseblk", "exfat", "btrfs", "xfs", "tmpfs"})
    EXPECT_TRUE(CanHoldLargeFiles(t)) << t;
}

// A chroot or a container whose mount table does not list the path: the file system itself tells
// its type, and the table only adds a name where it names the same kind.
TEST(Volume, TypeComesFromTheFileSystemItself) {
  TTempDir dir;
  const std::string folder = dir / "target";
  const std::string table = dir.Write("mountinfo", "26 32 0:24 / /proc rw,relatime - proc proc rw\n");
  const std::string type = MakeSystemVolumeFacts(table)->FileSystemType(folder);
  EXPECT_FALSE(type.empty());
  EXPECT_TRUE(CanHoldLargeFiles(type)) << type;

  struct stat st {};
  ASSERT_EQ(::stat(dir.Path().c_str(), &st), 0);
  const std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  auto listedAs = [&](const std::string& name) {
    dir.Write("mountinfo", "1 1 " + dev + " / / rw - " + name + " /dev/x rw\n");
    return MakeSystemVolumeFacts(table)->FileSystemType(folder);
  };
  EXPECT_EQ(listedAs("vfat"), type);  // a table that claims another kind does not decide
  if (type == "ext4") {
    EXPECT_EQ(listedAs("ext3"), "ext3");
  }
  EXPECT_TRUE(MakeSystemVolumeFacts(dir / "no-such-table")->FreeBytes(folder) > 0);
}
