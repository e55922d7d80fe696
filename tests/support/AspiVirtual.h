#pragma once
// A CD/DVD drive backed by a disc-image file, for the tests of the disc paths. It answers the
// commands the program sends, records every request and can be told to fail.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "drive/DriveDiscovery.h"
#include "platform/Aspi.h"

class TFileStream;

// Burned: image sector s is block s. Pressed: the game area starts at block 198144, so image
// sector s is block s + 198144 and the blocks before it read as zeros.
enum class TVirtualLayout { Burned, Pressed };

constexpr uint32_t PRESSED_GAME_AREA_BLOCK = 198144;

struct TVirtualRequest {
  uint8_t HaId = 0, Target = 0, Lun = 0;
  std::vector<uint8_t> CDB;  // CDBLen bytes
  uint8_t Flags = 0;
  uint32_t DataLength = 0;
  uint32_t TimeOut = 0;
};

struct TVirtualUnit {
  uint8_t HaId = 0, Target = 0, Lun = 0;
  std::string ImagePath;  // empty: no medium
  TVirtualLayout Layout = TVirtualLayout::Burned;
  std::vector<uint8_t> InquiryData;  // 36 bytes; a CD/DVD drive by default
  std::vector<uint8_t> ModePage;     // page 2Ah as returned after the header
  uint8_t BlockDescriptorLength = 0;

  // Faults.
  std::set<uint64_t> MediumErrorBlocks;  // 03/11/00 on any read touching one
  bool NoMedium = false;                 // 02/3A/00
  int UnitAttentions = 0;                // the next n commands end with 06/28/00
  int TimeOuts = 0;                      // the next n commands never complete
  int ShortTransfers = 0;                // the next n reads leave their last block untransferred
  int CompleteWithCheck = 0;             // the next n reads complete (status 1) but with target status 2
  uint8_t CompleteWithCheckKey = 0;      // the sense key REQUEST SENSE then answers

  // State kept by the drive.
  uint8_t StoredSense[18] = {};
};

class TVirtualDrive : public IAspiManager {
 public:
  TVirtualDrive() = default;
  // One drive at 0/0/0 with the given image.
  TVirtualDrive(const std::string& imagePath, TVirtualLayout layout);

  TVirtualUnit& AddUnit(uint8_t ha, uint8_t target, uint8_t lun, const std::string& imagePath,
                        TVirtualLayout layout);
  TVirtualUnit& Unit(size_t i = 0) { return FUnits.at(i); }

  // Adapter-level faults.
  bool CountStatusBad = false;  // adapter count answers a status other than 1
  bool InquiryNeverCompletes = false;
  uint8_t ReportedMaxTargets = 8;

  std::vector<TVirtualRequest> Requests;  // every execute request, in order
  std::vector<const void*> Aborts;        // every abort request
  std::vector<uint8_t> InquiredAdapters;

  std::optional<uint8_t> AdapterCount() override;
  uint8_t AdapterInquiry(uint8_t ha, uint8_t* block) override;
  uint8_t DeviceType(uint8_t ha, uint8_t target, uint8_t lun, uint8_t& type) override;
  TAspiExecResult Execute(TSRBExecSCSICmd& srb, uint32_t timeoutMs) override;
  uint8_t Abort(const void* srb) override;

  // Disc capacity in blocks for a unit (0 without medium).
  uint64_t Capacity(const TVirtualUnit& u);

 private:
  TVirtualUnit* Find(uint8_t ha, uint8_t target, uint8_t lun);
  TAspiExecResult Answer(TSRBExecSCSICmd& srb, uint32_t timeoutMs);
  TAspiExecResult Check(TVirtualUnit& u, TSRBExecSCSICmd& srb, uint8_t sk, uint8_t asc, uint8_t ascq);
  static uint64_t BlocksOf(const TVirtualUnit& u, uint64_t imageSize);
  bool ReadBlocks(TVirtualUnit& u, TFileStream& image, uint64_t lba, uint64_t count, uint8_t* out);
  std::vector<TVirtualUnit> FUnits;
};

// Drive objects for a window under test: one over a virtual drive with this image at 0/0/0, or one
// without any pass-through (no drives).
TDriveFactory VirtualDriveFactory(const std::string& imagePath, TVirtualLayout layout);
TDriveFactory NoDriveFactory();
