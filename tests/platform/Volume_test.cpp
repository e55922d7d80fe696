#include "platform/Volume.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(v.FileSystemType("/proc/self"), "proc");
  EXPECT_NE(v.VolumeKey("/proc"), v.VolumeKey(dir.Path()));
}

TEST(Volume, LargeFileCapableTypes) {
  for (const char* t : {"msdos", "vfat", "VFAT", "", "fat"}) EXPECT_FALSE(CanHoldLargeFiles(t)) << t;
  for (const char* t : {"ext4", "ntfs", "ntfs3", "fuseblk", "exfat", "btrfs", "xfs", "tmpfs"})
    EXPECT_TRUE(CanHoldLargeFiles(t)) << t;
}
