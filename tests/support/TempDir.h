#pragma once
// Scratch folders and whole-file reads and writes for the tests. TTempDir is a fresh folder under the
// scratch root, removed when the object goes.
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The scratch root of the tests: ZT_TEST_TMP, else the system's temporary folder.
inline std::filesystem::path TestScratchRoot() {
  const char* root = std::getenv("ZT_TEST_TMP");
  return root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
}

// Where a test's large sparse files go: /dev/shm, whose holes read as the shared zero page, where
// the system has it; on a disk every read of a hole fills fresh page cache, seconds for 2 GiB on a
// busy machine.
inline std::filesystem::path SparseScratchRoot() {
  struct statfs fs {};
  if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC && ::access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  return TestScratchRoot();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class TTempDir {
 public:
  explicit TTempDir(const std::string& tag = "t") : TTempDir(tag, TestScratchRoot()) {}
  TTempDir(const std::string& tag, const std::filesystem::path& base) {
    std::filesystem::create_directories(base);
    std::string tmpl = (base / (tag + ".XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    FPath = tmpl;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(FPath, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

  // Writes bytes to a file below the folder (parents made) and gives its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = *this / name;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    WriteWholeFile(p, bytes);
    return p;
  }

 private:
  std::string FPath;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
