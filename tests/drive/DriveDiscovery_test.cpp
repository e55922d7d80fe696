/*
 * Scans a virtual SCSI bus and checks which units are listed, in what order and under what name.
 * SetScanTimeOuts runs before the scan, because every recorded request must carry its 240000
 * limit.
 */
#include "drive/DriveDiscovery.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/AspiVirtual.h"

TEST(DriveDiscovery, NoManagerFindsNothing) {
  TCDROM cd(nullptr);
  SetScanTimeOuts(cd);
  EXPECT_EQ(cd.TimeOut_ExecSCSICommand, 240000);
  EXPECT_EQ(cd.TimeOut_GetDeviceType, 5000);
  EXPECT_EQ(cd.TimeOut_GetHostAdapterInquiry, 5000);
  EXPECT_EQ(cd.TimeOut_ServiceAbort, 1000);
  EXPECT_TRUE(ScanSCSIBus(cd).empty());
}

TEST(DriveDiscovery, ScanOrderNamesAndFailedInquiry) {
  auto v = std::make_unique<TVirtualDrive>();
  v->AddUnit(1, 4, 0, "", TVirtualLayout::Burned);
  v->AddUnit(1, 2, 0, "", TVirtualLayout::Burned).ModePage[3] = 0x01;  // writes CD-R
  TVirtualUnit& broken = v->AddUnit(0, 7, 3, "", TVirtualLayout::Burned);
  broken.TimeOuts = 2;       // INQUIRY and MODE SENSE never complete
  v->CountStatusBad = true;  // the scan does not depend on the reported count
  // Unit 0 is the first one added, at adapter 1, target 4. It is found last, since results follow
  // the address and not the order of adding.
  TVirtualUnit& abc = v->Unit(0);
  std::memcpy(&abc.InquiryData[8], "ABC     ", 8);
  std::memcpy(&abc.InquiryData[16], "DVD\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
  TVirtualDrive* raw = v.get();
  TCDROM cd(std::move(v));
  SetScanTimeOuts(cd);
  std::vector<TCDDrives> found = ScanSCSIBus(cd);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].Name, "  ");  // its INQUIRY failed
  EXPECT_EQ(found[0].HostAdapter, 0);
  EXPECT_EQ(found[0].Target, 7);
  EXPECT_EQ(found[0].Lun, 3);
  EXPECT_EQ(found[1].Target, 2);
  EXPECT_EQ(found[1].Capability, 1);
  EXPECT_EQ(found[1].Name, "ZEVRO    VIRTUAL DVD-ROM  1.00");
  EXPECT_EQ(found[2].Target, 4);
  // A name is vendor, product and revision joined by spaces: 8 + 1 + 16 + 1 + 4 = 30 characters,
  // zero bytes included. With all three empty, just two spaces remain.
  EXPECT_EQ(found[2].Name, std::string("ABC      DVD\0\0\0\0\0\0\0\0\0\0\0\0\0 1.00", 30));
  EXPECT_EQ(found[2].Capability, 0);
  EXPECT_EQ(found[2].Reserved, 0);
  for (const TVirtualRequest& r : raw->Requests) EXPECT_EQ(r.TimeOut, 240000u);
}
