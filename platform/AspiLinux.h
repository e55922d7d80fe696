#pragma once
// The pass-through manager over the Linux SCSI generic interface (SG_IO on /dev/sg*, else
// /dev/sr*). Only CD/DVD devices are exposed, renumbered into adapters, targets and LUNs 0-7.

#include <sys/stat.h>
#include <sys/types.h>

#include <scsi/sg.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Aspi.h"

// The system calls the manager makes, so tests can run it against a stub.
class ISgSys {
 public:
  virtual ~ISgSys() = default;
  virtual int Open(const std::string& path, int flags) = 0;
  virtual int Close(int fd) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;  // -1 and errno on failure
  virtual int Fstat(int fd, struct stat* st) = 0;
};
ISgSys& RealSgSys();

// One SCSI device as the kernel numbers it, with the address it is given here.
struct TSgNode {
  int Host = 0, Channel = 0, Target = 0, Lun = 0;
  int Type = -1;
  std::string SgPath, SrPath;
  dev_t SgDev = 0, SrDev = 0;
  std::string ProcName;
  uint8_t HaId = 0, AspiTarget = 0, AspiLun = 0;  // set by AssignAspiAddresses
};

// Devices listed under <sysRoot>/class/scsi_device, with their nodes under devRoot.
std::vector<TSgNode> EnumerateSysfs(const std::string& sysRoot, const std::string& devRoot);
// Without sysfs: the sg and sr nodes under devRoot, asked for their address.
std::vector<TSgNode> EnumerateDevNodes(const std::string& devRoot, ISgSys& sys);
// Keeps the CD/DVD devices (type 5), merges the sg and sr views of one device, sorts them by
// kernel address and numbers them so every one lies within adapters, targets and LUNs 0-7.
std::vector<TSgNode> AssignAspiAddresses(std::vector<TSgNode> nodes);

// The pure halves of one command: the request header for a block, and the block fields from the
// outcome of the ioctl.
void BuildSgIoHdr(TSRBExecSCSICmd& srb, uint32_t timeoutMs, uint8_t* senseBuf, uint8_t senseLen,
                  sg_io_hdr& hdr);
TAspiExecResult ApplySgIoResult(int rc, int err, const sg_io_hdr& hdr, const uint8_t* senseBuf,
                                TSRBExecSCSICmd& srb);

class TLinuxSgManager : public IAspiManager {
 public:
  TLinuxSgManager(std::vector<TSgNode> nodes, ISgSys& sys) : FNodes(std::move(nodes)), FSys(sys) {}
  // nullptr when the machine has no SCSI subsystem at all.
  static std::unique_ptr<TLinuxSgManager> Discover(const std::string& sysRoot = "/sys",
                                                   const std::string& devRoot = "/dev",
                                                   ISgSys& sys = RealSgSys());

  const std::vector<TSgNode>& Nodes() const { return FNodes; }

  std::optional<uint8_t> AdapterCount() override;
  uint8_t AdapterInquiry(uint8_t ha, uint8_t* block) override;
  uint8_t DeviceType(uint8_t ha, uint8_t target, uint8_t lun, uint8_t& type) override;
  TAspiExecResult Execute(TSRBExecSCSICmd& srb, uint32_t timeoutMs) override;
  uint8_t Abort(const void* srb) override;

 private:
  const TSgNode* Find(uint8_t ha, uint8_t target, uint8_t lun) const;
  int OpenChecked(const TSgNode& n);
  std::vector<TSgNode> FNodes;
  ISgSys& FSys;
};
