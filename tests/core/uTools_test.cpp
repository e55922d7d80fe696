/*
 * Runs the helpers of uTools2 for cleaning names, measuring and deleting folders, reading sizes
 * and old settings, asking questions and listing addresses. The tests on files build real ones in
 * a TTempDir, with symbolic links planted to show what is followed and what is only unlinked.
 * Message boxes and volume facts go through replaceable interfaces, so a script or TFakeVolume can
 * answer in place of a window or a disk.
 */
#include "core/XdvdfsLayout.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "support/ErrorOf.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Tools, SafeFileName) {
  // Forbidden characters are dropped, not replaced, while the backslash stays. One or two dots
  // alone become empty, since they would mean a folder; three dots are an ordinary name.
  // Halo/../../etc loses three slashes and keeps four dots. The NUL case passes its length because
  // a plain literal would end after the a.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Game: Part 2!", "Game Part 2"},
      {"a\\b", "a\\b"},
      {":*?/><|\"!", ""},
      {"Halo/../../etc", "Halo....etc"},
      {"..", ""},
      {".", ""},
      {"...", "..."},
      {std::string("a\0b", 3), "ab"},
      {"Café – ß", "Café – ß"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
  EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
  EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
}

TEST(Tools, GetDirectoryInfoCountsWithoutMovingTheCurrentFolder) {
  TTempDir dir;
  dir.Write("game/.hidden", "12345");
  dir.Write("game/sub/a", "0123456789");
  dir.Write("game/sub/b", "0123456789");
  dir.Write("outside/big", std::string(100, 'x'));
  std::filesystem::create_directories(dir / "game/.dotdir");
  dir.Write("game/.dotdir/x", "skipped");
  const std::string before = std::filesystem::current_path().string();

  TDirectoryInfo info;
  // Names starting with a dot are skipped, files and folders alike: a and b give 2 files and 10 +
  // 10 = 20 bytes, sub is the one folder, and game itself is not counted.
  GetDirectoryInfo(dir / "game", true, info);
  EXPECT_EQ(info.Path, dir / "game");
  EXPECT_EQ(info.Files, 2);
  EXPECT_EQ(info.Folders, 1);
  EXPECT_EQ(info.Size, 20);
  EXPECT_EQ(std::filesystem::current_path().string(), before);

  // The same record is passed again, so the call must overwrite 2, 1 and 20, not add to them.
  // Without the descent the one visible entry, sub, shows as 1 in Files and brings no bytes.
  GetDirectoryInfo(dir / "game", false, info);
  EXPECT_EQ(info.Files, 1);
  EXPECT_EQ(info.Folders, 0);
  EXPECT_EQ(info.Size, 0);

  // A link to a file counts as that file; a link to a folder (here a loop) is neither followed nor
  // counted, as the builder leaves it out.
  std::filesystem::create_symlink(dir / "outside/big", dir / "game/sub/link");
  std::filesystem::create_symlink(dir / "game", dir / "game/sub/loop");
  // The file link adds the 100 bytes of its target: 20 + 100 = 120.
  GetDirectoryInfo(dir / "game", true, info);
  EXPECT_EQ(info.Files, 3);
  EXPECT_EQ(info.Folders, 1);
  EXPECT_EQ(info.Size, 120);

  // A relative path is made absolute against the current folder.
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  GetDirectoryInfo("game/sub/", false, info);
  // The current folder belongs to the whole process, so it is put back before the result is
  // checked.
  ASSERT_EQ(::chdir(before.c_str()), 0);
  EXPECT_EQ(info.Path, dir / "game/sub");

  try {
    GetDirectoryInfo(dir / "nothing", true, info);
    FAIL() << "no error";
  } catch (const EZevroError& e) {
    EXPECT_EQ(std::string(e.what()), "I/O error " + std::to_string(ENOENT) + ": \"" + (dir / "nothing") +
                                         "\" cannot be read. " + SystemErrorText(ENOENT));
  }
}

// The walk stops at the depth an image may have, naming the folder, whatever the path it is given.
TEST(Tools, GetDirectoryInfoStopsAtADepthBound) {
  TTempDir dir;
  std::string deep = dir / "top";
  for (int i = 0; i < xdvdfs::kMaxTreeDepth; ++i) deep += "/d";
  std::filesystem::create_directories(deep + "/d");
  TDirectoryInfo info;
  GetDirectoryInfo(dir / "top", true, info);  // the folder 256 levels down is empty: as in an image
  EXPECT_EQ(info.Folders, xdvdfs::kMaxTreeDepth + 1);
  std::filesystem::create_directories(deep + "/d/d");
  // The folder named is the one at level 256, which now has something in it, not the new one below
  // it.
  EXPECT_EQ(ErrorOf([&] { GetDirectoryInfo(dir / "top", true, info); }),
            "\"" + deep + "/d\" lies deeper than 255 folders");
}

TEST(Tools, ClearFolderDeletesOnlyTheFilesDirectlyInIt) {
  TTempDir dir;
  dir.Write("tmp/file", "x");
  dir.Write("tmp/sub/inner", "y");
  dir.Write("keep/precious", "z");
  std::filesystem::create_symlink(dir / "keep", dir / "tmp/linkdir");
  std::filesystem::create_symlink(dir / "keep/precious", dir / "tmp/linkfile");
  // Links are removed as links, whatever they point to. The flag asks for the folder itself to go
  // too, but sub is still inside, so tmp stays and no error is raised.
  ClearFolder(dir / "tmp", true);
  EXPECT_FALSE(std::filesystem::exists(dir / "tmp/file"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "tmp/linkdir"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "tmp/linkfile"));
  EXPECT_TRUE(std::filesystem::exists(dir / "tmp/sub/inner"));
  EXPECT_EQ(ReadWholeFile(dir / "keep/precious"), "z");

  ClearFolder(dir / "tmp/sub", true);
  EXPECT_FALSE(std::filesystem::exists(dir / "tmp/sub"));
  ClearFolder(dir / "tmp", false);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "tmp"));
  EXPECT_THROW(ClearFolder("", true), EZevroError);
}

TEST(Tools, DeleteFolderTreeNeverLeavesTheTree) {
  TTempDir dir;
  dir.Write("tree/a/b/c", "1");
  dir.Write("tree/.dot", "2");
  dir.Write("outside/keep", "3");
  std::filesystem::create_symlink(dir / "outside", dir / "tree/a/out");
  // Dot files must go too, unlike in the counting above, or the tree could not be removed. The
  // link a/out is unlinked without entering outside.
  EXPECT_TRUE(DeleteFolderTree(dir / "tree"));
  EXPECT_FALSE(std::filesystem::exists(dir / "tree"));
  EXPECT_EQ(ReadWholeFile(dir / "outside/keep"), "3");

  std::filesystem::create_symlink(dir / "outside", dir / "link");
  EXPECT_TRUE(DeleteFolderTree(dir / "link"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_EQ(ReadWholeFile(dir / "outside/keep"), "3");

  // A tree that is already gone counts as success. The empty path and the root are refused, and
  // /tmp/.. is recognised as the root.
  EXPECT_TRUE(DeleteFolderTree(dir / "never-there"));
  EXPECT_THROW(DeleteFolderTree(""), EZevroError);
  EXPECT_THROW(DeleteFolderTree("/"), EZevroError);
  EXPECT_THROW(DeleteFolderTree("/tmp/.."), EZevroError);
}

TEST(Tools, IsDirectoryAndFileSize) {
  TTempDir dir;
  const std::string f = dir.Write("f", "12345");
  EXPECT_TRUE(IsDirectory(dir.Path()));
  EXPECT_FALSE(IsDirectory(f));
  try {
    IsDirectory(dir / "gone");
    FAIL() << "no error";
  } catch (const EZevroError& e) {
    EXPECT_EQ(std::string(e.what()), "\"" + (dir / "gone") + "\" " + Lang.Text("Cannot be found."));
  }
  EXPECT_EQ(GetFileSizeByName(f), 5);
  // Unlike IsDirectory, this raises no error for a missing path: it gives 0, as a folder does, so
  // 0 alone does not prove an empty file.
  EXPECT_EQ(GetFileSizeByName(dir / "gone"), 0);
  EXPECT_EQ(GetFileSizeByName(dir.Path()), 0);
  // Sizes of 2 GiB and more count in full (a sparse file takes no room).
  ASSERT_EQ(::truncate(f.c_str(), 5'000'000'000LL), 0);
  // This is past 2^32 as well, where a 32-bit size would wrap to 705,032,704.
  EXPECT_EQ(GetFileSizeByName(f), 5'000'000'000LL);
  TDirectoryInfo info;
  GetDirectoryInfo(dir.Path(), true, info);
  EXPECT_EQ(info.Size, 5'000'000'000LL);
}

TEST(Tools, ShowMessageBoxReducesButtonsAndFillsTheCaption) {
  TScriptedMessageBox box({idOK, idYes});
  // When both pairs are asked for, OK and Cancel win over Yes and No. A lone Yes, in the last
  // call, becomes OK.
  EXPECT_EQ(ShowMessageBox("q", TMsgKind::Custom, mbYes | mbNo | mbOK | mbCancel), idOK);
  EXPECT_EQ(box.Last().buttons, mbOK | mbCancel);
  EXPECT_EQ(box.Last().caption, "Zevro Tool 2");
  EXPECT_EQ(ShowMessageBox("Remove?", TMsgKind::Confirmation, mbYes | mbNo, "Mine"), idYes);
  EXPECT_EQ(box.Last().caption, "Mine");
  EXPECT_EQ(box.Last().kind, TMsgKind::Confirmation);
  EXPECT_EQ(ShowMessageBox("w", TMsgKind::Warning, mbYes), idOK);
  EXPECT_EQ(box.Last().buttons, mbOK);
}

TEST(Tools, ShowMessageBoxWithoutAWindowChangesNothing) {
  // A box left installed by another test would answer in place of the fallback, so its absence is
  // checked first. With nobody to ask, the answer is the one that declines: No or Cancel.
  ASSERT_EQ(InstalledMessageBoxUI(), nullptr);
  EXPECT_EQ(ShowMessageBox("Remove?", TMsgKind::Confirmation, mbYes | mbNo), idNo);
  EXPECT_EQ(ShowMessageBox("Go on?", TMsgKind::Confirmation, mbOK | mbCancel), idCancel);
}

namespace {
// Ignores the path, so 4096 and vfat can only have come from here and not from the real disk.
struct TFakeVolume final : IVolumeFacts {
  uint64_t FreeBytes(const std::string&) override { return 4096; }
  std::string FileSystemType(const std::string&) override { return "vfat"; }
  uint64_t VolumeKey(const std::string&) override { return 7; }
};
}  // namespace

TEST(Tools, VolumeHelpersAndLegacySettings) {
  TTempDir dir;
  TFakeVolume fake;
  EXPECT_EQ(GetFreeDiskSpace("/anywhere", &fake), 4096u);
  EXPECT_EQ(GetDriveFileSystem("/anywhere", &fake), "vfat");
  // Neither folder exists yet, so the answer has to come from one further up that does.
  EXPECT_GT(GetFreeDiskSpace(dir / "not/yet"), 0u);
  EXPECT_FALSE(GetDriveFileSystem(dir.Path()).empty());

  const AppPaths paths = AppPaths::ForTest(dir.Path());
  // Without the file the given default comes back. Once it exists, section and key match without
  // regard to case, and Defpath under ISOExtract does not answer for ISOCreate.
  EXPECT_EQ(ReadLegacySetting(paths, "ISOExtract", "SubDir", "1"), "1");
  dir.Write("zevro.ini", "[ISOExtract]\r\nSubDir=0\r\nDefpath=/srv/games\r\n");
  EXPECT_EQ(ReadLegacySetting(paths, "isoextract", "subdir", "1"), "0");
  EXPECT_EQ(ReadLegacySetting(paths, "ISOExtract", "Defpath", ""), "/srv/games");
  EXPECT_EQ(ReadLegacySetting(paths, "ISOCreate", "Defpath", ""), "");
}

TEST(Tools, LocalAddresses) {
  EXPECT_EQ(TLocalIPObj::OrderAddresses({"127.0.1.1", "192.168.0.5", "127.0.0.1", "10.0.0.2", "192.168.0.5"}),
            (std::vector<std::string>{"192.168.0.5", "10.0.0.2", "127.0.1.1", "127.0.0.1"}));
  TLocalIPObj ip;
  EXPECT_EQ(ip.GetAddress(int(ip.Addresses.size()) + 5), "000.000.000.000");
  EXPECT_EQ(ip.GetAddress(-1), "000.000.000.000");
  EXPECT_TRUE(ip.Valid);
  EXPECT_FALSE(ip.HostName.empty());
  ASSERT_FALSE(ip.Addresses.empty()) << "the loopback interface at least";
  EXPECT_EQ(GetLocalIP(), ip.FirstAddress());
}
