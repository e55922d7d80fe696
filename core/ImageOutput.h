#pragma once
// The image file being built, appended to at its end. Everything gathers in one buffer that goes out
// in writes of kBufferSize: pieces of that size keep the page cache's work steady, where larger writes
// are slow and erratic. File data from a local file or a game image can instead be copied by the kernel
// straight from its source (when asked to). The few backward writes (a table
// rewritten once its sub-folders are placed, sectors 16 and 17) patch the buffer when the bytes are
// still in it and go to the file otherwise.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/FileStream.h"

class TImageOutput {
 public:
  static constexpr size_t kBufferSize = 128 * 1024;

  // Writes to `stream`, which outlives it. Without `kernelCopy` every byte passes through the buffer.
  explicit TImageOutput(TFileStream& stream, bool kernelCopy = false);
  TImageOutput(const TImageOutput&) = delete;
  TImageOutput& operator=(const TImageOutput&) = delete;

  // Bytes appended so far (written or still buffered): the image's current end.
  uint64_t Size() const { return FFlushed + FFill; }

  void Append(const void* data, size_t n);
  void AppendZeros(uint64_t n);
  // Appends `n` bytes of `source` from byte `offset` on; returns how many there were (fewer only
  // where the source ends). With `inKernel` the kernel copies them file to file (copy_file_range)
  // where the two files allow it; otherwise, and where they do not, they pass through the buffer.
  size_t AppendFrom(TFileStream& source, uint64_t offset, size_t n, bool inKernel);
  // Writes over bytes already appended.
  void WriteAt(uint64_t offset, std::span<const uint8_t> data);
  // Drops everything appended beyond `size` (which must not be beyond the end).
  void CutTo(uint64_t size);
  void Flush();

  // Bytes the kernel copied so far (for tests and benchmarks).
  uint64_t KernelCopied() const { return FKernelCopied; }

 private:
  size_t BufferedFrom(TFileStream& source, uint64_t offset, size_t n);
  // Copies in the kernel; fewer bytes than `n` where the source ends, or where the kernel cannot copy
  // between these files (FKernelCopy is then off for the rest of the image).
  size_t KernelFrom(TFileStream& source, uint64_t offset, size_t n, bool& sourceEnded);

  TFileStream& FStream;
  std::vector<uint8_t> FBuffer;
  size_t FFill = 0;
  uint64_t FFlushed = 0;
  bool FKernelCopy = true;
  uint64_t FKernelCopied = 0;
};
