// The disc sizes of the lists and their megabytes.
#include "multigame/DiscSizes.h"

#include <gtest/gtest.h>

using namespace uMultigame;

TEST(DiscSizes, TheFifteenEntriesInListOrder) {
  ASSERT_EQ(DiscSizes().size(), 15u);
  EXPECT_STREQ(DiscSizes().front().Text, "4300 mb DVD-R(W)");  // the settings' default
  EXPECT_STREQ(DiscSizes().back().Text, "800 mb CD-R(W)");
  EXPECT_EQ(DiscSizeMBOf("650 mb CD-R(W)"), 650);
  EXPECT_EQ(DiscSizeMBOf("9000 mb DVD-R(W)"), 9000);
  EXPECT_EQ(DiscSizeMBOf("4300 MB DVD-R(W)"), 0);  // an entry's text exactly
  EXPECT_EQ(DiscSizeMBOf(""), 0);
  EXPECT_EQ(DiscSizeIndexOf(4300), 0);
  EXPECT_EQ(DiscSizeIndexOf(700), 13);
  EXPECT_EQ(DiscSizeIndexOf(4600), -1);
}
