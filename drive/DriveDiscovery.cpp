/*
 * Finds the CD/DVD drives by asking each address for its device type and then querying the
 * matching ones for name and CD-R ability. The scan does not set its own limits, so
 * SetScanTimeOuts has to be applied to the drive object beforehand.
 */
#include "drive/DriveDiscovery.h"

TDriveFactory SystemDriveFactory() {
  return [] { return std::make_unique<TCDROM>(CreateSystemAspiManager()); };
}

void SetScanTimeOuts(TWin32ASPI& Drive) {
  Drive.ErrorEnable = false;
  Drive.TimeOut_ExecSCSICommand = 240000;
  Drive.TimeOut_GetDeviceType = 5000;
  Drive.TimeOut_GetHostAdapterInquiry = 5000;
  Drive.TimeOut_ServiceAbort = 1000;
  Drive.TimeOut_ResetDevice = 1000;
  Drive.TimeOut_GetDiskInfo = 1000;
  Drive.TimeOut_RescanBus = 1000;
}

std::vector<TCDDrives> ScanSCSIBus(TCDROM& Drive) {
  std::vector<TCDDrives> found;
  for (uint8_t ha = 0; ha < 8; ++ha)
    for (uint8_t t = 0; t < 8; ++t)
      for (uint8_t l = 0; l < 8; ++l) {
        // 5 is the SCSI type of CD/DVD drives. Silent addresses give 10, so most of the 512 probes
        // usually end here.
        if (Drive.GetDeviceType(ha, t, l) != 5) continue;
        TDeviceInfo info;
        Drive.Inquiry(ha, t, l, info);
        TCDCapabilities caps;
        Drive.ModeSense(ha, t, l, caps);
        // Built byte by byte, so blanks and NULs of the fields stay as the drive sent them.
        found.push_back({info.Vendor + " " + info.Product + " " + info.Revision, ha, t, l,
                         static_cast<uint8_t>(caps.CDRWrite ? 1 : 0), 0});
      }
  return found;
}
