#pragma once
// The drive scan the main window makes once at start-up, without any window: the time-outs it
// gives the drive object and the probe of every address it looks at.

#include <cstdint>
#include <string>
#include <vector>

#include "drive/CDROM.h"

struct TFoundDrive {
  std::string Name;  // vendor, product and revision at their full widths, joined by blanks
  uint8_t HostAdapter = 0, Target = 0, Lun = 0;
  bool CDRWrite = false;
};

// Error mode off; exec 240000 ms, device type and inquiry 5000, the others 1000.
void SetScanTimeOuts(TWin32ASPI& Drive);
// Adapters, targets and LUNs 0-7 in that nesting order, whatever adapter count was reported;
// every address that answers type 5 gets an entry, also when its INQUIRY fails.
std::vector<TFoundDrive> ScanSCSIBus(TCDROM& Drive);
