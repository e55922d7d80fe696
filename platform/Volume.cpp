#include "platform/Volume.h"

#include "platform/TextCodec.h"

#include <sys/stat.h>
#include <sys/statfs.h>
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

// File systems by the magic number statfs reports, with the names the mount table may give them
// (the first is the one used when the table does not name the path). msdos and vfat share theirs.
struct TKnownType {
  uint64_t Magic;
  const char* Names[4];
};

constexpr TKnownType kKnownTypes[] = {
    {0x4d44, {"vfat", "msdos", "fat", "umsdos"}},
    {0x2011BAB0, {"exfat"}},
    {0x5346544e, {"ntfs", "ntfs3"}},
    {0xEF53, {"ext4", "ext3", "ext2"}},
    {0x58465342, {"xfs"}},
    {0x9123683E, {"btrfs"}},
    {0xF2F52010, {"f2fs"}},
    {0x2FC12FC1, {"zfs"}},
    {0x3153464a, {"jfs"}},
    {0x52654973, {"reiserfs"}},
    {0x01021994, {"tmpfs"}},
    {0x858458f6, {"ramfs"}},
    {0x794c7630, {"overlay"}},
    {0x6969, {"nfs", "nfs4"}},
    {0xFF534D42, {"cifs"}},
    {0xFE534D42, {"smb3"}},
    {0x01021997, {"9p"}},
    {0x482b, {"hfsplus"}},
    {0x9fa0, {"proc"}},
};

const TKnownType* KnownType(uint64_t magic) {
  for (const TKnownType& t : kKnownTypes)
    if (t.Magic == magic) return &t;
  return nullptr;
}

class TSystemVolumeFacts final : public IVolumeFacts {
 public:
  explicit TSystemVolumeFacts(std::string mountTable) : FMountTable(std::move(mountTable)) {}

  uint64_t FreeBytes(const std::string& path) override {
    const std::string p = NearestExistingPath(path);
    struct statvfs sv {};
    if (p.empty() || ::statvfs(p.c_str(), &sv) != 0) return 0;
    return uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
  }

  std::string FileSystemType(const std::string& path) override {
    const std::string p = NearestExistingPath(path);
    struct stat st {};
    struct statfs sf {};
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return {};
    const TKnownType* known = ::statfs(p.c_str(), &sf) == 0 ? KnownType(uint64_t(sf.f_type)) : nullptr;
    const std::string listed = MountTableType(p, st.st_dev);
    if (!known) return listed;
    // The file system's own word decides the kind; the table only names it more precisely.
    for (const char* name : known->Names)
      if (name && LowerAscii(listed) == name) return listed;
    return known->Names[0];
  }

  uint64_t VolumeKey(const std::string& path) override {
    const std::string p = NearestExistingPath(path);
    struct stat st {};
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return 0;
    return uint64_t(st.st_dev) + 1;  // never 0 for a volume that answered
  }

 private:
  // The type the mount table gives for the device (or, failing that, the deepest mount point
  // above the path); empty when the table does not cover the path.
  std::string MountTableType(const std::string& p, dev_t dev) const {
    std::error_code ec;
    const std::string real = fs::canonical(p, ec).string();
    std::ifstream in(FMountTable);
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
      const bool devMatch = std::sscanf(majmin.c_str(), "%u:%u", &maj, &min) == 2 && makedev(maj, min) == dev;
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

  std::string FMountTable;
};

}  // namespace

IVolumeFacts& SystemVolumeFacts() {
  static TSystemVolumeFacts facts("/proc/self/mountinfo");
  return facts;
}

std::unique_ptr<IVolumeFacts> MakeSystemVolumeFacts(const std::string& mountTable) {
  return std::make_unique<TSystemVolumeFacts>(mountTable);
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
