/*
 * Passes requests to an IAspiManager and reduces its status bytes to simple results. Construction
 * binds the manager and fills HAInfo for the reported adapters; without a manager the methods
 * return their failure values. A request still pending after its time-out is handed to
 * ServiceAbort. The finish events fire on success and failure alike, but not when ErrorEnable
 * turns a failure into an exception first.
 */
#include "drive/Win32ASPI.h"

#include <cstring>

#include "platform/ByteOrder.h"

TWin32ASPI::TWin32ASPI() : TWin32ASPI(CreateSystemAspiManager()) {}

TWin32ASPI::TWin32ASPI(std::unique_ptr<IAspiManager> manager) : FManager(std::move(manager)) {
  Bind();
}

TWin32ASPI::~TWin32ASPI() = default;

void TWin32ASPI::Bind() {
  ASPIAvailable = FManager != nullptr;
  HostAdapterCount = 0;
  for (THAInfo& info : HAInfo) info = THAInfo();
  if (!ASPIAvailable) return;
  int n = GetHostAdapterCount();
  if (n > 0) {
    HostAdapterCount = uint8_t(n);
    // During construction ErrorEnable is still false and no handler is set, so a failing adapter
    // just keeps its cleared entry and the loop goes on.
    for (int ha = 0; ha < n; ++ha) GetHostAdapterInquiry(uint8_t(ha));
  }
}

int TWin32ASPI::GetHostAdapterCount() {
  if (!ASPIAvailable) return -1;
  std::optional<uint8_t> n = FManager->AdapterCount();
  return n ? int(*n) : -1;
}

void TWin32ASPI::ClearBuffer(void* Buffer, size_t Count) {
  if (Buffer && Count > 0) std::memset(Buffer, 0, Count);
}

bool TWin32ASPI::GetHostAdapterInquiry(uint8_t HA) {
  uint8_t block[HA_INQUIRY_BLOCK_SIZE];
  ClearBuffer(block, sizeof block);
  block[0] = SC_HA_INQUIRY;
  block[2] = HA;
  bool result = false;
  if (ASPIAvailable) {
    block[1] = FManager->AdapterInquiry(HA, block);
    if (block[1] == SS_PENDING) {
      ServiceAbort(HA, block);  // never completed within the time-out
    } else if (block[1] == SS_COMP) {
      THAInfo& info = HAInfo[HA];
      info.SCSIId = block[9];
      // The explicit length keeps embedded NULs and stops the copy at 16 bytes, as the field has
      // no terminator to rely on.
      info.ManagerId.assign(reinterpret_cast<const char*>(block + 10), 16);
      info.Identifier.assign(reinterpret_cast<const char*>(block + 26), 16);
      info.BufferAlignment = LoadLE16(block + 42);
      info.ResidualSupported = (block[44] & 0x02) != 0;
      // An adapter that leaves this byte zero is taken to have 8 targets.
      info.MaxTargets = block[45] ? block[45] : 8;
      info.MaxTransferLength = LoadLE32(block + 46);
      result = true;
    }
  }
  if (!result && ErrorEnable)
    throw EAspiError("Se ha producido un error al intentar acceder a la informacion del adaptador.", 0x10001);
  Fire(OnGetHostAdapterInquiryFinish);
  return result;
}

uint8_t TWin32ASPI::GetDeviceType(uint8_t HA, uint8_t Target, uint8_t LUN) {
  // Stays 10 without a manager, after a time-out and on an error status, so callers cannot tell
  // these apart.
  uint8_t result = 10;
  if (ASPIAvailable) {
    uint8_t block[12] = {SC_GET_DEV_TYPE, 0, HA, 0, 0, 0, 0, 0, Target, LUN, 0, 0};
    block[1] = FManager->DeviceType(HA, Target, LUN, block[10]);
    if (block[1] == SS_PENDING)
      ServiceAbort(HA, block);
    else if (block[1] == SS_COMP)
      result = block[10];
  }
  Fire(OnGetDeviceTypeFinish);
  return result;
}

bool TWin32ASPI::ExecSCSICommand(TSRBExecSCSICmd& Srb) {
  bool result = false;
  // A negative time-out is refused: nothing is sent.
  if (ASPIAvailable && TimeOut_ExecSCSICommand >= 0) {
    Srb.Cmd = SC_EXEC_SCSI_CMD;
    Srb.Flags |= SRB_EVENT_NOTIFY;
    Srb.SenseLen = 14;
    TAspiExecResult r = TAspiExecResult::Failed;
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Reset for each attempt; otherwise sense data from the first could be mistaken for the
      // second's.
      Srb.Status = SS_PENDING;
      Srb.HaStat = 0;
      Srb.TargStat = 0;
      Srb.Residual = 0;
      ClearBuffer(Srb.SenseArea, sizeof Srb.SenseArea);
      r = FManager->Execute(Srb, uint32_t(TimeOut_ExecSCSICommand));
      // A freshly inserted disc answers the first command with UNIT ATTENTION; the second
      // attempt sees the medium.
      bool unitAttention = r == TAspiExecResult::Failed && Srb.TargStat == TARGET_STATUS_CHECK_CONDITION &&
                           (Srb.SenseArea[2] & 0x0F) == 0x06;
      // Only sense key 6 earns the retry. A second UNIT ATTENTION in a row ends the loop and is
      // returned as a failure.
      if (!unitAttention) break;
    }
    if (r == TAspiExecResult::TimedOut)
      ServiceAbort(Srb.HaId, &Srb);
    else
      result = r == TAspiExecResult::Completed && Srb.Status == SS_COMP;
  }
  Fire(OnExecSCSICommandFinish);
  return result;
}

bool TWin32ASPI::ServiceAbort(uint8_t HA, const void* Srb) {
  // Without a manager the test stops before FManager is used, and the abort counts as failed.
  bool result = ASPIAvailable && FManager->Abort(Srb) == SS_COMP;
  if (!result && ErrorEnable) throw EAspiError("Error al ejecutar el comando \"ServiceAbort\"", 0x10004);
  Fire(OnServiceAbortFinish);
  return result;
}
