#pragma once
// Sources for upload tests: folder trees on disk with the records a folder job holds for them, and
// image files whose records point at file data placed at known sectors.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/XdvdfsLayout.h"
#include "support/FtpTestFiles.h"
#include "transfer/uFTP.h"

namespace fixtures {

// A scratch folder under the tests' temporary root, empty, named for the running test.
std::filesystem::path ScratchDir(const std::string& tag);

// Bytes that differ from file to file and from offset to offset.
std::string Pattern(std::size_t size, unsigned seed);

// A folder job over `dir` as the queue makes it; an image job over `image` holding `entries`.
TFTPFileList FolderJob(const std::filesystem::path& dir, const std::string& boxDir);
TFTPFileList ImageJob(const std::filesystem::path& image, const std::string& boxDir,
                      const std::vector<TDirEntry>& entries);

// `folder` built into `image` by the image builder, then queued as an image job the way the queue
// reads images.
TFTPFileList BuiltImageJob(const std::filesystem::path& folder, const std::filesystem::path& image,
                           const std::string& boxDir);
// A small game tree: files of many sizes (0, 1, 2048, 2049, several pieces), nested and empty folders.
void WriteGameTree(const std::filesystem::path& folder);

// An image file holding the given files at consecutive sectors from sector 40; returns the records.
// `files` are (parent id, name, bytes); folders are given with `Folder`.
struct TImageItem {
  int32_t ParentId;
  std::string Name;
  std::string Bytes;
  int32_t FolderId = 0;  // > 0 or -1: a folder
};
std::vector<TDirEntry> WriteImage(const std::filesystem::path& image, const std::vector<TImageItem>& items);

// Every regular file below `root` with its bytes, by path relative to `root`; folders listed with a
// trailing "/".
std::vector<std::pair<std::string, std::string>> TreeOf(const std::filesystem::path& root);

}  // namespace fixtures
