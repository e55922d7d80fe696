#pragma once
// Path texts and the file-system tests the program makes on them, in one place.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// path with one "/" added when it does not end in one.
inline std::string WithSlash(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

// path without the "/"s it ends in; "/" itself stays.
inline std::string WithoutSlash(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

// The last component of a path, final "/"s dropped first ("/E/games/Demo/" gives "Demo").
inline std::string LastComponent(std::string_view path) {
  const std::string p = WithoutSlash(path);
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// A path typed by the user, made absolute against the current folder (cleaned of "." and ".."
// steps); an absolute path is given back as it is, an empty one stays empty.
inline std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  return ec ? path : absolute.lexically_normal().string();
}

// True for anything at the path, a link too (even one that leads nowhere).
inline bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// True for a folder or a link to one.
inline bool IsFolderPath(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The size of a regular file (or of the file a link points to); nothing for anything else.
inline std::optional<uint64_t> RegularFileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}
