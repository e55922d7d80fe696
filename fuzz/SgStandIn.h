#pragma once
// The kernel's side of the SCSI generic interface, answering from fuzz input or from an image: what
// the drive layer's Linux manager sees of a drive.
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/AspiLinux.h"

namespace fuzz {

// Every call takes its answer from the input, in order; past its end the answers are zeros. An SG_IO
// answer is: a flags byte (bit 0: the call fails), the status byte, the host and driver status, the
// residual count (2 bytes), the sense length written, the data length (2 bytes), then that many data
// bytes and that many sense bytes. The other ioctls take their result fields from the input as well.
class TInputSgSys : public ISgSys {
 public:
  explicit TInputSgSys(std::string_view input) : FIn(input) {}
  int Open(const std::string& path, int flags) override;
  int Close(int fd) override { return 0; }
  int Ioctl(int fd, unsigned long request, void* arg) override;
  int Fstat(int fd, struct stat* st) override;
  size_t Commands = 0;

 private:
  uint8_t Byte();
  std::string_view FIn;
  size_t FAt = 0;
};

// A drive with a disc: READ(12) and READ(10) answer with the blocks of `image` placed from block
// `firstBlock` on (zeros before it); a block past the disc ends the command with ILLEGAL REQUEST,
// LBA out of range, as a drive does. READ CAPACITY gives the disc's size; every other command
// completes with no data.
class TImageSgSys : public ISgSys {
 public:
  TImageSgSys(std::string_view image, uint64_t firstBlock) : FImage(image), FFirst(firstBlock) {}
  int Open(const std::string&, int) override { return 3; }
  int Close(int) override { return 0; }
  int Ioctl(int fd, unsigned long request, void* arg) override;
  int Fstat(int fd, struct stat* st) override;
  size_t Commands = 0;
  uint64_t BlocksRead = 0;

 private:
  std::string_view FImage;
  uint64_t FFirst;
};

// The one drive both stand-ins serve.
TSgNode StandInNode();

}  // namespace fuzz
