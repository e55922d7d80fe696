#pragma once
// Source trees for the tests: file contents that show misplaced data, sparse files, and a whole tree
// read back for comparison.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/TempDir.h"

// A file of `size` bytes whose content depends on its name and position, so that misplaced data
// shows in a comparison.
inline std::string Pattern(const std::string& seed, size_t size) {
  std::string s(size, '\0');
  uint32_t x = 2166136261u;
  for (char c : seed) x = (x ^ static_cast<uint8_t>(c)) * 16777619u;
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(x);
  }
  return s;
}

inline void MakeSparse(const std::string& path, uint64_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).close();
  std::filesystem::resize_file(path, size);
}

// Every file and folder below `root` (dot-names left out, as the builder does), as relative path ->
// content, folders with a trailing "/".
inline std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> out;
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (name[0] == '.') {
      it.disable_recursion_pending();
      continue;
    }
    const std::string rel = fs::relative(it->path(), root).string();
    if (it->is_directory())
      out[rel + "/"] = "";
    else
      out[rel] = ReadWholeFile(it->path().string());
  }
  return out;
}
