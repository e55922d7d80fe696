#pragma once
// Small file and error helpers shared by the FTP tests.

#include "support/ErrorOf.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>

inline std::string ReadFile(const std::string& path) {
  return ReadWholeFile(path);
}

// Writes the bytes, making the folders on the way.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteWholeFile(path, bytes);
}
