#pragma once
// Small path and message helpers shared by the builder's source files.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/uTools.h"
#include "platform/Errors.h"

namespace XDFSMakerUnit {

inline std::string LastComponent(const std::string& path) {
  const std::string p = WithoutSlash(path);
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

inline bool IsFolderPath(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline std::optional<uint64_t> RegularFileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

[[noreturn]] inline void Changed(const std::string& what) {
  throw EZevroError(Quoted(what) + " changed while the image was being built");
}

}  // namespace XDFSMakerUnit
