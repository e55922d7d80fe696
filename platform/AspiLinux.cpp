/*
 * Finds the machine's CD/DVD drives and runs SCSI commands on them through the SG_IO ioctl.
 * Discovery reads sysfs, or asks the device nodes themselves when sysfs lists nothing, and
 * AssignAspiAddresses then gives each drive an adapter, target and LUN from 0 to 7. Those
 * addresses are the only ones the manager knows: Execute looks one up, opens its node, builds a
 * request header, sends it and turns the outcome back into block fields. The node list is fixed
 * after construction, and a descriptor is held only for the length of one command.
 */
#include "platform/AspiLinux.h"

#include <fcntl.h>
#include <scsi/scsi.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

namespace fs = std::filesystem;

namespace {

class TRealSgSys : public ISgSys {
 public:
  int Open(const std::string& path, int flags) override { return ::open(path.c_str(), flags); }
  int Close(int fd) override { return ::close(fd); }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    int rc;
    do rc = ::ioctl(fd, request, arg);
    while (rc < 0 && errno == EINTR && request != SG_IO);  // a command is never sent twice
    return rc;
  }
  int Fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
};

// O_NONBLOCK lets an sr node open with no disc in the drive; without it the open could fail before
// any command is sent.
constexpr int OPEN_FLAGS = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
constexpr uint8_t DID_TIME_OUT = 0x03;
constexpr uint8_t DRIVER_TIMEOUT = 0x06;
constexpr uint8_t DRIVER_SENSE = 0x08;

// A missing or unreadable file gives an empty string, which callers take as "not there".
std::string ReadLine(const fs::path& p) {
  std::ifstream in(p);
  std::string s;
  std::getline(in, s);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// The text "11:0" gives device 11, minor 0. Text that doesn't parse gives 0, which OpenChecked
// takes as "number unknown" and doesn't compare.
dev_t ParseDev(const std::string& s) {
  unsigned maj = 0, min = 0;
  if (std::sscanf(s.c_str(), "%u:%u", &maj, &min) != 2) return 0;
  return makedev(maj, min);
}

// The child of dir that names a node of the given class, in either sysfs style
// ("scsi_generic/sg0" or "scsi_generic:sg0"); empty when there is none.
std::string ClassChild(const fs::path& dir, const std::string& cls, fs::path& nodeDir) {
  std::error_code ec;
  fs::path sub = dir / cls;
  if (fs::is_directory(sub, ec)) {
    for (auto& e : fs::directory_iterator(sub, ec)) {
      nodeDir = e.path();
      return e.path().filename().string();
    }
  }
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    // The older style puts class and node in one name: "scsi_generic:sg0" gives "sg0".
    if (name.rfind(cls + ":", 0) == 0) {
      nodeDir = e.path();
      return name.substr(cls.size() + 1);
    }
  }
  return {};
}

// The prefix must be two characters long. "sg0" and "sg12" pass; "sg" and "sga" don't.
bool IsNodeName(const std::string& name, const char* prefix) {
  if (name.size() < 3 || name.compare(0, 2, prefix) != 0) return false;
  return std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> DevNodes(const std::string& devRoot, const char* prefix) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(devRoot, ec)) {
    std::string name = e.path().filename().string();
    if (IsNodeName(name, prefix)) out.push_back(e.path().string());
  }
  // This is text order, so sg10 comes before sg2. The final numbering doesn't depend on it, as
  // AssignAspiAddresses orders devices by kernel address.
  std::sort(out.begin(), out.end());
  return out;
}

// Asks an sr node for its device type with a plain INQUIRY.
int InquireType(ISgSys& sys, int fd) {
  TSRBExecSCSICmd srb;
  uint8_t data[36] = {}, sense[32] = {};
  // A six-byte INQUIRY whose fifth byte tells the drive how much room there is for the answer,
  // here 36 bytes.
  srb.CDBByte[0] = 0x12;
  srb.CDBByte[4] = sizeof data;
  srb.CDBLen = 6;
  srb.BufLen = sizeof data;
  srb.BufPointer = data;
  srb.SenseLen = 14;
  sg_io_hdr hdr;
  BuildSgIoHdr(srb, 5000, sense, sizeof sense, hdr);
  int rc = sys.Ioctl(fd, SG_IO, &hdr);
  // A failed INQUIRY gives -1, which AssignAspiAddresses replaces if another view of the same
  // device knows the type.
  if (ApplySgIoResult(rc, errno, hdr, sense, srb) != TAspiExecResult::Completed) return -1;
  // The low five bits are the device type and the upper three a qualifier, so they are masked off;
  // a CD/DVD drive gives 5.
  return data[0] & 0x1F;
}

}  // namespace

ISgSys& RealSgSys() {
  static TRealSgSys sys;
  return sys;
}

std::vector<TSgNode> EnumerateSysfs(const std::string& sysRoot, const std::string& devRoot) {
  std::vector<TSgNode> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(fs::path(sysRoot) / "class/scsi_device", ec)) {
    TSgNode n;
    // Entries are named host:channel:target:lun, so "2:0:1:0" is host 2, channel 0, target 1, LUN
    // 0. Names of another form are skipped.
    if (std::sscanf(e.path().filename().c_str(), "%d:%d:%d:%d", &n.Host, &n.Channel, &n.Target, &n.Lun) != 4)
      continue;
    fs::path dev = e.path() / "device";
    std::string type = ReadLine(dev / "type");
    if (type.empty()) continue;
    n.Type = std::atoi(type.c_str());
    fs::path nodeDir;
    std::string sg = ClassChild(dev, "scsi_generic", nodeDir);
    if (!sg.empty()) {
      n.SgPath = devRoot + "/" + sg;
      // The device number is kept beside the path so that OpenChecked can tell later whether the
      // node still stands for this device.
      n.SgDev = ParseDev(ReadLine(nodeDir / "dev"));
    }
    std::string sr = ClassChild(dev, "block", nodeDir);
    if (!sr.empty()) {
      n.SrPath = devRoot + "/" + sr;
      n.SrDev = ParseDev(ReadLine(nodeDir / "dev"));
    }
    n.ProcName =
        ReadLine(fs::path(sysRoot) / "class/scsi_host" / ("host" + std::to_string(n.Host)) / "proc_name");
    out.push_back(n);
  }
  return out;
}

std::vector<TSgNode> EnumerateDevNodes(const std::string& devRoot, ISgSys& sys) {
  std::vector<TSgNode> out;
  // Opens one node, lets fill ask for its address, and keeps the result only if the node is a
  // character or block device and fill returns true. The descriptor is closed either way.
  auto opened = [&](const std::string& path, auto&& fill) {
    int fd = sys.Open(path, OPEN_FLAGS);
    if (fd < 0) return;
    struct stat st {};
    TSgNode n;
    if (sys.Fstat(fd, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) && fill(fd, n)) {
      if (path.find("/sg") != std::string::npos) {
        n.SgPath = path;
        n.SgDev = st.st_rdev;
      } else {
        n.SrPath = path;
        n.SrDev = st.st_rdev;
      }
      out.push_back(n);
    }
    sys.Close(fd);
  };
  for (const std::string& path : DevNodes(devRoot, "sg"))
    opened(path, [&](int fd, TSgNode& n) {
      int version = 0;
      sg_scsi_id id{};
      // SG_IO with the sg_io_hdr layout came with version 3 of the sg driver, reported as 30000;
      // an older driver couldn't run the commands built here.
      if (sys.Ioctl(fd, SG_GET_VERSION_NUM, &version) < 0 || version < 30000) return false;
      if (sys.Ioctl(fd, SG_GET_SCSI_ID, &id) < 0) return false;
      n.Host = id.host_no;
      n.Channel = id.channel;
      n.Target = id.scsi_id;
      n.Lun = id.lun;
      n.Type = id.scsi_type;
      return true;
    });
  for (const std::string& path : DevNodes(devRoot, "sr"))
    opened(path, [&](int fd, TSgNode& n) {
      struct {
        int dev_id;
        int host_unique_id;
      } idlun{};
      int bus = 0;
      if (sys.Ioctl(fd, SCSI_IOCTL_GET_IDLUN, &idlun) < 0) return false;
      if (sys.Ioctl(fd, SCSI_IOCTL_GET_BUS_NUMBER, &bus) < 0) return false;
      n.Host = bus;
      // The ioctl packs the address into one integer, a byte for each part: 0x00010203 means
      // target 3, LUN 2, channel 1. The host comes from the separate bus number call.
      n.Target = idlun.dev_id & 0xFF;
      n.Lun = (idlun.dev_id >> 8) & 0xFF;
      n.Channel = (idlun.dev_id >> 16) & 0xFF;
      n.Type = InquireType(sys, fd);
      return true;
    });
  return out;
}

std::vector<TSgNode> AssignAspiAddresses(std::vector<TSgNode> nodes) {
  // Merge the views of one device; sysfs already joins them, the node scan does not.
  std::map<std::tuple<int, int, int, int>, TSgNode> byAddr;
  for (TSgNode& n : nodes) {
    auto key = std::make_tuple(n.Host, n.Channel, n.Target, n.Lun);
    auto it = byAddr.find(key);
    if (it == byAddr.end()) {
      byAddr.emplace(key, n);
      continue;
    }
    TSgNode& m = it->second;
    // Later views only fill gaps, so what the first view of an address supplied is kept. A path
    // and its device number move together, or OpenChecked would compare the wrong pair.
    if (m.SgPath.empty()) m.SgPath = n.SgPath, m.SgDev = n.SgDev;
    if (m.SrPath.empty()) m.SrPath = n.SrPath, m.SrDev = n.SrDev;
    if (m.Type < 0) m.Type = n.Type;
    if (m.ProcName.empty()) m.ProcName = n.ProcName;
  }
  std::vector<TSgNode> out;
  bool taken[8][8][8] = {};
  std::map<std::pair<int, int>, int> rank;
  for (auto& entry : byAddr) {  // the map keeps kernel order
    TSgNode& n = entry.second;  // a plain reference: the lambda below captures it
    if (n.Type != 5 || (n.SgPath.empty() && n.SrPath.empty())) continue;
    auto bus = std::make_pair(n.Host, n.Channel);
    // Adapters are numbered in the order their host and channel first appear among usable drives:
    // drives on hosts 3 and 7, both on channel 0, get adapters 0 and 1. The size is read before
    // the insertion, so numbering starts at 0.
    if (!rank.count(bus)) rank.emplace(bus, int(rank.size()));
    int ha = rank[bus];
    bool placed = false;
    // A drive keeps its kernel target and LUN when they fit and the address is free. The range
    // tests must come before the lookup in taken, which they keep within bounds.
    if (ha < 8 && n.Target >= 0 && n.Target < 8 && n.Lun >= 0 && n.Lun < 8 && !taken[ha][n.Target][n.Lun]) {
      n.HaId = uint8_t(ha), n.AspiTarget = uint8_t(n.Target), n.AspiLun = uint8_t(n.Lun);
      placed = true;
    }
    // Out of range or taken: the next free address from its own adapter on, else from the first.
    auto placeFrom = [&](int first) {
      // The index i is an address written in base 8: 77 is adapter 1, target 1, LUN 5. The test of
      // placed makes a second call do nothing once an address is found.
      for (int i = first; !placed && i < 512; ++i) {
        if (taken[i / 64][i / 8 % 8][i % 8]) continue;
        n.HaId = uint8_t(i / 64), n.AspiTarget = uint8_t(i / 8 % 8), n.AspiLun = uint8_t(i % 8);
        placed = true;
      }
    };
    // Adapter ranks above 7 start at adapter 7, index 448.
    placeFrom(std::min(ha, 7) * 64);
    placeFrom(0);
    // All 512 addresses are in use, so the remaining drives are left out.
    if (!placed) break;
    taken[n.HaId][n.AspiTarget][n.AspiLun] = true;
    out.push_back(n);
  }
  return out;
}

// The header only points at the command bytes, data buffer and sense buffer, so srb and senseBuf
// must stay alive and in place until the ioctl returns.
void BuildSgIoHdr(TSRBExecSCSICmd& srb, uint32_t timeoutMs, uint8_t* senseBuf, uint8_t senseLen,
                  sg_io_hdr& hdr) {
  std::memset(&hdr, 0, sizeof hdr);
  hdr.interface_id = 'S';
  hdr.cmd_len = srb.CDBLen;
  hdr.cmdp = srb.CDBByte;
  // The flag alone marks a transfer to the device. Without it, a nonzero length means a read and
  // zero length means no data phase.
  if (srb.Flags & SRB_DIR_OUT)
    hdr.dxfer_direction = SG_DXFER_TO_DEV;
  else if (srb.BufLen > 0)
    hdr.dxfer_direction = SG_DXFER_FROM_DEV;
  else
    hdr.dxfer_direction = SG_DXFER_NONE;
  hdr.dxfer_len = srb.BufLen;
  hdr.dxferp = srb.BufLen ? srb.BufPointer : nullptr;
  hdr.sbp = senseBuf;
  hdr.mx_sb_len = senseLen;
  hdr.timeout = timeoutMs ? timeoutMs : 1;  // 0 would mean the kernel's default
}

TAspiExecResult ApplySgIoResult(int rc, int err, const sg_io_hdr& hdr, const uint8_t* senseBuf,
                                TSRBExecSCSICmd& srb) {
  // Cleared first, so that a block used again doesn't show the results of its previous command.
  srb.HaStat = 0;
  srb.TargStat = 0;
  srb.Residual = 0;
  std::memset(srb.SenseArea, 0, sizeof srb.SenseArea);
  if (rc < 0) {
    srb.Status = SS_ERR;
    return TAspiExecResult::Failed;
  }
  // This must precede the general host_status test, which would report a time-out as a plain
  // failure. Status is left as the caller set it.
  if (hdr.host_status == DID_TIME_OUT || (hdr.driver_status & 0x0F) == DRIVER_TIMEOUT)
    return TAspiExecResult::TimedOut;
  srb.HaStat = uint8_t(hdr.host_status);
  srb.TargStat = hdr.status;  // the raw status byte: CHECK CONDITION is 02h
  srb.Residual = hdr.resid > 0 ? uint32_t(hdr.resid) : 0;
  if (hdr.host_status != 0) {
    srb.Status = SS_ERR;
    return TAspiExecResult::Failed;
  }
  if (hdr.status == TARGET_STATUS_CHECK_CONDITION) {
    // The kernel has fetched the sense already; a later REQUEST SENSE would answer "no sense".
    size_t n = std::min<size_t>({hdr.sb_len_wr, srb.SenseLen ? srb.SenseLen : 14u, 16u});
    // The count is the smallest of what the kernel wrote, what the caller asked for (14 if it gave
    // 0) and the 16 bytes of SenseArea: 18 written and 14 asked for copies 14.
    if (senseBuf) std::memcpy(srb.SenseArea, senseBuf, n);
    srb.Status = SS_ERR;
    return TAspiExecResult::Failed;
  }
  uint8_t driver = hdr.driver_status & 0x0F;
  // DRIVER_SENSE only says that sense data is present, so with a good status it still counts as
  // success.
  if (hdr.status != TARGET_STATUS_GOOD || (driver != 0 && driver != DRIVER_SENSE)) {
    srb.Status = SS_ERR;
    return TAspiExecResult::Failed;
  }
  srb.Status = SS_COMP;
  return TAspiExecResult::Completed;
}

std::unique_ptr<TLinuxSgManager> TLinuxSgManager::Discover(const std::string& sysRoot,
                                                           const std::string& devRoot, ISgSys& sys) {
  try {
    std::error_code ec;
    bool sysfs = fs::is_directory(fs::path(sysRoot) / "class/scsi_device", ec);
    bool nodes = !DevNodes(devRoot, "sg").empty() || !DevNodes(devRoot, "sr").empty();
    // A machine with a SCSI subsystem but no CD/DVD drive still gets a manager, one that reports
    // zero adapters.
    if (!sysfs && !nodes) return nullptr;
    std::vector<TSgNode> found = EnumerateSysfs(sysRoot, devRoot);
    // The nodes are asked only when sysfs yields no device at all; a list holding just disks is
    // enough to skip them.
    if (found.empty()) found = EnumerateDevNodes(devRoot, sys);
    return std::make_unique<TLinuxSgManager>(AssignAspiAddresses(std::move(found)), sys);
  } catch (const std::exception&) {
    return nullptr;  // start-up never fails on drive discovery
  }
}

const TSgNode* TLinuxSgManager::Find(uint8_t ha, uint8_t target, uint8_t lun) const {
  for (const TSgNode& n : FNodes)
    if (n.HaId == ha && n.AspiTarget == target && n.AspiLun == lun) return &n;
  return nullptr;
}

std::optional<uint8_t> TLinuxSgManager::AdapterCount() {
  uint8_t count = 0;
  // This is the highest adapter number plus one, so an unused number in between is counted too.
  for (const TSgNode& n : FNodes) count = std::max<uint8_t>(count, uint8_t(n.HaId + 1));
  return count;
}

uint8_t TLinuxSgManager::AdapterInquiry(uint8_t ha, uint8_t* block) {
  if (ha >= AdapterCount().value_or(0)) return SS_INVALID_HA;
  std::string ident;
  for (const TSgNode& n : FNodes)
    if (n.HaId == ha) {
      ident = n.ProcName;
      break;
    }
  // Pads a short or empty driver name with spaces and cuts a long one, so the copy below has
  // exactly 16 bytes to read.
  ident.resize(16, ' ');
  // Only bytes 8 to 41, 44 and 45 are written; the rest of the block stays as the caller passed
  // it.
  block[8] = AdapterCount().value_or(0);
  block[9] = 7;  // the initiator's conventional id
  std::memcpy(block + 10, "ZEVRO SG_IO     ", 16);
  std::memcpy(block + 26, ident.data(), 16);
  block[44] = 0x02;  // residual counts are reported
  block[45] = 8;
  return SS_COMP;
}

uint8_t TLinuxSgManager::DeviceType(uint8_t ha, uint8_t target, uint8_t lun, uint8_t& type) {
  if (!Find(ha, target, lun)) return SS_NO_DEVICE;
  // AssignAspiAddresses keeps only type 5, so the stored type needn't be looked up.
  type = 5;
  return SS_COMP;
}

uint8_t TLinuxSgManager::Abort(const void*) {
  return SS_COMP;  // SG_IO returns only when the kernel is done with the command
}

int TLinuxSgManager::OpenChecked(const TSgNode& n) {
  // The sg node is tried first and the sr node if that can't be opened or is another device. The
  // caller must close the descriptor returned.
  for (auto [path, dev] : {std::make_pair(n.SgPath, n.SgDev), std::make_pair(n.SrPath, n.SrDev)}) {
    if (path.empty()) continue;
    int fd = FSys.Open(path, OPEN_FLAGS);
    if (fd < 0) continue;
    struct stat st {};
    // A node that now belongs to another device never gets this drive's commands.
    if (FSys.Fstat(fd, &st) == 0 && (dev == 0 || st.st_rdev == dev)) return fd;
    FSys.Close(fd);
  }
  return -1;
}

TAspiExecResult TLinuxSgManager::Execute(TSRBExecSCSICmd& srb, uint32_t timeoutMs) {
  const TSgNode* n = Find(srb.HaId, srb.Target, srb.Lun);
  if (!n) {
    srb.Status = SS_NO_DEVICE;
    return TAspiExecResult::Failed;
  }
  int fd = OpenChecked(*n);
  if (fd < 0) {
    srb.Status = SS_ERR;
    srb.TargStat = 0;
    return TAspiExecResult::Failed;
  }
  uint8_t sense[32] = {};
  sg_io_hdr hdr;
  BuildSgIoHdr(srb, timeoutMs, sense, sizeof sense, hdr);
  int rc = FSys.Ioctl(fd, SG_IO, &hdr);
  // Saved before Close, which may change errno.
  int err = errno;
  FSys.Close(fd);
  return ApplySgIoResult(rc, err, hdr, sense, srb);
}

std::unique_ptr<IAspiManager> CreateSystemAspiManager() {
  return TLinuxSgManager::Discover();
}
