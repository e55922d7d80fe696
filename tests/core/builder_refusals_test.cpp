// Trees the builder refuses before it writes anything, and what it leaves out and says so: the
// limits it shares with the reader, names that would read back as one, entries it cannot store,
// sources it cannot read, and an output that is itself one of the source's files.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "core/uISOExtract.h"
#include "core/uTools.h"
#include "platform/Errors.h"
#include "support/BuildHelpers.h"
#include "support/ErrorOf.h"
#include "support/ImageChecker.h"

namespace fs = std::filesystem;

namespace {

// A chain of `levels` folders "d" below `root`, one file at the bottom.
std::string Chain(const std::string& root, int levels) {
  std::string path = root;
  for (int i = 0; i < levels; ++i) path += "/d";
  fs::create_directories(path);
  WriteWholeFile(path + "/bottom.txt", "deep");
  return path;
}

TxISO Reopened(const std::string& image, const xdvdfs::TTreeLimits& limits = {}) {
  TxISO iso;
  iso.Limits = limits;
  iso.Open(image);
  return iso;
}

}  // namespace

// What the builder writes the reader reads whole; one folder more and the builder refuses, naming
// the folder, before the image exists.
TEST(BuilderLimits, DepthIsTheReadersLimit) {
  TTempDir tmp;
  Chain(tmp / "ok", xdvdfs::kMaxTreeDepth);
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "ok", tmp / "ok.iso")));
  const TxISO iso = Reopened(tmp / "ok.iso");
  EXPECT_TRUE(iso.UnreadFolders.empty());
  EXPECT_EQ(iso.FileCount, 1);

  const std::string deepest = Chain(tmp / "deep", xdvdfs::kMaxTreeDepth + 1);
  TRecordingBuilder refused;
  // Measuring the source stops at the same depth.
  EXPECT_EQ(ErrorOf([&] { refused.B.SetSource(tmp / "deep"); }),
            "\"" + deepest + "\" lies deeper than 255 folders");
  const work::TWorkOutcome o = refused.Create(tmp / "deep.iso", tmp / "deep", false);
  ASSERT_TRUE(Failed(o));
  EXPECT_EQ(o.Message, "\"" + deepest + "\" lies deeper than 255 folders; a disc image holds no deeper tree");
  EXPECT_FALSE(fs::exists(tmp / "deep.iso"));
}

// The entries and the table bytes of a whole tree, with the limits lowered on both sides: the
// builder takes exactly what the reader reads whole.
TEST(BuilderLimits, EntriesAndTableBytesAreTheReadersLimits) {
  TTempDir tmp;
  tmp.Write("src/1", "x");
  tmp.Write("src/a/2", "x");
  tmp.Write("src/a/b/3", "x");  // 5 entries, 3 tables of one sector each
  xdvdfs::TTreeLimits limits;
  limits.Entries = 5;
  limits.TableBytes = 3 * 2048;
  TRecordingBuilder fits;
  fits.B.Limits = limits;
  ASSERT_TRUE(Finished(fits.Build(tmp / "src", tmp / "fits.iso")));
  EXPECT_TRUE(Reopened(tmp / "fits.iso", limits).UnreadFolders.empty());

  struct Case {
    size_t entries;
    uint64_t tableBytes;
    std::string message;
  } cases[] = {
      {4, 3 * 2048,
       "\"" + (tmp / "src/a/b") + "\" brings the tree to more than 4 entries; a disc image holds no more"},
      {5, 2 * 2048,
       "\"" + (tmp / "src") +
           "\" brings the folder tables to more than 4096 bytes; a disc image holds no more"},
  };
  for (const Case& c : cases) {
    TRecordingBuilder r;
    r.B.Limits.Entries = c.entries;
    r.B.Limits.TableBytes = c.tableBytes;
    const work::TWorkOutcome o = r.Build(tmp / "src", tmp / "refused.iso");
    ASSERT_TRUE(Failed(o));
    EXPECT_EQ(o.Message, c.message);
    EXPECT_FALSE(fs::exists(tmp / "refused.iso"));
  }
}

// "Ã©.txt" is stored as the cp1252 bytes C3 A9, which read back as the UTF-8 "é.txt" beside a real
// "é.txt": the image could not give both back.
TEST(BuilderNames, NamesThatWouldReadBackAsOneAreRefused) {
  TTempDir tmp;
  tmp.Write("src/\xC3\x83\xC2\xA9.txt", "mojibake");
  tmp.Write("src/\xC3\xA9.txt", "real");
  TRecordingBuilder r;
  const work::TWorkOutcome o = r.Build(tmp / "src", tmp / "out.iso");
  ASSERT_TRUE(Failed(o));
  const std::string a = tmp / "src/\xC3\x83\xC2\xA9.txt", b = tmp / "src/\xC3\xA9.txt";
  EXPECT_TRUE(o.Message == "\"" + a + "\" and \"" + b +
                               "\" would come back out of the image as one name, \"" + "\xC3\xA9.txt\"" ||
              o.Message == "\"" + b + "\" and \"" + a +
                               "\" would come back out of the image as one name, \"" + "\xC3\xA9.txt\"")
      << o.Message;
  EXPECT_FALSE(fs::exists(tmp / "out.iso"));

  // Each alone comes back (the second as its UTF-8 reading, which is what the reader makes of it).
  fs::remove(a);
  TRecordingBuilder one;
  EXPECT_TRUE(Finished(one.Build(tmp / "src", tmp / "out.iso")));
}

// Entries the builder cannot store are left out, and the build says which; the measuring counts
// what the builder stores.
TEST(BuilderLeftOut, SpecialEntriesAreNamedAndNotCounted) {
  TTempDir tmp;
  tmp.Write("src/file.txt", "12345");
  tmp.Write("src/sub/inner", "abc");
  tmp.Write("outside/f", "x");
  fs::create_directory_symlink(tmp / "outside", tmp / "src/folderlink");
  fs::create_symlink(tmp / "nowhere", tmp / "src/dangling");
  fs::create_symlink(tmp / "src/file.txt", tmp / "src/filelink");
  ASSERT_EQ(::mkfifo((tmp / "src/sub/pipe").c_str(), 0600), 0);

  TDirectoryInfo info;
  GetDirectoryInfo(tmp / "src", true, info);
  EXPECT_EQ(info.Files, 3);  // file.txt, filelink, sub/inner
  EXPECT_EQ(info.Folders, 1);
  EXPECT_EQ(info.Size, 5 + 5 + 3);

  TRecordingBuilder r;
  const work::TWorkOutcome o = r.Build(tmp / "src", tmp / "out.iso");
  ASSERT_TRUE(Finished(o));
  const std::vector<std::string> expected = {
      "\"" + (tmp / "src/dangling") + "\" (a link that leads nowhere)",
      "\"" + (tmp / "src/folderlink") + "\" (a link to a folder)",
      "\"" + (tmp / "src/sub/pipe") + "\" (neither a file nor a folder)",
  };
  EXPECT_EQ(r.B.LeftOut, expected);
  EXPECT_EQ(o.Message, "The image was made without 3 entries of the source: " + expected[0] + ", " +
                           expected[1] + ", " + expected[2]);
  const TCheckedImage img = CheckImage(tmp / "out.iso");
  EXPECT_EQ(img.Order.at(""), (std::vector<std::string>{"file.txt", "filelink", "sub"}));
  EXPECT_EQ(img.Order.at("sub"), (std::vector<std::string>{"inner"}));

  // A source with nothing left out finishes without a word.
  TRecordingBuilder clean;
  EXPECT_EQ(clean.Build(tmp / "outside", tmp / "clean.iso").Message.find("without"), std::string::npos);
}

// A folder path of `length` bytes or a little more (at most 200 more), made level by level (the
// system takes no path that long at once); `fd` is left open on it.
std::string LongFolder(const std::string& base, size_t length, int& fd) {
  fs::create_directories(base);
  std::string path = base;
  fd = ::open(base.c_str(), O_DIRECTORY | O_RDONLY);
  const std::string name(200, 'n');
  while (path.size() < length) {
    ::mkdirat(fd, name.c_str(), 0755);
    const int next = ::openat(fd, name.c_str(), O_DIRECTORY | O_RDONLY);
    ::close(fd);
    fd = next;
    path += "/" + name;
  }
  return path;
}

// Removes what `name` below the folder `dir` holds, at any depth (relative to each level, so paths
// of any length go).
void RemoveAt(int dir, const char* name) {
  const int fd = ::openat(dir, name, O_DIRECTORY | O_RDONLY | O_NOFOLLOW);
  if (fd >= 0) {
    if (DIR* d = ::fdopendir(::dup(fd))) {
      while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) RemoveAt(fd, e->d_name);
      ::closedir(d);
    }
    ::close(fd);
    ::unlinkat(dir, name, AT_REMOVEDIR);
  } else {
    ::unlinkat(dir, name, 0);
  }
}

// An entry the system cannot look at (here its path is too long for it; a folder without search
// permission does the same) is named with the system's reason, not as a change.
TEST(BuilderSources, AnEntryThatCannotBeLookedAtIsNamedWithTheReason) {
  TTempDir tmp;
  int fd = -1;
  const std::string folder = LongFolder(tmp / "src", 3850, fd);
  const std::string name(4096 - folder.size(), 'f');  // folder + "/" + name passes 4095 bytes
  const int file = ::openat(fd, name.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(fd);
  const std::string path = folder + "/" + name;
  ASSERT_GT(path.size(), 4095u);

  TDirectoryInfo info;
  EXPECT_EQ(ErrorOf([&] { GetDirectoryInfo(tmp / "src", true, info); }),
            "I/O error " + std::to_string(ENAMETOOLONG) + ": \"" + path + "\" cannot be read. " +
                SystemErrorText(ENAMETOOLONG));
  TRecordingBuilder r;
  const work::TWorkOutcome o = r.Create(tmp / "out.iso", tmp / "src", false);
  ASSERT_TRUE(Failed(o));
  EXPECT_EQ(o.Message, "\"" + path + "\" cannot be read. " + SystemErrorText(ENAMETOOLONG));
  EXPECT_FALSE(fs::exists(tmp / "out.iso"));
  const int top = ::open(tmp.Path().c_str(), O_DIRECTORY | O_RDONLY);
  RemoveAt(top, "src");
  ::close(top);
}

TEST(BuilderSources, AFolderWithoutPermissionIsNamedWithTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
  TTempDir tmp;
  tmp.Write("src/noexec/inner", "i");
  tmp.Write("src/none/inner", "i");
  fs::permissions(tmp / "src/noexec", fs::perms::owner_read);
  TDirectoryInfo info;
  EXPECT_EQ(ErrorOf([&] { GetDirectoryInfo(tmp / "src/noexec", true, info); }),
            "I/O error " + std::to_string(EACCES) + ": \"" + (tmp / "src/noexec/inner") +
                "\" cannot be read. " + SystemErrorText(EACCES));
  TRecordingBuilder r;
  EXPECT_EQ(r.Create(tmp / "a.iso", tmp / "src/noexec", false).Message,
            "\"" + (tmp / "src/noexec/inner") + "\" cannot be read. " + SystemErrorText(EACCES));
  fs::permissions(tmp / "src/noexec", fs::perms::owner_all);
  fs::permissions(tmp / "src/none", fs::perms::none);
  EXPECT_EQ(ErrorOf([&] { GetDirectoryInfo(tmp / "src", true, info); }),
            "I/O error " + std::to_string(EACCES) + ": \"" + (tmp / "src/none") + "\" cannot be read. " +
                SystemErrorText(EACCES));
  fs::permissions(tmp / "src/none", fs::perms::owner_all);
}

// An earlier image that the source reaches through a link is one of its files: the build is refused
// before anything is opened for writing, and the image stays as it was.
TEST(BuilderOutput, AnOutputTheSourceLinksToIsRefused) {
  TTempDir tmp;
  tmp.Write("src/a.txt", "a");
  const std::string old = tmp.Write("out/old.iso", "an earlier image");
  fs::create_symlink(old, tmp / "src/link.iso");
  fs::create_hard_link(tmp.Write("out/hard.iso", "another earlier image"), tmp / "src/hard.iso");
  struct Case {
    std::string image, through;
  } cases[] = {{old, tmp / "src/link.iso"}, {tmp / "out/hard.iso", tmp / "src/hard.iso"}};
  for (const Case& c : cases) {
    const std::string before = ReadWholeFile(c.image);
    TRecordingBuilder r;
    const work::TWorkOutcome o = r.Build(tmp / "src", c.image);
    ASSERT_TRUE(Failed(o)) << c.image;
    EXPECT_EQ(o.Message, "\"" + c.image + "\" is one of the files of the source (\"" + c.through + "\")");
    EXPECT_EQ(ReadWholeFile(c.image), before);
    EXPECT_TRUE(r.Calls.empty());
  }
}
