/*
 * Builds typed optical-drive commands on top of the raw transport in TWin32ASPI, with plain
 * records to carry the decoded replies. Callers pass the address with each command, so one object
 * can serve many drives, while the time-outs, ErrorEnable and the adapter table are inherited
 * state that applies to whichever drive is addressed. Privately a command is described by a
 * TCommand and its failure handling by a TErrorMode. Run executes the first and Finish applies the
 * second before it notifies.
 */
#pragma once
// The drive object: SCSI/MMC command blocks for CD/DVD drives over the pass-through layer, each
// addressed by host adapter, target and LUN.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "drive/Win32ASPI.h"

// The inherited constructor takes a message and a numeric code. Handlers for EWin32ASPIError or
// EZevroError catch this type too, so order catch clauses from the most derived upwards.
class ECDROMError : public EWin32ASPIError {
  using EWin32ASPIError::EWin32ASPIError;
};

using TMensajeSense = std::function<void(uint8_t SK, uint8_t ASC, uint8_t ASCQ, const std::string& Error)>;

// The address bytes start at 255, outside the 0-7 range that ScanSCSIBus probes, and DeviceType
// starts at 10, the value GetDeviceType gives when there was no answer. An unfilled record
// therefore does not look like a drive at address 0:0:0.
struct TDeviceInfo {
  uint8_t HostAdapter = 255, Target = 255, Lun = 255;
  uint8_t Qualifier = 3;
  uint8_t DeviceType = 10;
  uint8_t ResponseFormat = 3;
  uint8_t ISOVersion = 0, ECMAVersion = 0, VersionHigh = 0, ANSIVersion = 0;
  bool Removable = false, AERC = false, TrmIOP = false, RelAdr = false, WBus32 = false, WBus16 = false,
       Sync = false, Linked = false, CmdQue = false, SftRe = false;
  std::string Vendor;    // exactly 8 characters on success, blanks and NULs kept
  std::string Product;   // exactly 16
  std::string Revision;  // exactly 4
};

// A fresh record claims no ability at all. ScanSCSIBus makes a new one for each drive, so no flag
// carries over from the drive before.
struct TCDCapabilities {
  uint8_t LoadingMechanism = 6;  // 6 marks a failed request
  bool DigitalPort1 = false, DigitalPort2 = false;
  uint16_t MaxReadSpeed = 0, CurrentReadSpeed = 0, MaxWriteSpeed = 0, CurrentWriteSpeed = 0;
  uint16_t BufferSize = 0;
  bool SeparateVolume = false, SeparateChannelMute = false;
  uint16_t VolumeLevels = 0;
  bool BCKF = false, RCK = false, LSBF = false;
  uint8_t BCKLength = 0;
  bool CDRWrite = false, CDRWWrite = false, TestWrite = false, CDRRead = false, CDRWRead = false,
       Method2 = false, Mode2Form2 = false, Mode2Form1 = false, MultiSession = false, UPC = false,
       ISRC = false, ReadBarCode = false, SlotSelection = false, DiscPresent = false, Eject = false,
       Lock = false, LockState = false, PreventJumper = false, C2Pointers = false, CDDACommands = false,
       CDDAStreamAccurate = false, RWSupported = false, RWDeinterleaved = false, AudioPlay = false,
       Composite = false;
};

// A CD position. 75 frames make a second and 60 seconds a minute, and by the CD standard LBA 0
// lies at 00:02:00.
struct TMSF {
  uint8_t Minutes = 0, Seconds = 0, Frames = 0;
};

// Records of the commands the program itself never sends; they keep the reply as the drive gave
// it with the fields one usually wants.
struct TCapacity {
  // The address of the last block, not a count. The size is (LastLBA + 1) * BlockLength and needs
  // 64 bits: 2295103 with 2048-byte blocks gives 4700372992, more than a uint32_t holds.
  uint32_t LastLBA = 0;
  uint32_t BlockLength = 0;
};
// One record serves several reply formats, so look at the format asked for before using Catalog or
// ISRC; each belongs to one format only.
struct TSubChannel {
  uint8_t AudioStatus = 0, Format = 0, AdrControl = 0, Track = 0, Index = 0;
  TMSF Absolute, Relative;
  std::string Catalog;  // media catalogue number, format 2
  std::string ISRC;     // format 3
  std::vector<uint8_t> Raw;
};
struct TTrackInfo {
  uint16_t Track = 0, Session = 0;
  uint8_t TrackMode = 0, DataMode = 0;
  uint32_t StartLBA = 0, NextWritable = 0, FreeBlocks = 0, PacketSize = 0, TrackSize = 0;
  std::vector<uint8_t> Raw;
};
struct TTOCTrack {
  // In the drive's reply ADR is the high half of the AdrControl byte and the control bits are the
  // low half. 14h is thus ADR 1 with control 4, a data track.
  uint8_t Track = 0, AdrControl = 0;
  uint32_t LBA = 0;
  TMSF MSF;
};
// With the lead-out as the last entry, a track's length in a single session is the next entry's
// LBA minus its own, for the last track too: a track at 0 and a lead-out at 1000 make 1000
// sectors.
struct TTOC {
  uint8_t FirstTrack = 0, LastTrack = 0;
  std::vector<TTOCTrack> Tracks;  // up to 100, the lead-out (AAh) last
  uint8_t FirstSession = 0, LastSession = 0;
  std::vector<uint8_t> FullTOC;  // raw descriptors of the full TOC
};
// A lead-in start such as 97:34:00 lies before 00:00:00 on the disc, because disc time wraps after
// 99:59:74. Comparing it with LeadOutStart as a plain number gives the wrong order.
struct TATIP {
  std::vector<uint8_t> Raw;
  TMSF LeadInStart, LeadOutStart;
};
struct TDiscInfo {
  uint8_t Status = 0, FirstTrack = 0, Sessions = 0, FirstTrackLastSession = 0, LastTrackLastSession = 0,
          DiscType = 0;
  std::vector<uint8_t> Raw;
};
struct TWriteParameters {
  uint8_t WriteType = 0, TrackMode = 0, DataBlockType = 0, SessionFormat = 0;
  bool TestWrite = false, BufferUnderrunFree = false, MultiSession = false;
  uint32_t PacketSize = 0;
  // Counted in frames: 150 / 75 = 2 seconds, the usual pause between audio tracks.
  uint16_t AudioPauseLength = 150;
};

class TCDROM : public TWin32ASPI {
 public:
  // Uses the base's default constructor, which binds the system's manager and already queries the
  // adapters before the object is ready.
  TCDROM() = default;
  // Takes ownership of the manager. With nullptr the object still works as an unbound one:
  // GetDeviceType answers 10 and ExecSCSICommand returns false without sending.
  explicit TCDROM(std::unique_ptr<IAspiManager> manager) : TWin32ASPI(std::move(manager)) {}

  // Empty until a caller sets it. Calling an empty std::function throws, so test it before each
  // use.
  TMensajeSense EnError;
  // The base's Fire is private and cannot be used for these; code in this class has to check for
  // an empty handler itself.
  TNotifyEvent OnTestUnitReadyFinish, OnRequestSenceFinish, OnInquiryFinish, OnReadSubChannelFinish,
      OnReadTOCFinish, OnModeSenseFinish, OnReadCDMSFFinish, OnReadCDFinish, OnPlayAudioMSFFinish,
      OnPlayAudioTrackFinish, OnPauseResumeFinish, OnPlayAudioFinish, OnSetStartStopUnitFinish,
      OnSetCDSpeedFinish;

  // The commands the program uses.
  void Inquiry(uint8_t HA, uint8_t Target, uint8_t LUN, TDeviceInfo& Info);
  // There is no return value; a failure shows as LoadingMechanism 6 in Caps.
  void ModeSense(uint8_t HA, uint8_t Target, uint8_t LUN, TCDCapabilities& Caps);
  // Reads EndLBA - StartLBA sectors from StartLBA into Buffer. A block outside READ(12)'s
  // 32-bit field fails without a command; a bad count or a buffer smaller than the count raises.
  bool Read12(uint8_t HA, uint8_t Target, uint8_t LUN, int64_t StartLBA, int64_t EndLBA,
              std::span<uint8_t> Buffer);
  uint8_t RequestSence(uint8_t HA, uint8_t Target, uint8_t LUN);

  static void LBA2MSF(int32_t LBA, TMSF& MSF);
  // For example 03:02:10 is passed as 0x0A0203: frames 0Ah, seconds 02h, minutes 03h.
  static int32_t MSF2LBA(uint32_t MSF);  // minutes in the low byte, then seconds, then frames
  static uint32_t PackMSF(const TMSF& MSF);
  void ReportSense(uint8_t SK, uint8_t ASC, uint8_t ASCQ, const std::string& Text);
  // Chosen by ASC alone, so codes that differ only in ASCQ, such as 3Ah/01h and 3Ah/02h, share one
  // text.
  static const char* SenseText(uint8_t ASC);  // empty for a code without a text

  // The further command set.
  bool TestUnitReady(uint8_t HA, uint8_t Target, uint8_t LUN);
  bool HayCDMetido(uint8_t HA, uint8_t Target, uint8_t LUN);
  bool ReadDVDStructure(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Format, std::span<uint8_t> Buffer);
  bool PreventAllowRemoveMedium(uint8_t HA, uint8_t Target, uint8_t LUN, bool Prevent);
  // The 6-byte command block has 21 bits for the address, so it reaches block 2097151 at most.
  // That covers a CD but not a full DVD; Seek10 has 32 bits.
  bool Seek6(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t LBA);
  bool Seek10(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t LBA);
  bool SetLimits(uint8_t HA, uint8_t Target, uint8_t LUN, bool ReadInhibit, bool WriteInhibit,
                 uint32_t StartLBA, uint32_t EndLBA);
  // READ(10) has a 16-bit block count, so one command can ask for 65535 sectors at most, where
  // READ(12) has 32 bits for it.
  bool Read10(uint8_t HA, uint8_t Target, uint8_t LUN, int64_t StartLBA, int64_t EndLBA,
              std::span<uint8_t> Buffer);
  bool ReadCapacity(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t LBA, TCapacity& Cap);
  bool ReadSubChannel(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Format, uint8_t Track,
                      TSubChannel& Info);
  void GetConfiguration(uint8_t HA, uint8_t Target, uint8_t LUN, uint16_t Feature, std::span<uint8_t> Buffer);
  bool ReadTrackInformation(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t AddressType, uint32_t LBAOrTrack,
                            TTrackInfo& Info);
  bool ReadTOC(uint8_t HA, uint8_t Target, uint8_t LUN, TTOC& TOC);
  bool ReadATIP(uint8_t HA, uint8_t Target, uint8_t LUN, TATIP& ATIP);
  bool ReadDiscInformation(uint8_t HA, uint8_t Target, uint8_t LUN, TDiscInfo& Info);
  // The span has a fixed extent: a span of run-time size must be converted explicitly and hold
  // exactly 16 bytes, or the behaviour is undefined.
  bool ModeSelect10_Errores(uint8_t HA, uint8_t Target, uint8_t LUN, std::span<const uint8_t, 16> Parameters);
  bool ModeSelectEscribir(uint8_t HA, uint8_t Target, uint8_t LUN, const TWriteParameters& P);
  bool SendCuesheet(uint8_t HA, uint8_t Target, uint8_t LUN, std::span<const uint8_t> CueSheet);
  bool ModeSense_Errores(uint8_t HA, uint8_t Target, uint8_t LUN, std::span<uint8_t> Page);
  void BorrarCDRW(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t BlankType, uint32_t Start);
  bool ReadCDMSF(uint8_t HA, uint8_t Target, uint8_t LUN, const TMSF& Start, const TMSF& End,
                 std::span<uint8_t> Buffer);
  // In MMC, Byte9 selects which parts of a sector are returned and Byte10 the sub-channel data, so
  // SectorSize must agree with both. Whole sectors are 2352 bytes, and ten of them need a
  // 23520-byte Buffer.
  bool ReadCD(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t StartLBA, uint32_t Count, uint8_t Byte9,
              uint8_t Byte10, uint32_t SectorSize, std::span<uint8_t> Buffer);
  bool Write10(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t StartLBA, uint16_t Count,
               std::span<const uint8_t> Buffer);
  // A drive may report a write as done while the data is still in its cache, so flush after the
  // last Write10 and before closing the track or session.
  bool SynchronizeCache(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t LBA, uint16_t Count);
  bool CloseSessionTrack(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Function, uint16_t Track);
  bool PlayAudioMSF(uint8_t HA, uint8_t Target, uint8_t LUN, const TMSF& Start, const TMSF& End);
  bool PlayAudioTrack(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t StartTrack, uint8_t EndTrack);
  bool PauseResume(uint8_t HA, uint8_t Target, uint8_t LUN, bool Resume);
  bool PlayAudio(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t StartLBA, uint32_t Length);
  bool SetStartStopUnit(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Mode);
  bool SetCDSpeed(uint8_t HA, uint8_t Target, uint8_t LUN, uint16_t ReadSpeed, uint16_t WriteSpeed);
  bool LoadUnload(uint8_t HA, uint8_t Target, uint8_t LUN, uint8_t Bits);
  bool SendEvent(uint8_t HA, uint8_t Target, uint8_t LUN);
  bool SetReadAhead(uint8_t HA, uint8_t Target, uint8_t LUN, uint32_t TriggerLBA, uint32_t ReadAheadLBA);

  // SCSI ties the length to the top three bits of the opcode: 12h belongs to a 6-byte group, 28h
  // to a 10-byte one and A8h to a 12-byte one.
  static uint8_t CDBLength(uint8_t opcode);

 private:
  // Two choices in one value: what a failure leads to, and whether an abort comes first.
  enum class TOnError { Nothing, Sense, Raise, AbortThenNothing, AbortThenSense, AbortThenRaise };
  struct TErrorMode {
    TOnError Kind = TOnError::Nothing;
    int32_t Code = 0;
    const char* Text = "";
  };
  // Data is borrowed, so the buffer must stay alive until the command has ended. The defaults,
  // null and zero, describe a command without a data transfer.
  struct TCommand {
    std::vector<uint8_t> CDB;
    uint8_t* Data = nullptr;
    uint32_t Length = 0;
    bool Out = false;
    bool RuleA = false;
  };
  // One command by the common pattern; returns its success and leaves the block in Srb.
  bool Run(uint8_t HA, uint8_t Target, uint8_t LUN, const TCommand& C, TSRBExecSCSICmd& Srb);
  bool RuleB(uint8_t HA, uint8_t Target, uint8_t LUN, const TSRBExecSCSICmd& Srb);
  // Applies the error mode for a failed command, then fires the event.
  bool Finish(bool ok, uint8_t HA, TSRBExecSCSICmd& Srb, const TErrorMode& E, const TNotifyEvent* Event);
  // Takes no command block from the caller. A command that needs sense data or the residual
  // afterwards has to go through Run and Finish with a block of its own.
  bool Simple(uint8_t HA, uint8_t Target, uint8_t LUN, const TCommand& C, const TErrorMode& E,
              const TNotifyEvent* Event);
};
