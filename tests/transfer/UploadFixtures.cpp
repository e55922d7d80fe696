/*
 * Builds upload jobs and the data behind them, and reads the received tree back for comparison.
 * WriteImage lays file bytes into an image and returns records that ImageJob puts into a job
 * unchanged, so a test can alter a record first. BuiltImageJob goes through the real builder and
 * SetPath instead.
 */
#include "UploadFixtures.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/XDFSMakerUnit.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace fixtures {

fs::path ScratchDir(const std::string& tag) {
  return TestCaseFolder("transfer", tag);
}

// The same size and seed give the same bytes, so a test can call this again for the expected
// content instead of keeping it. A shorter pattern is the start of a longer one with the same
// seed.
std::string Pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = 2463534242u ^ (seed * 2654435761u);
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = char(x);
  }
  return s;
}

TFTPFileList FolderJob(const fs::path& dir, const std::string& boxDir) {
  TFTPFileList job;
  job.SetKind(0);
  job.SetPath(dir.string());
  job.SetBoxDir(boxDir);
  return job;
}

TFTPFileList ImageJob(const fs::path& image, const std::string& boxDir,
                      const std::vector<TDirEntry>& entries) {
  TFTPFileList job;
  job.SetKind(1);
  // Path is assigned directly because the records come from the caller, even where they disagree
  // with the image.
  job.Path = image.string();
  job.SetBoxDir(boxDir);
  for (const auto& e : entries) job.AddEntry(e);
  return job;
}

TFTPFileList BuiltImageJob(const fs::path& folder, const fs::path& image, const std::string& boxDir) {
  TXBOX_FILESYSTEM builder;
  EXPECT_TRUE(builder.CreateImage(image.string(), folder.string(), false).IsFinished());
  TFTPFileList job;
  job.SetKind(1);
  job.SetPath(image.string());
  job.SetBoxDir(boxDir);
  EXPECT_TRUE(job.Valid);
  return job;
}

void WriteGameTree(const fs::path& folder) {
  WriteFile(folder / "default.xbe", Pattern(70000, 20));
  WriteFile(folder / "zero.bin", "");
  WriteFile(folder / "one.bin", "x");
  WriteFile(folder / "media" / "sector.bin", Pattern(2048, 21));
  WriteFile(folder / "media" / "sector1.bin", Pattern(2049, 22));
  WriteFile(folder / "media" / "movies" / "intro.bik", Pattern(131072 * 5 / 2, 23));
  fs::create_directories(folder / "media" / "empty");
  fs::create_directories(folder / "saves");
}

std::vector<TDirEntry> WriteImage(const fs::path& image, const std::vector<TImageItem>& items) {
  std::string bytes(40 * 2048, '\0');
  std::vector<TDirEntry> out;
  for (const auto& item : items) {
    TDirEntry e;
    e.SetName(item.Name);
    e.ParentId = item.ParentId;
    e.FolderId = item.FolderId;
    if (item.FolderId != 0) {
      e.Attributes = xdvdfs::kAttrDirectory;
      e.FileSize = item.FolderId > 0 ? 2048 : 0;  // a folder's size is its table's
    } else {
      // Padding keeps the image on a sector boundary here. A first file of 5000 bytes starts at
      // sector 40 and gets 1144 filler bytes, so the next starts at 43. An empty file adds nothing
      // and shares its start sector with the next file.
      e.StartSector = uint32_t(bytes.size() / 2048);
      e.FileSize = uint32_t(item.Bytes.size());
      bytes += item.Bytes;
      // fill the sector with bytes that must never reach the console
      bytes.append((2048 - bytes.size() % 2048) % 2048, '\xEE');
    }
    out.push_back(e);
  }
  bytes.append(2048, '\xEE');
  WriteFile(image, bytes);
  return out;
}

std::vector<std::pair<std::string, std::string>> TreeOf(const fs::path& root) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!fs::exists(root)) return out;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(item.path(), root).generic_string();
    if (item.is_directory())
      out.emplace_back(rel + "/", "");
    else
      out.emplace_back(rel, ReadFile(item.path()));
  }
  // Directory iteration has no fixed order; sorting lets two trees be compared as vectors.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace fixtures
