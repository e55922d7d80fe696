#include "core/uTools.h"

#include "core/XdvdfsLayout.h"
#include "core/uLanguage.h"
#include "platform/Errors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The names in a folder, "." and ".." left out; false when it cannot be opened.
bool ListFolder(const std::string& dir, std::vector<std::string>& names, int& err) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    err = errno;
    return false;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  return true;
}

[[noreturn]] void CannotRead(const std::string& path, int err) {
  throw EZevroError("I/O error " + std::to_string(err) + ": " + Quoted(path) + " cannot be read. " +
                    SystemErrorText(err));
}

// Counts what the image builder stores: files and links to files as files, folders (never through
// a link) as folders; links to folders, links that lead nowhere, pipes, sockets and devices not.
void CountFolder(const std::string& dir, bool recurse, TDirectoryInfo& info, int depth) {
  std::vector<std::string> names;
  int err = 0;
  if (!ListFolder(dir, names, err)) CannotRead(dir, err);
  for (const auto& n : names) {
    if (n[0] == '.') continue;
    const std::string p = dir + "/" + n;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      CannotRead(p, errno);
    }
    if (S_ISLNK(st.st_mode) && (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) continue;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    // Deeper than an image may hold: a walk that would otherwise follow a path that names itself.
    if (depth > xdvdfs::kMaxTreeDepth)
      throw EZevroError(Quoted(dir) + " lies deeper than " + std::to_string(xdvdfs::kMaxTreeDepth) +
                        " folders");
    if (S_ISDIR(st.st_mode) && recurse) {
      CountFolder(p, recurse, info, depth + 1);
      ++info.Folders;
      continue;
    }
    ++info.Files;
    if (S_ISREG(st.st_mode)) info.Size += st.st_size;
  }
}

void RefuseEmpty(const std::string& path) {
  if (path.empty()) throw EZevroError("No folder given");
}

void DeleteTree(const std::string& dir) {
  std::vector<std::string> names;
  int err = 0;
  if (ListFolder(dir, names, err))
    for (const auto& n : names) {
      const std::string p = dir + "/" + n;
      struct stat st {};
      if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        DeleteTree(p);
      else
        ::unlink(p.c_str());
    }
  ::rmdir(dir.c_str());
}

}  // namespace

void GetDirectoryInfo(const std::string& path, bool recurse, TDirectoryInfo& info) {
  std::error_code ec;
  info = TDirectoryInfo{};
  info.Path = fs::absolute(path, ec).lexically_normal().string();
  if (info.Path.size() > 1 && info.Path.back() == '/') info.Path.pop_back();
  CountFolder(info.Path, recurse, info, 0);
}

void ClearFolder(const std::string& path, bool removeFolder) {
  RefuseEmpty(path);
  std::vector<std::string> names;
  int err = 0;
  if (ListFolder(path, names, err))
    for (const auto& n : names) {
      const std::string p = path + "/" + n;
      struct stat st {};
      if (::lstat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(p.c_str());
    }
  struct stat st {};
  if (removeFolder && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ::rmdir(path.c_str());
}

bool DeleteFolderTree(const std::string& path) {
  RefuseEmpty(path);
  std::error_code ec;
  const fs::path abs = fs::absolute(path, ec).lexically_normal();
  if (!ec && !abs.has_relative_path())
    throw EZevroError("\"" + path + "\" cannot be deleted: it is a root folder");
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      DeleteTree(path);
    else if (S_ISLNK(st.st_mode))
      ::unlink(path.c_str());  // the link goes, never what it points to
  }
  return ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    struct stat lst {};
    if (path.empty() || ::lstat(path.c_str(), &lst) != 0)
      throw EZevroError("\"" + path + "\" " + Lang.Text("Cannot be found."));
    return false;  // a dangling link is an entry, not a folder
  }
  return S_ISDIR(st.st_mode);
}

int64_t GetFileSizeByName(const std::string& fileName) {
  struct stat st {};
  if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return st.st_size;
}
