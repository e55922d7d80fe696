#include "platform/Protect.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Protect, RoundTripWithKeyMadeOnFirstUse) {
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  EXPECT_EQ(ProtectSecret(paths, ""), "");
  EXPECT_FALSE(std::filesystem::exists(paths.SecretKeyFile())) << "no key for an empty secret";

  const std::string stored = ProtectSecret(paths, "xbox pass=1");
  EXPECT_TRUE(IsProtectedSecret(stored));
  EXPECT_EQ(stored.find("xbox"), std::string::npos);
  EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(ProtectSecret(paths, "xbox pass=1"), stored) << "a fresh nonce each time";
  EXPECT_EQ(UnprotectSecret(paths, stored), "xbox pass=1");

  struct stat st {};
  ASSERT_EQ(::stat(paths.SecretKeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Protect, ClearValueAndForeignOrDamagedValues) {
  TTempDir a, b;
  const AppPaths pa = AppPaths::ForTest(a.Path()), pb = AppPaths::ForTest(b.Path());
  EXPECT_EQ(UnprotectSecret(pa, "oldclear"), "oldclear");
  const std::string stored = ProtectSecret(pa, "secret");
  EXPECT_EQ(UnprotectSecret(pb, stored), "") << "no key for this user";
  ProtectSecret(pb, "other");  // pb now has a key of its own
  EXPECT_EQ(UnprotectSecret(pb, stored), "");
  std::string damaged = stored;
  damaged.back() = damaged.back() == 'A' ? 'B' : 'A';
  EXPECT_EQ(UnprotectSecret(pa, damaged), "");
  EXPECT_EQ(UnprotectSecret(pa, stored.substr(0, 10)), "");
  // The mark with nothing after it (from "config.ini" at start): an empty password, and no empty
  // buffer handed to the decoder (its data pointer would be null, which it must not get).
  EXPECT_EQ(UnprotectSecret(pa, "zt1:"), "");
  EXPECT_EQ(UnprotectSecret(pb, "zt1:"), "");
}

TEST(Protect, UnusableKeyIsAnErrorNotClearText) {
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  dir.Write("user/secret.key", "short");
  EXPECT_THROW(ProtectSecret(paths, "pw"), EZevroError);
  EXPECT_EQ(ReadWholeFile(paths.SecretKeyFile()), "short") << "a damaged key is not replaced";
}
