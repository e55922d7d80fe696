// Walks over an image's flat entry list, folder by folder: the bulk upload's record list built
// through the index of records by their folder, against the scan of the whole list per folder it
// replaced, for a crafted list of empty folders in one table (262,142 of them take a table of
// about 5 MB). The scan grows with the square of the folders, the index with their number.
//
//   walk_bench

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/XdvdfsLayout.h"
#include "transfer/BoostList.h"

namespace {

double Milliseconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// `folders` empty folders (no table, id -1) and one file in the root.
std::vector<TDirEntry> Crafted(int folders) {
  std::vector<TDirEntry> entries(size_t(folders) + 1);
  for (int i = 0; i < folders; ++i) {
    entries[size_t(i)].SetName("d" + std::to_string(i));
    entries[size_t(i)].Attributes = xdvdfs::kAttrDirectory;
    entries[size_t(i)].FolderId = -1;
  }
  entries.back().SetName("file");
  entries.back().FileSize = 1;
  return entries;
}

// The walk as it was: every folder looks at every record.
void ScanPerFolder(const std::vector<TDirEntry>& entries, int32_t id, std::string path,
                   std::vector<upload::TBoostFile>& list) {
  path += "/";
  list.push_back({path, true, 0, 0});
  for (const TDirEntry& e : entries)
    if (e.ParentId == id && !e.IsFolder()) list.push_back({upload::EntryName(e), false, e.FileSize, 0});
  for (const TDirEntry& e : entries)
    if (e.ParentId == id && e.IsFolder())
      ScanPerFolder(entries, e.FolderId, path + upload::EntryName(e), list);
}

}  // namespace

int main() {
  std::printf("%10s %14s %14s %8s\n", "folders", "indexed ms", "scan ms", "ratio");
  for (int folders : {4096, 16384, 65536, 262142}) {
    const std::vector<TDirEntry> entries = Crafted(folders);
    std::vector<upload::TBoostFile> a, b;
    const double indexed = Milliseconds([&] { upload::BuildBoostList(entries, 0, "/E/x", a); });
    // The scan of 262,142 folders takes minutes (16 times the 65,536 row): not run.
    double scan = -1;
    if (folders <= 65536) scan = Milliseconds([&] { ScanPerFolder(entries, 0, "/E/x", b); });
    if (scan >= 0 && a.size() != b.size()) {
      std::fprintf(stderr, "the two walks differ\n");
      return 1;
    }
    if (scan >= 0)
      std::printf("%10d %14.1f %14.1f %8.0f\n", folders, indexed, scan, scan / indexed);
    else
      std::printf("%10d %14.1f %14s %8s\n", folders, indexed, "(not run)", "");
  }
  return 0;
}
