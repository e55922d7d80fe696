#pragma once
// The SCSI pass-through manager the drive layer talks to. On the original platform this was a
// library loaded at run time; here each TWin32ASPI owns one of these (or none: the unbound state).

#include <cstdint>
#include <memory>
#include <optional>

// Request codes and completion statuses as the manager reports them.
constexpr uint8_t SC_HA_INQUIRY = 0x00;
constexpr uint8_t SC_GET_DEV_TYPE = 0x01;
constexpr uint8_t SC_EXEC_SCSI_CMD = 0x02;
constexpr uint8_t SC_ABORT_SRB = 0x03;

constexpr uint8_t SS_PENDING = 0x00;
constexpr uint8_t SS_COMP = 0x01;
constexpr uint8_t SS_ABORTED = 0x02;
constexpr uint8_t SS_ERR = 0x04;
constexpr uint8_t SS_INVALID_HA = 0x81;
constexpr uint8_t SS_NO_DEVICE = 0x82;

constexpr uint8_t SRB_DIR_OUT = 0x10;
constexpr uint8_t SRB_EVENT_NOTIFY = 0x40;

constexpr uint8_t TARGET_STATUS_GOOD = 0x00;
constexpr uint8_t TARGET_STATUS_CHECK_CONDITION = 0x02;

constexpr int HA_INQUIRY_BLOCK_SIZE = 60;

// The execute block with the logical fields of the 80-byte wire block; the data pointer is a real
// pointer here, and Residual (bytes not transferred) is what the kernel reports.
struct TSRBExecSCSICmd {
  uint8_t Cmd = 0;
  uint8_t Status = 0;
  uint8_t HaId = 0;
  uint8_t Flags = 0;
  uint8_t Target = 0;
  uint8_t Lun = 0;
  uint32_t BufLen = 0;
  uint8_t* BufPointer = nullptr;
  uint8_t SenseLen = 0;
  uint8_t CDBLen = 0;
  uint8_t HaStat = 0;
  uint8_t TargStat = 0;
  uint8_t CDBByte[16] = {};
  uint8_t SenseArea[16] = {};
  uint32_t Residual = 0;
};

enum class TAspiExecResult { Completed, TimedOut, Failed };

class IAspiManager {
 public:
  virtual ~IAspiManager() = default;
  // Adapter count; nullopt when the manager's status is not "complete".
  virtual std::optional<uint8_t> AdapterCount() = 0;
  // Fills the 60-byte inquiry block for adapter ha; returns the block status (SS_PENDING = never
  // completes, which the caller treats as a time-out).
  virtual uint8_t AdapterInquiry(uint8_t ha, uint8_t* block) = 0;
  // Peripheral type at an address; returns the status, sets type only on SS_COMP.
  virtual uint8_t DeviceType(uint8_t ha, uint8_t target, uint8_t lun, uint8_t& type) = 0;
  // Runs one prepared block to its end or its time-out; fills Status, HaStat, TargStat,
  // SenseArea and Residual.
  virtual TAspiExecResult Execute(TSRBExecSCSICmd& srb, uint32_t timeoutMs) = 0;
  // Aborts an outstanding request (an execute or inquiry block); returns the abort's status.
  virtual uint8_t Abort(const void* srb) = 0;
};

// The manager for this machine: the Linux SCSI pass-through when the kernel has a SCSI subsystem,
// else nullptr (no drives).
std::unique_ptr<IAspiManager> CreateSystemAspiManager();
