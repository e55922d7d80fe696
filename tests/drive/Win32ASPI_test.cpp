/*
 * Drives TWin32ASPI against a virtual SCSI manager and checks results, status fields, recorded
 * requests and finish events. A test sets up its TVirtualDrive first and then moves it into the
 * TWin32ASPI, because the constructor already counts and inquires the adapters. The raw pointer
 * taken before the move lets the test script faults and read back what reached the manager. With a
 * null manager the same calls fail without any drive.
 */
#include "drive/Win32ASPI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DriveFixture.h"
#include "support/AspiVirtual.h"

namespace {

// Counts finish events through lambdas that hold this object's address, so it must stay in place
// while the manager can still fire. Attached after construction, it does not count the
// constructor's own inquiries.
struct TEvents {
  int inquiry = 0, deviceType = 0, exec = 0, abort = 0;
  void Attach(TWin32ASPI& a) {
    a.OnGetHostAdapterInquiryFinish = [this](TWin32ASPI*) { ++inquiry; };
    a.OnGetDeviceTypeFinish = [this](TWin32ASPI*) { ++deviceType; };
    a.OnExecSCSICommandFinish = [this](TWin32ASPI*) { ++exec; };
    a.OnServiceAbortFinish = [this](TWin32ASPI*) { ++abort; };
  }
};

// TEST UNIT READY is operation code 00h in a 6-byte CDB, so only the adapter and the CDB length
// are set here and the rest stays at the block's defaults.
TSRBExecSCSICmd TestUnitReadyBlock(uint8_t ha = 0) {
  TSRBExecSCSICmd srb;
  srb.HaId = ha;
  srb.CDBLen = 6;
  return srb;
}

// A manager whose adapter inquiry answers a fixed block, to see every byte decoded.
class TFixedInquiry : public TVirtualDrive {
 public:
  // Has to be filled before the object goes to TWin32ASPI, whose constructor makes the inquiry
  // that reads it.
  uint8_t Block[60] = {};
  // The adapter number is ignored, and the caller's buffer must have room for 60 bytes.
  uint8_t AdapterInquiry(uint8_t ha, uint8_t* block) override {
    std::memcpy(block, Block, 60);
    return SS_COMP;
  }
};

}  // namespace

TEST(Win32ASPI, UnboundLayerFailsEverythingAndStillFiresEvents) {
  TWin32ASPI aspi(nullptr);
  TEvents ev;
  ev.Attach(aspi);
  EXPECT_FALSE(aspi.ASPIAvailable);
  EXPECT_EQ(aspi.HostAdapterCount, 0);
  // The failed count is returned as -1, while the HostAdapterCount field stays at 0, so a loop
  // over the adapters simply does nothing.
  EXPECT_EQ(aspi.GetHostAdapterCount(), -1);
  // 8 adapters times 8 targets make the 64 device type events expected below: a failed query still
  // fires its event. 10 is the answer for a query that finds nothing.
  for (int ha = 0; ha < 8; ++ha)
    for (int t = 0; t < 8; ++t) EXPECT_EQ(aspi.GetDeviceType(ha, t, 0), 10);
  TSRBExecSCSICmd srb = TestUnitReadyBlock();
  EXPECT_FALSE(aspi.ExecSCSICommand(srb));
  EXPECT_FALSE(aspi.GetHostAdapterInquiry(0));
  EXPECT_FALSE(aspi.ServiceAbort(0, &srb));
  EXPECT_EQ(ev.deviceType, 64);
  EXPECT_EQ(ev.exec, 1);
  EXPECT_EQ(ev.inquiry, 1);
  EXPECT_EQ(ev.abort, 1);
}

TEST(Win32ASPI, DefaultsAndConstructorInquiries) {
  auto drive = std::make_unique<TVirtualDrive>();
  drive->AddUnit(0, 0, 0, "", TVirtualLayout::Burned);
  // A unit on adapter 1 makes the manager report two adapters, so the constructor inquires 0 and
  // then 1.
  drive->AddUnit(1, 3, 0, "", TVirtualLayout::Burned);
  drive->ReportedMaxTargets = 0;
  TVirtualDrive* d = drive.get();
  TWin32ASPI aspi(std::move(drive));
  EXPECT_TRUE(aspi.ASPIAvailable);
  EXPECT_FALSE(aspi.ErrorEnable);
  EXPECT_EQ(aspi.TimeOut_GetHostAdapterInquiry, 1000);
  EXPECT_EQ(aspi.TimeOut_GetDeviceType, 1000);
  EXPECT_EQ(aspi.TimeOut_ExecSCSICommand, 10000);
  EXPECT_EQ(aspi.TimeOut_ServiceAbort, 1000);
  EXPECT_EQ(aspi.TimeOut_RescanBus, 1000);
  EXPECT_EQ(aspi.HostAdapterCount, 2);
  EXPECT_EQ(d->InquiredAdapters, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(aspi.HAInfo[1].MaxTargets, 8);  // a reported 0 is stored as 8
  EXPECT_EQ(aspi.HAInfo[1].ManagerId.size(), 16u);
  // 5 is the SCSI device type of CD and DVD drives; target 2 of the same adapter holds no unit and
  // gives 10.
  EXPECT_EQ(aspi.GetDeviceType(1, 3, 0), 5);
  EXPECT_EQ(aspi.GetDeviceType(1, 2, 0), 10);
}

TEST(Win32ASPI, AdapterInquiryDecodesEveryField) {
  auto drive = std::make_unique<TFixedInquiry>();
  drive->AddUnit(0, 0, 0, "", TVirtualLayout::Burned);
  uint8_t* b = drive->Block;
  b[9] = 7;
  // The Z behind the NULs shows that all 16 bytes are kept: a copy that stopped at the first NUL
  // would give only "MGR".
  std::memcpy(b + 10, "MGR\0\0\0\0\0\0\0\0\0\0\0\0Z", 16);
  std::memcpy(b + 26, "adapter one     ", 16);
  // Words are stored low byte first: 03h + 01h * 256 = 0103h.
  b[42] = 0x03, b[43] = 0x01;  // 0103h
  b[44] = 0x02;
  b[45] = 16;
  // Bit 1 of this byte is what ResidualSupported is read from.
  b[46] = 0x00, b[47] = 0x00, b[48] = 0x02, b[49] = 0x01;  // 01020000h
  TWin32ASPI aspi(std::move(drive));
  const THAInfo& h = aspi.HAInfo[0];
  EXPECT_EQ(h.SCSIId, 7);
  EXPECT_EQ(h.ManagerId, std::string("MGR\0\0\0\0\0\0\0\0\0\0\0\0Z", 16));
  EXPECT_EQ(h.Identifier, "adapter one     ");
  EXPECT_EQ(h.BufferAlignment, 0x0103);
  EXPECT_TRUE(h.ResidualSupported);
  EXPECT_EQ(h.MaxTargets, 16);
  EXPECT_EQ(h.MaxTransferLength, 0x01020000u);
}

TEST(Win32ASPI, CountStatusOtherThanCompleteMeansNoInquiry) {
  auto drive = std::make_unique<TVirtualDrive>("", TVirtualLayout::Burned);
  drive->CountStatusBad = true;
  TVirtualDrive* d = drive.get();
  TWin32ASPI aspi(std::move(drive));
  // The manager is bound, so it counts as available even though its count fails; with no valid
  // count the constructor inquires no adapter.
  EXPECT_TRUE(aspi.ASPIAvailable);
  EXPECT_EQ(aspi.GetHostAdapterCount(), -1);
  EXPECT_EQ(aspi.HostAdapterCount, 0);
  EXPECT_TRUE(d->InquiredAdapters.empty());
}

TEST(Win32ASPI, InquiryThatNeverCompletesIsAbortedAndRaisesOnlyInErrorMode) {
  auto drive = std::make_unique<TVirtualDrive>("", TVirtualLayout::Burned);
  drive->InquiryNeverCompletes = true;
  TVirtualDrive* d = drive.get();
  TWin32ASPI aspi(std::move(drive));
  EXPECT_EQ(d->Aborts.size(), 1u);  // the constructor's inquiry of adapter 0
  TEvents ev;
  ev.Attach(aspi);
  // ErrorEnable is still off, so the timeout gives false, one more abort and one event. The
  // constructor's inquiry failed in the same quiet way.
  EXPECT_FALSE(aspi.GetHostAdapterInquiry(0));
  EXPECT_EQ(d->Aborts.size(), 2u);
  EXPECT_EQ(ev.inquiry, 1);
  // From here the same timeout raises EAspiError instead of returning false.
  aspi.ErrorEnable = true;
  try {
    aspi.GetHostAdapterInquiry(0);
    FAIL() << "no error raised";
  } catch (const EAspiError& e) {
    EXPECT_EQ(e.ErrorCode, 0x10001);
  }
  EXPECT_EQ(ev.inquiry, 1);  // not fired when raised
}

TEST(Win32ASPI, ExecTimeOutAbortsAndFails) {
  std::string img = WritePatternImage("exec.iso", 4);
  auto drive = std::make_unique<TVirtualDrive>(img, TVirtualLayout::Burned);
  TVirtualDrive* d = drive.get();
  TWin32ASPI aspi(std::move(drive));
  TEvents ev;
  ev.Attach(aspi);
  aspi.TimeOut_ExecSCSICommand = 240000;
  // Only the next command times out, so the second one further down goes through.
  d->Unit().TimeOuts = 1;
  TSRBExecSCSICmd srb = TestUnitReadyBlock();
  EXPECT_FALSE(aspi.ExecSCSICommand(srb));
  ASSERT_EQ(d->Aborts.size(), 1u);
  // The abort names the command by the address of the caller's own block, so that block must live
  // until ExecSCSICommand returns.
  EXPECT_EQ(d->Aborts[0], &srb);
  // The limit set on the object reaches the manager unchanged, in milliseconds.
  EXPECT_EQ(d->Requests.back().TimeOut, 240000u);
  // TestUnitReadyBlock sets neither the flag nor the sense length nor the command code, yet they
  // must be in the block when the call ends.
  EXPECT_EQ(srb.Flags & SRB_EVENT_NOTIFY, SRB_EVENT_NOTIFY);
  EXPECT_EQ(srb.SenseLen, 14);
  EXPECT_EQ(srb.Cmd, SC_EXEC_SCSI_CMD);
  EXPECT_EQ(ev.exec, 1);
  // The abort after a timeout goes through the same event as a direct ServiceAbort call.
  EXPECT_EQ(ev.abort, 1);
  // The first block carries the state of the timed out command, so the second try starts from a
  // fresh one.
  srb = TestUnitReadyBlock();
  EXPECT_TRUE(aspi.ExecSCSICommand(srb));
  EXPECT_EQ(srb.Status, SS_COMP);
}

TEST(Win32ASPI, NegativeTimeOutSendsNothing) {
  auto drive = std::make_unique<TVirtualDrive>(WritePatternImage("neg.iso", 1), TVirtualLayout::Burned);
  TVirtualDrive* d = drive.get();
  TWin32ASPI aspi(std::move(drive));
  aspi.TimeOut_ExecSCSICommand = -1;
  TSRBExecSCSICmd srb = TestUnitReadyBlock();
  EXPECT_FALSE(aspi.ExecSCSICommand(srb));
  // The refusal comes before the manager is called. The constructor's adapter inquiries are not
  // recorded in Requests, so the list is empty.
  EXPECT_TRUE(d->Requests.empty());
}

TEST(Win32ASPI, UnitAttentionIsRetriedOnce) {
  auto drive = std::make_unique<TVirtualDrive>(WritePatternImage("ua.iso", 1), TVirtualLayout::Burned);
  TVirtualDrive* d = drive.get();
  TWin32ASPI aspi(std::move(drive));
  struct Case {
    int attentions;
    bool ok;
    size_t requests;
  };
  // One attention: the first try fails, the retry succeeds, 2 requests. Two attentions: the retry
  // meets the second one and there is no third try, so the call fails after 2. None: a single
  // request.
  for (Case c : {Case{1, true, 2}, Case{2, false, 2}, Case{0, true, 1}}) {
    d->Requests.clear();
    d->Unit().UnitAttentions = c.attentions;
    TSRBExecSCSICmd srb = TestUnitReadyBlock();
    EXPECT_EQ(aspi.ExecSCSICommand(srb), c.ok) << c.attentions;
    EXPECT_EQ(d->Requests.size(), c.requests) << c.attentions;
    d->Unit().UnitAttentions = 0;
  }
}

TEST(Win32ASPI, CheckConditionCarriesTheSense) {
  auto drive = std::make_unique<TVirtualDrive>("", TVirtualLayout::Burned);  // no medium
  TWin32ASPI aspi(std::move(drive));
  TSRBExecSCSICmd srb = TestUnitReadyBlock();
  EXPECT_FALSE(aspi.ExecSCSICommand(srb));
  EXPECT_EQ(srb.TargStat, TARGET_STATUS_CHECK_CONDITION);
  // In fixed format sense data the low four bits of byte 2 are the sense key, 2 being NOT READY,
  // and byte 12 is the additional code, 3Ah being medium not present.
  EXPECT_EQ(srb.SenseArea[2] & 0x0F, 0x02);
  EXPECT_EQ(srb.SenseArea[12], 0x3A);
}

// In the error mode the unbound layer raises from the inquiry and the abort, each with its own
// code and text and without its finish event; device type and execution still only fail.
TEST(Win32ASPI, ErrorModeOfTheUnboundLayer) {
  TWin32ASPI aspi(nullptr);
  aspi.ErrorEnable = true;
  TEvents ev;
  ev.Attach(aspi);
  TSRBExecSCSICmd srb = TestUnitReadyBlock();
  struct Case {
    std::function<void()> call;
    int32_t code;
    std::string text;
  };
  const Case cases[] = {
      {[&] { aspi.GetHostAdapterInquiry(0); }, 0x10001,
       "Se ha producido un error al intentar acceder a la informacion del adaptador."},
      {[&] { aspi.ServiceAbort(0, &srb); }, 0x10004, "Error al ejecutar el comando \"ServiceAbort\""},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test.
      ADD_FAILURE() << "no error raised for " << c.text;
    } catch (const EAspiError& e) {
      EXPECT_EQ(e.ErrorCode, c.code);
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
  // The counters only go up, so a sum of 0 proves that neither event fired.
  EXPECT_EQ(ev.inquiry + ev.abort, 0);
  EXPECT_EQ(aspi.GetDeviceType(0, 0, 0), 10);
  EXPECT_FALSE(aspi.ExecSCSICommand(srb));
  EXPECT_EQ(ev.deviceType, 1);
  EXPECT_EQ(ev.exec, 1);
}
