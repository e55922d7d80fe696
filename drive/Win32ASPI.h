#pragma once
// The lowest layer of optical-drive access: adapter count and inquiry, device type per address,
// execution of one command block with a time-out, and abort. It knows nothing of the commands.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Aspi.h"
#include "platform/Errors.h"

class EWin32ASPIError : public EZevroError {
 public:
  EWin32ASPIError(const std::string& msg, int32_t code) : EZevroError(msg), ErrorCode(code) {}
  int32_t ErrorCode;
};
class ESystemError : public EWin32ASPIError {
  using EWin32ASPIError::EWin32ASPIError;
};
class EAspiError : public EWin32ASPIError {
  using EWin32ASPIError::EWin32ASPIError;
};

struct THAInfo {
  uint8_t SCSIId = 0;
  std::string ManagerId;   // exactly 16 characters once inquired, NULs kept
  std::string Identifier;  // likewise
  uint16_t BufferAlignment = 0;
  bool ResidualSupported = false;
  uint8_t MaxTargets = 0;
  uint32_t MaxTransferLength = 0;
};
using THAInfoList = THAInfo[256];

class TWin32ASPI;
using TNotifyEvent = std::function<void(TWin32ASPI* Sender)>;

class TWin32ASPI {
 public:
  // Binds this machine's manager (none when there is no SCSI subsystem).
  TWin32ASPI();
  // Binds the given manager; nullptr is the unbound state.
  explicit TWin32ASPI(std::unique_ptr<IAspiManager> manager);
  TWin32ASPI(const TWin32ASPI&) = delete;
  TWin32ASPI& operator=(const TWin32ASPI&) = delete;
  ~TWin32ASPI();

  bool ErrorEnable = false;
  int32_t TimeOut_GetHostAdapterInquiry = 1000;
  int32_t TimeOut_GetDeviceType = 1000;
  int32_t TimeOut_ExecSCSICommand = 10000;
  int32_t TimeOut_ServiceAbort = 1000;
  int32_t TimeOut_ResetDevice = 1000;
  int32_t TimeOut_GetDiskInfo = 1000;
  int32_t TimeOut_RescanBus = 1000;

  bool ASPIAvailable = false;
  uint8_t HostAdapterCount = 0;
  THAInfoList HAInfo;

  TNotifyEvent OnGetHostAdapterInquiryFinish;
  TNotifyEvent OnGetDeviceTypeFinish;
  TNotifyEvent OnExecSCSICommandFinish;
  TNotifyEvent OnServiceAbortFinish;
  TNotifyEvent OnResetDeviceFinish;
  TNotifyEvent OnGetDiskInfoFinish;
  TNotifyEvent OnRescanBusFinish;

  int GetHostAdapterCount();
  static void ClearBuffer(void* Buffer, size_t Count);
  bool GetHostAdapterInquiry(uint8_t HA);
  uint8_t GetDeviceType(uint8_t HA, uint8_t Target, uint8_t LUN);
  bool ExecSCSICommand(TSRBExecSCSICmd& Srb);
  bool ServiceAbort(uint8_t HA, const void* Srb);

  IAspiManager* Manager() const { return FManager.get(); }

 private:
  void Bind();
  void Fire(const TNotifyEvent& e) {
    if (e) e(this);
  }
  std::unique_ptr<IAspiManager> FManager;
};
