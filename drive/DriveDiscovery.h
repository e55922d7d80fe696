#pragma once
// The drive scan the main window makes once at start-up, without any window: the drive object it is
// handed, the time-outs it gives that object and the probe of every address it looks at.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drive/CDROM.h"

// One CD/DVD drive found at start-up; the main window's list of them is indexed like its drive list.
struct TCDDrives {
  std::string Name;  // vendor, product and revision at their full widths, joined by blanks
  uint8_t HostAdapter = 0;
  uint8_t Target = 0;
  uint8_t Lun = 0;
  uint8_t Capability = 0;  // 1 when the drive writes CD-R; stored, not read
  uint8_t Reserved = 0;
};

// Makes the program's one drive object. The program runs with the system's; tests hand the window
// one of their own.
using TDriveFactory = std::function<std::unique_ptr<TCDROM>()>;
// The drive object over this machine's SCSI pass-through (none: no drives).
TDriveFactory SystemDriveFactory();

// Error mode off; exec 240000 ms, device type and inquiry 5000, the others 1000.
void SetScanTimeOuts(TWin32ASPI& Drive);
// Adapters, targets and LUNs 0-7 in that nesting order, whatever adapter count was reported;
// every address that answers type 5 gets an entry, also when its INQUIRY fails.
std::vector<TCDDrives> ScanSCSIBus(TCDROM& Drive);
