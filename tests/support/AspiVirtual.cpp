/*
 * Plays one or more CD/DVD drives behind the ASPI interface, with image files as the discs. A
 * command enters at Execute and passes to Answer, which logs it, finds the addressed unit and
 * either fills the caller's buffer or hands the failure to Check, which writes the sense data. The
 * fault counters of a unit are used up command by command in a fixed order: time-outs first, then
 * unit attentions, then the faults of a read. Tests set these faults on the units and read the
 * logs; nothing here takes a lock.
 */
#include "support/AspiVirtual.h"

#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/FileStream.h"

namespace {

std::vector<uint8_t> DefaultInquiry() {
  std::vector<uint8_t> d(36, 0);
  d[0] = 0x05;  // CD/DVD device
  d[1] = 0x80;  // removable
  d[2] = 0x05;
  d[3] = 0x02;
  // Counts the bytes after this one: 36 - 5 = 31. The three texts below are padded with spaces to
  // their exact field widths, as no terminator is copied.
  d[4] = 31;
  std::memcpy(&d[8], "ZEVRO   ", 8);
  std::memcpy(&d[16], "VIRTUAL DVD-ROM ", 16);
  std::memcpy(&d[32], "1.00", 4);
  return d;
}

std::vector<uint8_t> DefaultModePage() {
  std::vector<uint8_t> p(30, 0);
  p[0] = 0x2A;
  p[1] = 28;
  p[2] = 0x03;  // reads CD-R and CD-RW
  p[4] = 0x71;  // audio play, mode 2 forms, multi-session
  p[6] = 0x29;  // tray, eject, lock
  p[8] = 0x1B;  // max read speed 7056 kB/s
  p[9] = 0x90;
  return p;
}

}  // namespace

TVirtualDrive::TVirtualDrive(const std::string& imagePath, TVirtualLayout layout) {
  AddUnit(0, 0, 0, imagePath, layout);
}

// The reference points into FUnits, so a later AddUnit may move the units and leave it dangling.
// Fetch the unit again through Unit() after adding another.
TVirtualUnit& TVirtualDrive::AddUnit(uint8_t ha, uint8_t target, uint8_t lun, const std::string& imagePath,
                                     TVirtualLayout layout) {
  TVirtualUnit u;
  u.HaId = ha;
  u.Target = target;
  u.Lun = lun;
  u.ImagePath = imagePath;
  u.Layout = layout;
  u.InquiryData = DefaultInquiry();
  u.ModePage = DefaultModePage();
  FUnits.push_back(std::move(u));
  return FUnits.back();
}

TVirtualUnit* TVirtualDrive::Find(uint8_t ha, uint8_t target, uint8_t lun) {
  for (auto& u : FUnits)
    if (u.HaId == ha && u.Target == target && u.Lun == lun) return &u;
  return nullptr;
}

std::optional<uint8_t> TVirtualDrive::AdapterCount() {
  if (CountStatusBad) return std::nullopt;
  uint8_t n = 0;
  // The count is the highest adapter number plus one, so gaps count too: units on adapters 0 and 2
  // give 3.
  for (auto& u : FUnits)
    if (u.HaId + 1 > n) n = uint8_t(u.HaId + 1);
  return n;
}

uint8_t TVirtualDrive::AdapterInquiry(uint8_t ha, uint8_t* block) {
  // Logged before the fault checks, so inquiries that fail or never complete show up as well.
  InquiredAdapters.push_back(ha);
  if (InquiryNeverCompletes) return SS_PENDING;
  // A bad count status reads as 0 adapters here, which makes every adapter number invalid.
  if (ha >= AdapterCount().value_or(0)) return SS_INVALID_HA;
  block[8] = AdapterCount().value_or(0);
  block[9] = 7;
  std::memcpy(block + 10, "ZEVRO VIRTUAL   ", 16);
  std::memcpy(block + 26, "image file      ", 16);
  block[44] = 0x02;
  block[45] = ReportedMaxTargets;
  block[48] = 0x10;  // 1 MiB, little-endian
  return SS_COMP;
}

uint8_t TVirtualDrive::DeviceType(uint8_t ha, uint8_t target, uint8_t lun, uint8_t& type) {
  if (Find(ha, target, lun)) {
    type = 5;
    return SS_COMP;
  }
  return SS_NO_DEVICE;
}

uint8_t TVirtualDrive::Abort(const void* srb) {
  Aborts.push_back(srb);
  return SS_COMP;
}

uint64_t TVirtualDrive::Capacity(const TVirtualUnit& u) {
  if (u.ImagePath.empty() || u.NoMedium) return 0;
  return BlocksOf(u, TFileStream::OpenRead(u.ImagePath).Size());
}

uint64_t TVirtualDrive::BlocksOf(const TVirtualUnit& u, uint64_t imageSize) {
  // Rounds up, so a partly filled last block counts: 5000 bytes give 3 blocks, or 198147 on a
  // pressed disc.
  uint64_t blocks = (imageSize + 2047) / 2048;
  return u.Layout == TVirtualLayout::Pressed ? blocks + PRESSED_GAME_AREA_BLOCK : blocks;
}

bool TVirtualDrive::ReadBlocks(TVirtualUnit& u, TFileStream& f, uint64_t lba, uint64_t count, uint8_t* out) {
  // Clearing first is what makes the blocks skipped below, and the tail of a partial last block,
  // read as zeros.
  std::memset(out, 0, count * 2048);
  uint64_t size = f.Size();
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t block = lba + i;
    if (u.Layout == TVirtualLayout::Pressed) {
      if (block < PRESSED_GAME_AREA_BLOCK) continue;
      block -= PRESSED_GAME_AREA_BLOCK;
    }
    uint64_t off = block * 2048;
    if (off >= size) continue;
    // The last block may be short: with 5000 bytes, block 2 starts at 4096 and only 904 bytes are
    // asked for.
    f.PRead(out + i * 2048, size - off < 2048 ? size_t(size - off) : 2048, off);
  }
  return true;
}

// Ends a command with a check condition. The caller's sense area gets at most 16 of the 18 bytes,
// which still covers the key and both additional codes (bytes 2, 12 and 13).
TAspiExecResult TVirtualDrive::Check(TVirtualUnit& u, TSRBExecSCSICmd& srb, uint8_t sk, uint8_t asc,
                                     uint8_t ascq) {
  uint8_t sense[18] = {};
  sense[0] = 0x70;
  sense[2] = sk;
  sense[7] = 10;
  sense[12] = asc;
  sense[13] = ascq;
  // The kernel fetches the sense itself after a check condition, so nothing stays pending.
  std::memcpy(srb.SenseArea, sense, srb.SenseLen < 16 ? srb.SenseLen : 16);
  std::memset(u.StoredSense, 0, sizeof u.StoredSense);
  srb.Status = SS_ERR;
  srb.TargStat = TARGET_STATUS_CHECK_CONDITION;
  return TAspiExecResult::Failed;
}

TAspiExecResult TVirtualDrive::Execute(TSRBExecSCSICmd& srb, uint32_t timeoutMs) {
  try {
    return Answer(srb, timeoutMs);
  } catch (const std::exception&) {
    // An image that cannot be read is a drive without a disc, never an error out of the layer.
    if (TVirtualUnit* u = Find(srb.HaId, srb.Target, srb.Lun)) return Check(*u, srb, 0x02, 0x3A, 0x00);
    srb.Status = SS_ERR;
    return TAspiExecResult::Failed;
  }
}

TAspiExecResult TVirtualDrive::Answer(TSRBExecSCSICmd& srb, uint32_t timeoutMs) {
  TVirtualRequest rq;
  rq.HaId = srb.HaId;
  rq.Target = srb.Target;
  rq.Lun = srb.Lun;
  rq.CDB.assign(srb.CDBByte, srb.CDBByte + (srb.CDBLen <= 16 ? srb.CDBLen : 16));
  rq.Flags = srb.Flags;
  rq.DataLength = srb.BufLen;
  rq.TimeOut = timeoutMs;
  // Recorded before the unit is looked up, so commands to absent units and those that time out are
  // in the log too.
  Requests.push_back(rq);

  srb.Status = SS_PENDING;
  srb.HaStat = 0;
  srb.TargStat = 0;
  srb.Residual = 0;
  TVirtualUnit* up = Find(srb.HaId, srb.Target, srb.Lun);
  if (!up) {
    srb.Status = SS_NO_DEVICE;
    return TAspiExecResult::Failed;
  }
  TVirtualUnit& u = *up;
  // Comes before the opcode is looked at, so any command uses up a time-out. The status stays
  // SS_PENDING, as for a command still running.
  if (u.TimeOuts > 0) {
    --u.TimeOuts;
    return TAspiExecResult::TimedOut;
  }
  const uint8_t op = srb.CDBByte[0];
  // Copies what fits and reports the unused part of the buffer as residual: a 36-byte inquiry into
  // a 96-byte buffer leaves 60.
  auto give = [&](const uint8_t* data, size_t n) {
    size_t len = n < srb.BufLen ? n : srb.BufLen;
    if (len && srb.BufPointer) std::memcpy(srb.BufPointer, data, len);
    srb.Residual = uint32_t(srb.BufLen - len);
  };
  auto good = [&] {
    srb.Status = SS_COMP;
    return TAspiExecResult::Completed;
  };

  // INQUIRY and REQUEST SENSE are answered ahead of the unit attention check, so they neither fail
  // with one nor use one up.
  if (op == 0x12) {
    size_t alloc = srb.CDBByte[4];
    give(u.InquiryData.data(), u.InquiryData.size() < alloc ? u.InquiryData.size() : alloc);
    return good();
  }
  if (op == 0x03) {
    uint8_t sense[18] = {};
    std::memcpy(sense, u.StoredSense, sizeof sense);
    if (sense[0] == 0) sense[0] = 0x70;
    // Sense is handed out once; the next REQUEST SENSE finds key 0, no sense, unless a read has
    // stored a new one.
    std::memset(u.StoredSense, 0, sizeof u.StoredSense);
    size_t alloc = srb.CDBByte[4];
    give(sense, alloc < sizeof sense ? alloc : sizeof sense);
    return good();
  }
  if (u.UnitAttentions > 0) {
    --u.UnitAttentions;
    return Check(u, srb, 0x06, 0x28, 0x00);
  }
  const bool medium = !u.ImagePath.empty() && !u.NoMedium;
  switch (op) {
    case 0x00:  // TEST UNIT READY
      if (!medium) return Check(u, srb, 0x02, 0x3A, 0x00);
      return good();
    case 0x5A: {  // MODE SENSE(10)
      // The mask drops the two page-control bits, so current, default and changeable values all
      // get the same page.
      if ((srb.CDBByte[2] & 0x3F) != 0x2A) return Check(u, srb, 0x05, 0x24, 0x00);
      std::vector<uint8_t> reply(8 + u.BlockDescriptorLength, 0);
      reply.insert(reply.end(), u.ModePage.begin(), u.ModePage.end());
      // The length field leaves out its own two bytes: 8 + 30 bytes without a block descriptor
      // give 36. It states the full length even when the allocation length cuts the reply.
      size_t dataLen = reply.size() - 2;
      reply[0] = uint8_t(dataLen >> 8);
      reply[1] = uint8_t(dataLen);
      reply[7] = u.BlockDescriptorLength;
      size_t alloc = (size_t(srb.CDBByte[7]) << 8) | srb.CDBByte[8];
      give(reply.data(), reply.size() < alloc ? reply.size() : alloc);
      return good();
    }
    case 0x25: {  // READ CAPACITY
      if (!medium) return Check(u, srb, 0x02, 0x3A, 0x00);
      uint8_t reply[8];
      // The reply holds the address of the last block, not the count: 3 blocks give 2.
      StoreBE32(reply, uint32_t(Capacity(u) - 1));
      StoreBE32(reply + 4, 2048);
      give(reply, sizeof reply);
      return good();
    }
    case 0xA8: {  // READ(12)
      if (!medium) return Check(u, srb, 0x02, 0x3A, 0x00);
      // Held in 64 bits so that lba + count cannot wrap in the range check below.
      uint64_t lba = LoadBE32(srb.CDBByte + 2), count = LoadBE32(srb.CDBByte + 6);
      // One open per command: its size gives the capacity, then the blocks are read from it.
      TFileStream image = TFileStream::OpenRead(u.ImagePath);
      if (lba + count > BlocksOf(u, image.Size())) return Check(u, srb, 0x05, 0x21, 0x00);
      if (uint64_t(srb.BufLen) < count * 2048) return Check(u, srb, 0x05, 0x24, 0x00);
      // Checked before any data is copied, so a read touching a bad block leaves the buffer as it
      // was.
      for (uint64_t b = lba; b < lba + count; ++b)
        if (u.MediumErrorBlocks.count(b)) return Check(u, srb, 0x03, 0x11, 0x00);
      ReadBlocks(u, image, lba, count, srb.BufPointer);
      srb.Residual = uint32_t(srb.BufLen - count * 2048);
      // The command still ends well; only the residual tells of the loss. Four blocks into an
      // 8192-byte buffer report 2048 left over.
      if (u.ShortTransfers > 0 && count > 0) {
        --u.ShortTransfers;
        std::memset(srb.BufPointer + (count - 1) * 2048, 0, 2048);
        srb.Residual += 2048;
      }
      // The data has been delivered, and the sense is kept in the unit instead of the caller's
      // sense area, so it takes a REQUEST SENSE to learn the key.
      if (u.CompleteWithCheck > 0) {
        --u.CompleteWithCheck;
        std::memset(u.StoredSense, 0, sizeof u.StoredSense);
        u.StoredSense[0] = 0x70;
        u.StoredSense[2] = u.CompleteWithCheckKey;
        srb.Status = SS_COMP;
        srb.TargStat = TARGET_STATUS_CHECK_CONDITION;
        return TAspiExecResult::Completed;
      }
      return good();
    }
    default:
      return Check(u, srb, 0x05, 0x20, 0x00);
  }
}

TDriveFactory VirtualDriveFactory(const std::string& imagePath, TVirtualLayout layout) {
  // Captures by value, since the factory may be called after the arguments are gone. Each call
  // makes a new drive with its own log and fault counters.
  return [imagePath, layout] {
    return std::make_unique<TCDROM>(std::make_unique<TVirtualDrive>(imagePath, layout));
  };
}

TDriveFactory NoDriveFactory() {
  return [] { return std::make_unique<TCDROM>(nullptr); };
}
