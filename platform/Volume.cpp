#include "platform/Volume.h"

#include "platform/TextCodec.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Mount points in mountinfo escape blanks and the like as \ooo.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit((unsigned char)s[i + 1])) {
      out += char(std::stoi(s.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool Under(const std::string& path, const std::string& mount) {
  if (mount == "/") return true;
  return path.compare(0, mount.size(), mount) == 0 &&
         (path.size() == mount.size() || path[mount.size()] == '/');
}

class TSystemVolumeFacts final : public IVolumeFacts {
 public:
  uint64_t FreeBytes(const std::string& path) override {
    const std::string p = NearestExistingPath(path);
    struct statvfs sv {};
    if (p.empty() || ::statvfs(p.c_str(), &sv) != 0) return 0;
    return uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
  }

  std::string FileSystemType(const std::string& path) override {
    const std::string p = NearestExistingPath(path);
    struct stat st {};
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return {};
    std::error_code ec;
    const std::string real = fs::canonical(p, ec).string();
    std::ifstream in("/proc/self/mountinfo");
    std::string line, byDev, byPrefix;
    size_t devLen = 0, prefixLen = 0;
    while (std::getline(in, line)) {
      // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
      std::istringstream ls(line);
      std::string id, parent, majmin, root, mount, tok;
      ls >> id >> parent >> majmin >> root >> mount;
      while (ls >> tok && tok != "-") {}
      std::string type;
      ls >> type;
      if (type.empty()) continue;
      mount = Unescape(mount);
      unsigned maj = 0, min = 0;
      const bool devMatch =
          std::sscanf(majmin.c_str(), "%u:%u", &maj, &min) == 2 && makedev(maj, min) == st.st_dev;
      if (!ec && !Under(real, mount)) continue;
      if (devMatch && mount.size() >= devLen) {
        byDev = type;
        devLen = mount.size();
      }
      if (mount.size() >= prefixLen) {
        byPrefix = type;
        prefixLen = mount.size();
      }
    }
    // Some file systems (btrfs sub-volumes) report a device that mountinfo does not list.
    return byDev.empty() ? byPrefix : byDev;
  }

  uint64_t VolumeKey(const std::string& path) override {
    const std::string p = NearestExistingPath(path);
    struct stat st {};
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return 0;
    return uint64_t(st.st_dev) + 1;  // never 0 for a volume that answered
  }
};

}  // namespace

IVolumeFacts& SystemVolumeFacts() {
  static TSystemVolumeFacts facts;
  return facts;
}

bool CanHoldLargeFiles(const std::string& fsType) {
  const std::string t = LowerAscii(fsType);
  return !(t.empty() || t == "msdos" || t == "vfat" || t == "fat" || t == "umsdos");
}

std::string NearestExistingPath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) return {};
  p = p.lexically_normal();
  while (true) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) return p.string();
    if (!p.has_relative_path()) return {};
    fs::path parent = p.parent_path();
    if (parent == p) return {};
    p = parent;
  }
}
