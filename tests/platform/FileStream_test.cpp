/*
 * Checks the file stream on real files in a temporary folder: the wording of its errors, reads and
 * writes at the current position and at given offsets, and what it refuses to open. Creating a
 * file over a link must leave the link's target alone. Pipes and devices have to be refused
 * without waiting, so those calls run under a helper that reports whether they returned.
 */
#include "platform/FileStream.h"
#include "platform/Errors.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>

TEST(FileStream, MessagesNameTheFileAndReason) {
  TTempDir dir;
  struct Case {
    // The call is wrapped so that it runs inside the try block below and not while the table is
    // built.
    std::function<void()> open;
    std::string message;
  } cases[] = {
      {[&] { TFileStream::OpenRead(dir / "missing"); },
       "Cannot open file \"" + (dir / "missing") + "\". " + std::strerror(ENOENT)},
      {[&] { TFileStream::OpenReadWrite(dir / "missing"); },
       "Cannot open file \"" + (dir / "missing") + "\". " + std::strerror(ENOENT)},
      {[&] { TFileStream::OpenRead(dir.Path()); },
       "Cannot open file \"" + dir.Path() + "\". " + std::strerror(EISDIR)},
      {[&] { TFileStream::Create(dir / "no/such/x"); },
       "Cannot create file \"" + (dir / "no/such/x") + "\". " + std::strerror(ENOENT)},
  };
  for (const auto& c : cases) {
    try {
      c.open();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EZevroError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(FileStream, ReadWriteAndOffsets) {
  TTempDir dir;
  {
    auto f = TFileStream::Create(dir / "f");
    f.Write("hello world", 11);
    EXPECT_EQ(f.Position(), 11u);
    f.PWrite("W", 1, 6);
    // Offset 20 plus one byte gives the size 21; bytes 11 to 19 were never written.
    f.PWrite("!", 1, 20);  // past the end: the gap reads as zeros
    EXPECT_EQ(f.Size(), 21u);
  }
  auto f = TFileStream::OpenRead(dir / "f");
  char buf[32] = {};
  // 32 bytes are asked for and 21 exist: a read that meets the end returns the shorter count and
  // is no error.
  EXPECT_EQ(f.PRead(buf, sizeof buf, 0), 21u);
  EXPECT_EQ(std::string(buf, 11), "hello World");
  EXPECT_EQ(buf[15], 0);
  f.Seek(19);
  // From offset 19 only 2 of the 21 bytes are left.
  EXPECT_EQ(f.Read(buf, 10), 2u);
  f.Seek(0);
  // Unlike Read, ReadExact treats a short count as a failure.
  EXPECT_THROW(f.ReadExact(buf, 30), EZevroError);
  EXPECT_THROW(f.Write("x", 1), EZevroError);  // opened read-only
  TFileStream moved = std::move(f);
  // The descriptor has passed to the new object, so only one of the two still holds it.
  EXPECT_EQ(f.Fd(), -1);
  EXPECT_GE(moved.Fd(), 0);
}

TEST(FileStream, CreateReplacesALinkInsteadOfFollowingIt) {
  TTempDir dir;
  const std::string outside = dir.Write("outside", "keep me");
  std::filesystem::create_symlink(outside, dir / "link");
  // The temporary stream is destroyed at the end of this statement, before the files are read
  // back.
  TFileStream::Create(dir / "link").Write("new", 3);
  EXPECT_EQ(ReadWholeFile(outside), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_EQ(ReadWholeFile(dir / "link"), "new");
}

TEST(FileStream, OnlyRegularFilesAreOpened) {
  TTempDir dir;
  // Opening a pipe for reading normally blocks until a writer comes, which would hang the caller.
  const std::string fifo = MakeFifo(dir / "pipe");
  struct Case {
    const char* what;
    std::function<void()> open;
    std::string message;
  } cases[] = {
      {"read", [&] { TFileStream::OpenRead(fifo); }, "Cannot open file \"" + fifo + "\". Not a regular file"},
      {"read/write", [&] { TFileStream::OpenReadWrite(fifo); },
       "Cannot open file \"" + fifo + "\". Not a regular file"},
      {"create", [&] { TFileStream::Create(fifo); },
       "Cannot create file \"" + fifo + "\". Not a regular file"},
      {"whole", [&] { TFileStream::ReadAll(fifo); }, "Cannot open file \"" + fifo + "\". Not a regular file"},
      {"device", [&] { TFileStream::OpenRead("/dev/null"); },
       "Cannot open file \"/dev/null\". Not a regular file"},
  };
  for (const auto& c : cases) {
    const TFifoOutcome out = CallBesideFifo(fifo, c.open);
    EXPECT_TRUE(out.Returned) << c.what << " waited for a writer";
    EXPECT_EQ(out.Error, c.message) << c.what;
  }
  struct stat st {};
  // lstat looks at the entry itself, so a link put in the pipe's place would be noticed.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left as it was
}
