#pragma once
// Sources for upload tests: folder trees on disk with the records a folder job holds for them, and
// image files whose records point at file data placed at known sectors.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/XdvdfsLayout.h"
#include "transfer/UploadEngine.h"

namespace fixtures {

// A scratch folder under the tests' temporary root, empty, named for the running test.
std::filesystem::path ScratchDir(const std::string& tag);

// Bytes that differ from file to file and from offset to offset.
std::string Pattern(std::size_t size, unsigned seed);
void WriteFile(const std::filesystem::path& p, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& p);

// The records of a folder job for `dir`: depth first, ids in the order folders are met, names
// sorted so runs are repeatable, dot-names left out.
std::vector<TDirEntry> WalkFolder(const std::filesystem::path& dir);

// A folder job / image job over the given source, with totals from its records.
upload::TUploadJob FolderJob(const std::filesystem::path& dir, const std::string& boxDir);
upload::TUploadJob ImageJob(const std::filesystem::path& image, const std::string& boxDir,
                            std::vector<TDirEntry> entries);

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
