/*
 * Tests the Linux side of the drive access without a drive. Discovery reads a fake sysfs tree or
 * device nodes answered by TStubSys and yields TSgNode entries, which AssignAspiAddresses fits
 * into adapter, target and unit numbers from 0 to 7. Execution starts from a command block:
 * BuildSgIoHdr turns it into an SG_IO header, and ApplySgIoResult turns the outcome back into
 * status, residual and sense. The last test sends Read12 through the whole path, with the stub's
 * SgIo function deciding how each command ends.
 */
#include "platform/AspiLinux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <scsi/scsi.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "DriveFixture.h"
#include "drive/CDROM.h"

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text << "\n";
}

// A sysfs tree under a scratch folder: each device "H:C:T:L" with its type and nodes.
struct TFakeSys {
  fs::path Root;
  // Clearing first keeps devices of an earlier run out of the enumeration.
  explicit TFakeSys(const std::string& name) : Root(DriveScratch(name)) {
    fs::remove_all(Root);
    fs::create_directories(Root / "class/scsi_device");
  }
  // An empty sg or sr leaves that node out. With colonStyle the folder is block:sr0, otherwise
  // block/sr0, and discovery must understand both. The minor number is the name without its first
  // two letters, so sg3 gets 21:3.
  void Device(const std::string& addr, int type, const std::string& sg, const std::string& sr,
              bool colonStyle = false) {
    fs::path dev = Root / "class/scsi_device" / addr / "device";
    Put(dev / "type", std::to_string(type));
    auto node = [&](const std::string& cls, const std::string& name, int major) {
      if (name.empty()) return;
      fs::path dir = colonStyle ? dev / (cls + ":" + name) : dev / cls / name;
      Put(dir / "dev", std::to_string(major) + ":" + name.substr(2));
    };
    node("scsi_generic", sg, 21);
    node("block", sr, 11);
    int host = std::atoi(addr.c_str());
    Put(Root / "class/scsi_host" / ("host" + std::to_string(host)) / "proc_name", "ahci");
  }
};

// The system calls against a script: nodes by path with their device number and the outcome
// of the next SG_IO.
class TStubSys : public ISgSys {
 public:
  // What one path answers: Rdev and Block feed Fstat, Id identifies an sg node, IdLun and Bus
  // identify an sr node, and InquiryType is the device type, 5 being a CD drive.
  struct TNode {
    dev_t Rdev = 0;
    bool Block = false;
    sg_scsi_id Id{};
    int IdLun = 0, Bus = 0;
    uint8_t InquiryType = 5;
  };
  std::map<std::string, TNode> Nodes;
  // Descriptors open at the moment; empty at the end of a test means that each successful Open had
  // its Close.
  std::map<int, std::string> Open_;
  std::vector<std::string> Opened;
  std::vector<int> OpenFlags;
  std::function<int(sg_io_hdr&)> SgIo = [](sg_io_hdr&) { return 0; };
  int NextFd = 10;

  int Open(const std::string& path, int flags) override {
    Opened.push_back(path);
    OpenFlags.push_back(flags);
    if (!Nodes.count(path)) {
      errno = ENOENT;
      return -1;
    }
    Open_[NextFd] = path;
    return NextFd++;
  }
  int Close(int fd) override { return Open_.erase(fd) ? 0 : -1; }
  int Fstat(int fd, struct stat* st) override {
    const TNode& n = Nodes.at(Open_.at(fd));
    std::memset(st, 0, sizeof *st);
    st->st_rdev = n.Rdev;
    st->st_mode = n.Block ? S_IFBLK : S_IFCHR;
    return 0;
  }
  // For block nodes the breaks lead to ENOTTY, since they do not know the sg-only requests. The
  // caller then has to identify the drive by bus number and id.
  int Ioctl(int fd, unsigned long request, void* arg) override {
    const TNode& n = Nodes.at(Open_.at(fd));
    switch (request) {
      case SG_GET_VERSION_NUM:
        if (n.Block) break;
        *static_cast<int*>(arg) = 30536;
        return 0;
      case SG_GET_SCSI_ID:
        if (n.Block) break;
        *static_cast<sg_scsi_id*>(arg) = n.Id;
        return 0;
      case SCSI_IOCTL_GET_IDLUN:
        static_cast<int*>(arg)[0] = n.IdLun;
        return 0;
      case SCSI_IOCTL_GET_BUS_NUMBER:
        *static_cast<int*>(arg) = n.Bus;
        return 0;
      case SG_IO: {
        auto& h = *static_cast<sg_io_hdr*>(arg);
        // INQUIRY is answered here and never reaches SgIo, so a test's script and its record see
        // only the other commands.
        if (h.cmdp[0] == 0x12) {  // enumeration asks sr nodes for their type
          static_cast<uint8_t*>(h.dxferp)[0] = n.InquiryType;
          return 0;
        }
        return SgIo(h);
      }
    }
    errno = ENOTTY;
    return -1;
  }
};

sg_io_hdr Hdr(uint8_t status, uint16_t host = 0, uint16_t driver = 0, int resid = 0, uint8_t sbLen = 0) {
  sg_io_hdr h{};
  h.status = status;
  h.masked_status = status >> 1;
  h.host_status = host;
  h.driver_status = driver;
  h.resid = resid;
  h.sb_len_wr = sbLen;
  return h;
}

}  // namespace

TEST(AspiLinux, SysfsOnlyCdDrivesNumberedInsideTheScan) {
  TFakeSys sys("sysfs1");
  sys.Device("0:0:0:0", 0, "sg0", "");      // a disk: never exposed
  sys.Device("11:0:0:0", 5, "sg3", "sr1");  // USB drive on a high host number
  sys.Device("2:0:0:0", 5, "sg1", "sr0", true);
  sys.Device("2:0:9:0", 5, "sg2", "");  // target beyond 7
  sys.Device("2:0:1:0", 5, "", "");     // no node to reach it
  std::vector<TSgNode> nodes = AssignAspiAddresses(EnumerateSysfs(sys.Root.string(), "/devroot"));
  ASSERT_EQ(nodes.size(), 3u);
  // Order is by host number, not by text, where 11 would come before 2. Hosts are numbered afresh:
  // 2 becomes adapter 0 and 11 becomes adapter 1, which keeps high host numbers inside the scan.
  EXPECT_EQ(nodes[0].Host, 2);
  EXPECT_EQ(nodes[0].HaId, 0);
  EXPECT_EQ(nodes[0].AspiTarget, 0);
  EXPECT_EQ(nodes[0].SgPath, "/devroot/sg1");
  EXPECT_EQ(nodes[0].SrPath, "/devroot/sr0");
  EXPECT_EQ(nodes[0].SgDev, makedev(21, 1));
  EXPECT_EQ(nodes[0].SrDev, makedev(11, 0));
  EXPECT_EQ(nodes[0].ProcName, "ahci");
  // The real target 9 is kept beside the address given out. The first drive holds 0/0/0, so this
  // one gets 0/0/1.
  EXPECT_EQ(nodes[1].Target, 9);
  EXPECT_EQ(nodes[1].HaId, 0);
  EXPECT_EQ(nodes[1].AspiTarget, 0);
  EXPECT_EQ(nodes[1].AspiLun, 1);  // next free address on its adapter
  EXPECT_EQ(nodes[2].Host, 11);
  EXPECT_EQ(nodes[2].HaId, 1);
  EXPECT_EQ(nodes[2].AspiTarget, 0);

  TLinuxSgManager m(nodes, RealSgSys());
  TWin32ASPI aspi(std::make_unique<TLinuxSgManager>(nodes, RealSgSys()));
  EXPECT_EQ(aspi.HostAdapterCount, 2);
  EXPECT_EQ(aspi.HAInfo[0].Identifier, "ahci            ");
  // Going through all 512 addresses also shows that no drive answers at two of them.
  int found = 0;
  for (int ha = 0; ha < 8; ++ha)
    for (int t = 0; t < 8; ++t)
      for (int l = 0; l < 8; ++l) found += aspi.GetDeviceType(ha, t, l) == 5;
  EXPECT_EQ(found, 3);
}

TEST(AspiLinux, ManyAdaptersStillFitTheScan) {
  std::vector<TSgNode> in;
  for (int h = 0; h < 12; ++h) {
    TSgNode n;
    n.Host = h;
    n.Type = 5;
    n.SgPath = "/dev/sg" + std::to_string(h);
    in.push_back(n);
  }
  // Twelve hosts cannot each have one of eight adapters, so some must share. The test asks only
  // that each address is in range and used once.
  std::vector<TSgNode> out = AssignAspiAddresses(in);
  ASSERT_EQ(out.size(), 12u);
  std::set<int> addrs;
  for (const TSgNode& n : out) {
    EXPECT_LT(n.HaId, 8);
    EXPECT_LT(n.AspiTarget, 8);
    EXPECT_LT(n.AspiLun, 8);
    // Packs the three numbers into one without overlap, since each is below 8: 1/2/3 gives 64 + 16
    // + 3 = 83.
    addrs.insert(n.HaId * 64 + n.AspiTarget * 8 + n.AspiLun);
  }
  EXPECT_EQ(addrs.size(), 12u);
}

TEST(AspiLinux, DeviceNodesWhenSysfsIsMissing) {
  std::string dev = DriveScratch("devroot1");
  fs::remove_all(dev);
  fs::create_directories(dev);
  for (const char* n : {"sg0", "sg1", "sr0", "sda", "sg"}) Put(fs::path(dev) / n, "");
  TStubSys stub;
  auto id = [](int host, int target, int type) {
    sg_scsi_id i{};
    i.host_no = host;
    i.scsi_id = target;
    i.scsi_type = type;
    return i;
  };
  stub.Nodes[dev + "/sg0"].Id = id(0, 0, 0);  // a disk
  stub.Nodes[dev + "/sg1"].Id = id(3, 1, 5);
  stub.Nodes[dev + "/sg1"].Rdev = makedev(21, 1);
  auto& sr = stub.Nodes[dev + "/sr0"];
  sr.Block = true;
  // Bus and IdLun give host 3, target 1, the same place as sg1; that match joins the two nodes
  // into one drive.
  sr.Bus = 3;
  sr.IdLun = 1;  // target 1, lun 0, channel 0
  sr.Rdev = makedev(11, 0);
  std::vector<TSgNode> nodes = AssignAspiAddresses(EnumerateDevNodes(dev, stub));
  ASSERT_EQ(nodes.size(), 1u);  // sg1 and sr0 are one drive
  EXPECT_EQ(nodes[0].SgPath, dev + "/sg1");
  EXPECT_EQ(nodes[0].SrPath, dev + "/sr0");
  EXPECT_EQ(nodes[0].SrDev, makedev(11, 0));
  EXPECT_EQ(nodes[0].AspiTarget, 1);
  // O_RDONLY is zero, so the access bits have to be masked and compared. O_NONBLOCK lets a drive
  // be opened with no disc in it.
  for (int flags : stub.OpenFlags) EXPECT_EQ(flags & (O_ACCMODE | O_NONBLOCK), O_RDONLY | O_NONBLOCK);
  EXPECT_TRUE(stub.Open_.empty());  // nothing left open

  // With no sysfs, discovery falls back to the device nodes; with neither, it returns null and not
  // an empty manager.
  auto m = TLinuxSgManager::Discover("/nonexistent-sys", dev, stub);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Nodes().size(), 1u);
  EXPECT_EQ(TLinuxSgManager::Discover("/nonexistent-sys", "/nonexistent-dev", stub), nullptr);
}

TEST(AspiLinux, RequestHeaderFromBlock) {
  uint8_t data[64], sense[32];
  struct Case {
    uint8_t flags;
    uint32_t len;
    int dir;
  };
  // With no bytes to move the direction is NONE, even though a buffer is set; otherwise the flag
  // decides. SRB_EVENT_NOTIFY is added to each case to show that it does not disturb the choice.
  for (Case c : {Case{0, 2048, SG_DXFER_FROM_DEV}, Case{SRB_DIR_OUT, 16, SG_DXFER_TO_DEV},
                 Case{0, 0, SG_DXFER_NONE}}) {
    TSRBExecSCSICmd srb;
    srb.Flags = uint8_t(c.flags | SRB_EVENT_NOTIFY);
    srb.BufLen = c.len;
    srb.BufPointer = data;
    srb.CDBLen = 12;
    srb.CDBByte[0] = 0xA8;
    sg_io_hdr h;
    BuildSgIoHdr(srb, 240000, sense, sizeof sense, h);
    EXPECT_EQ(h.interface_id, 'S');
    EXPECT_EQ(h.dxfer_direction, c.dir);
    EXPECT_EQ(h.dxfer_len, c.len);
    EXPECT_EQ(h.cmd_len, 12);
    // The header points into the block and holds no copy of the command, so the block must outlive
    // the call.
    EXPECT_EQ(h.cmdp, srb.CDBByte);
    EXPECT_EQ(h.mx_sb_len, 32);
    EXPECT_EQ(h.timeout, 240000u);
  }
  TSRBExecSCSICmd srb;
  sg_io_hdr h;
  BuildSgIoHdr(srb, 0, sense, sizeof sense, h);
  EXPECT_NE(h.timeout, 0u);  // 0 would mean the kernel's own default
}

TEST(AspiLinux, BlockFieldsFromOutcome) {
  // Fixed-format sense data: key 3 in byte 2, codes 0x11 and 0x05 in bytes 12 and 13. The 0xEE
  // bytes lie just past the 14 that are asked for, to catch a copy that runs too far.
  uint8_t sense[32] = {0x70, 0, 0x03, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x11, 0x05, 0xEE, 0xEE};
  struct Case {
    const char* name;
    int rc;
    sg_io_hdr h;
    TAspiExecResult result;
    uint8_t status, targStat;
    uint32_t resid;
    bool senseCopied;
  };
  // A time-out leaves the block at SS_PENDING, not SS_ERR, as the command may still be running. A
  // short transfer counts as completed, with 2048 in Residual for the reader to judge. When the
  // ioctl itself fails, the good status in the header is ignored.
  const Case cases[] = {
      {"good", 0, Hdr(0x00), TAspiExecResult::Completed, SS_COMP, 0, 0, false},
      {"good with a bare sense bit", 0, Hdr(0x00, 0, 0x08), TAspiExecResult::Completed, SS_COMP, 0, 0, false},
      {"short", 0, Hdr(0x00, 0, 0, 2048), TAspiExecResult::Completed, SS_COMP, 0, 2048, false},
      {"check condition", 0, Hdr(0x02, 0, 0x08, 0, 18), TAspiExecResult::Failed, SS_ERR, 2, 0, true},
      {"busy", 0, Hdr(0x08), TAspiExecResult::Failed, SS_ERR, 8, 0, false},
      {"host time-out", 0, Hdr(0x00, 0x03), TAspiExecResult::TimedOut, SS_PENDING, 0, 0, false},
      {"driver time-out", 0, Hdr(0x00, 0, 0x06), TAspiExecResult::TimedOut, SS_PENDING, 0, 0, false},
      {"no connect", 0, Hdr(0x00, 0x01), TAspiExecResult::Failed, SS_ERR, 0, 0, false},
      {"driver error", 0, Hdr(0x00, 0, 0x04), TAspiExecResult::Failed, SS_ERR, 0, 0, false},
      {"ioctl refused", -1, Hdr(0x00), TAspiExecResult::Failed, SS_ERR, 0, 0, false},
  };
  for (const Case& c : cases) {
    TSRBExecSCSICmd srb;
    // The check condition reports 18 bytes of sense and the block has room for 14; the smaller
    // number wins.
    srb.SenseLen = 14;
    EXPECT_EQ(ApplySgIoResult(c.rc, EPERM, c.h, sense, srb), c.result) << c.name;
    EXPECT_EQ(srb.Status, c.status) << c.name;
    EXPECT_EQ(srb.TargStat, c.targStat) << c.name;
    EXPECT_EQ(srb.Residual, c.resid) << c.name;
    // The sense buffer is filled in each case, so byte 12 shows whether it was copied. With
    // sb_len_wr at 0 it must not be.
    EXPECT_EQ(srb.SenseArea[12] == 0x11, c.senseCopied) << c.name;
    if (c.senseCopied) {
      EXPECT_EQ(srb.SenseArea[2], 0x03);
      EXPECT_EQ(srb.SenseArea[13], 0x05);
      EXPECT_EQ(srb.SenseArea[14], 0);  // 14 bytes only
    }
  }
}

TEST(AspiLinux, ExecuteOpensReadOnlyChecksTheDeviceAndCopiesSense) {
  TStubSys stub;
  TSgNode n;
  n.Type = 5;
  n.SgPath = "/d/sg1";
  n.SgDev = makedev(21, 1);
  n.SrPath = "/d/sr0";
  n.SrDev = makedev(11, 0);
  stub.Nodes["/d/sg1"].Rdev = makedev(21, 7);  // renumbered: another device now
  stub.Nodes["/d/sr0"].Rdev = makedev(11, 0);
  stub.Nodes["/d/sr0"].Block = true;
  TCDROM cd(std::make_unique<TLinuxSgManager>(AssignAspiAddresses({n}), stub));
  cd.TimeOut_ExecSCSICommand = 240000;
  std::vector<sg_io_hdr> seen;
  stub.SgIo = [&](sg_io_hdr& h) {
    seen.push_back(h);
    std::memset(h.dxferp, 0xAB, h.dxfer_len);
    return 0;
  };
  std::vector<uint8_t> buf(32768);
  // The buffer is 16 sectors of 2048 bytes, the distance from 32 to 48.
  ASSERT_TRUE(cd.Read12(0, 0, 0, 32, 48, buf));
  // sg1 is tried first but reports 21:7 where 21:1 was recorded, so it is closed unused and sr0
  // takes the command.
  EXPECT_EQ(stub.Opened, (std::vector<std::string>{"/d/sg1", "/d/sr0"}));
  for (int flags : stub.OpenFlags) EXPECT_EQ(flags & (O_ACCMODE | O_NONBLOCK), O_RDONLY | O_NONBLOCK);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].timeout, 240000u);
  EXPECT_EQ(seen[0].dxfer_len, 32768u);
  EXPECT_TRUE(stub.Open_.empty());

  // A medium error: the read fails, with no REQUEST SENSE afterwards.
  seen.clear();
  stub.SgIo = [&](sg_io_hdr& h) {
    seen.push_back(h);
    h.status = 0x02;
    h.driver_status = 0x08;
    uint8_t s[18] = {0x70, 0, 0x03, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x11, 0};
    std::memcpy(h.sbp, s, sizeof s);
    h.sb_len_wr = sizeof s;
    return 0;
  };
  EXPECT_FALSE(cd.Read12(0, 0, 0, 32, 48, buf));
  EXPECT_EQ(seen.size(), 1u);

  // A short transfer is a failed read; a hung command is aborted and fails.
  for (auto outcome : std::vector<std::function<void(sg_io_hdr&)>>{[](sg_io_hdr& h) { h.resid = 2048; },
                                                                   [](sg_io_hdr& h) { h.host_status = 0x03; },
                                                                   [](sg_io_hdr&) { errno = EINTR; }}) {
    // outcome is captured by copy because SgIo outlives this pass of the loop. The interrupted
    // case fails each time it is asked, so endless retrying would hang here.
    stub.SgIo = [&, outcome](sg_io_hdr& h) {
      outcome(h);
      return errno == EINTR ? -1 : 0;
    };
    // The stub reads errno to choose its return value, so a leftover EINTR would turn another
    // outcome into a failed call.
    errno = 0;
    EXPECT_FALSE(cd.Read12(0, 0, 0, 32, 48, buf));
  }
  // Neither node is the recorded device: nothing is sent.
  stub.Nodes["/d/sr0"].Rdev = makedev(11, 5);
  seen.clear();
  // This script would report success, so the failed read can come only from the device check.
  stub.SgIo = [&](sg_io_hdr& h) {
    seen.push_back(h);
    return 0;
  };
  EXPECT_FALSE(cd.Read12(0, 0, 0, 32, 48, buf));
  EXPECT_TRUE(seen.empty());
}
