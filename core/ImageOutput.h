#pragma once
// The image file being built: appended to through one large buffer, so data goes to disk in big
// sequential writes whatever size the pieces come in. The few backward writes (a table rewritten
// once its sub-folders are placed, sectors 16 and 17) patch the buffer when the bytes are still in
// it and go to the file otherwise.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/FileStream.h"

class TImageOutput {
 public:
  static constexpr size_t kBufferSize = 1 << 20;

  // Writes to `stream`, which outlives it.
  explicit TImageOutput(TFileStream& stream);
  TImageOutput(const TImageOutput&) = delete;
  TImageOutput& operator=(const TImageOutput&) = delete;

  // Bytes appended so far (written or still buffered): the image's current end.
  uint64_t Size() const { return FFlushed + FFill; }

  void Append(const void* data, size_t n);
  void AppendZeros(uint64_t n);
  // Room for `n` bytes (at most kBufferSize) at the end, to be filled in place and then taken in
  // with Commit(count); saves a copy when a source reads straight into the image.
  uint8_t* Reserve(size_t n);
  void Commit(size_t n);
  // Writes over bytes already appended.
  void WriteAt(uint64_t offset, std::span<const uint8_t> data);
  void Flush();

 private:
  TFileStream& FStream;
  std::vector<uint8_t> FBuffer;
  size_t FFill = 0;
  uint64_t FFlushed = 0;
};
