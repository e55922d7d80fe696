/*
 * Answers SCSI generic calls without a device, either from fuzz bytes or from a disc image.
 * TInputSgSys hands out its input through one read position that Open and Ioctl share, so an
 * answer depends on how many bytes the earlier calls took. TImageSgSys works out each SG_IO reply
 * from the command block and the image, and refuses other requests. Fstat of both reports the
 * device number that StandInNode carries.
 */
#include "fuzz/SgStandIn.h"

#include <scsi/scsi.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

#include "platform/ByteOrder.h"

namespace fuzz {

namespace {

const dev_t kDev = makedev(21, 0);

void Stat(struct stat* st) {
  std::memset(st, 0, sizeof *st);
  st->st_mode = S_IFCHR | 0660;
  st->st_rdev = kDev;
}

}  // namespace

TSgNode StandInNode() {
  TSgNode n;
  n.Type = 5;
  n.SgPath = "/dev/sg-stand-in";
  n.SgDev = kDev;
  n.ProcName = "stand-in";
  return n;
}

// Past the end FAt stays put; a zero means success both for Open and for the flags byte in Ioctl.
uint8_t TInputSgSys::Byte() {
  return FAt < FIn.size() ? uint8_t(FIn[FAt++]) : 0;
}

int TInputSgSys::Open(const std::string&, int) {
  return Byte() == 0xFF ? -1 : 3;
}

int TInputSgSys::Fstat(int, struct stat* st) {
  Stat(st);
  return 0;
}

int TInputSgSys::Ioctl(int, unsigned long request, void* arg) {
  ++Commands;
  const uint8_t flags = Byte();
  if (flags & 1) {
    errno = EIO;
    return -1;
  }
  switch (request) {
    case SG_IO: {
      auto& h = *static_cast<sg_io_hdr*>(arg);
      h.status = Byte();
      h.host_status = Byte();
      h.driver_status = Byte();
      // Signed, so FF FF gives -1: the residual may be negative or larger than the transfer.
      h.resid = int16_t(Byte() | Byte() << 8);
      h.sb_len_wr = Byte();
      const size_t n = size_t(Byte()) | size_t(Byte()) << 8;
      auto* out = static_cast<uint8_t*>(h.dxferp);
      // Takes all n bytes even when they are not stored, so n alone sets where the sense bytes
      // start: with n = 40 and room for 36, four are dropped.
      for (size_t i = 0; i < n; ++i) {
        const uint8_t b = Byte();
        if (out && i < h.dxfer_len && h.dxfer_direction == SG_DXFER_FROM_DEV) out[i] = b;
      }
      for (size_t i = 0; i < h.sb_len_wr; ++i) {
        const uint8_t b = Byte();
        if (h.sbp && i < h.mx_sb_len) h.sbp[i] = b;
      }
      return 0;
    }
    case SG_GET_VERSION_NUM:
      *static_cast<int*>(arg) = int(Byte()) << 10 | Byte();
      return 0;
    case SG_GET_SCSI_ID: {
      auto& id = *static_cast<sg_scsi_id*>(arg);
      id.host_no = int8_t(Byte());
      id.channel = int8_t(Byte());
      id.scsi_id = int8_t(Byte());
      id.lun = int8_t(Byte());
      id.scsi_type = Byte() & 0x1F;
      return 0;
    }
    case SCSI_IOCTL_GET_IDLUN: {
      auto* idlun = static_cast<int*>(arg);
      idlun[0] = int(Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24);
      idlun[1] = Byte();
      return 0;
    }
    case SCSI_IOCTL_GET_BUS_NUMBER:
      *static_cast<int*>(arg) = int8_t(Byte());
      return 0;
  }
  errno = EINVAL;
  return -1;
}

int TImageSgSys::Fstat(int, struct stat* st) {
  Stat(st);
  return 0;
}

int TImageSgSys::Ioctl(int, unsigned long request, void* arg) {
  if (request != SG_IO) {
    errno = EINVAL;
    return -1;
  }
  ++Commands;
  auto& h = *static_cast<sg_io_hdr*>(arg);
  h.status = 0;
  h.host_status = 0;
  h.driver_status = 0;
  h.resid = 0;
  h.sb_len_wr = 0;
  const uint8_t op = h.cmdp[0];
  // Rounds up to whole blocks: 65537 bytes placed from block 0 make 33, and READ CAPACITY then
  // gives 32, the last address.
  const uint64_t blocks = FFirst + (FImage.size() + 2047) / 2048;
  if (op == 0x25 && h.dxfer_len >= 8) {  // READ CAPACITY
    StoreBE32(static_cast<uint8_t*>(h.dxferp), uint32_t(blocks - 1));
    StoreBE32(static_cast<uint8_t*>(h.dxferp) + 4, 2048);
    h.resid = int(h.dxfer_len - 8);
    return 0;
  }
  if (op != 0xA8 && op != 0x28) return 0;
  const uint64_t lba = LoadBE32(h.cmdp + 2);
  const uint64_t count = op == 0xA8 ? LoadBE32(h.cmdp + 6) : LoadBE16(h.cmdp + 7);
  // In 64 bits neither the sum nor the product can wrap. A read that ends exactly at blocks
  // passes; one larger than the caller's buffer gets the same error as one past the disc.
  if (lba + count > blocks || count * 2048 > h.dxfer_len) {
    h.status = 0x02;  // CHECK CONDITION
    h.driver_status = 0x08;
    const uint8_t sense[18] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x21, 0x00};
    h.sb_len_wr = uint8_t(std::min<size_t>(sizeof sense, h.mx_sb_len));
    std::memcpy(h.sbp, sense, h.sb_len_wr);
    h.resid = int(h.dxfer_len);
    return 0;
  }
  BlocksRead += count;
  auto* out = static_cast<uint8_t*>(h.dxferp);
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t* block = out + i * 2048;
    std::memset(block, 0, 2048);
    // Must come before the subtraction below, which would wrap for a block ahead of FFirst.
    if (lba + i < FFirst) continue;
    const uint64_t at = (lba + i - FFirst) * 2048;
    if (at < FImage.size())
      std::memcpy(block, FImage.data() + at, std::min<uint64_t>(2048, FImage.size() - at));
  }
  h.resid = int(h.dxfer_len - count * 2048);
  return 0;
}

}  // namespace fuzz
