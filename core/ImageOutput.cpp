#include "core/ImageOutput.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TImageOutput::TImageOutput(TFileStream& stream) : FStream(stream), FBuffer(kBufferSize) {}

void TImageOutput::Flush() {
  if (FFill == 0) return;
  FStream.PWrite(FBuffer.data(), FFill, FFlushed);
  FFlushed += FFill;
  FFill = 0;
}

void TImageOutput::Append(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    if (FFill == FBuffer.size()) Flush();
    const size_t take = std::min(n, FBuffer.size() - FFill);
    std::memcpy(FBuffer.data() + FFill, p, take);
    FFill += take;
    p += take;
    n -= take;
  }
}

void TImageOutput::AppendZeros(uint64_t n) {
  while (n > 0) {
    if (FFill == FBuffer.size()) Flush();
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n, FBuffer.size() - FFill));
    std::memset(FBuffer.data() + FFill, 0, take);
    FFill += take;
    n -= take;
  }
}

uint8_t* TImageOutput::Reserve(size_t n) {
  if (n > FBuffer.size()) throw std::length_error("reserve beyond the image buffer");
  if (FBuffer.size() - FFill < n) Flush();
  return FBuffer.data() + FFill;
}

void TImageOutput::Commit(size_t n) {
  FFill += n;
}

void TImageOutput::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  if (offset + data.size() > Size()) throw std::out_of_range("write beyond the image's end");
  size_t onDisk = 0;
  if (offset < FFlushed) {
    onDisk = static_cast<size_t>(std::min<uint64_t>(data.size(), FFlushed - offset));
    FStream.PWrite(data.data(), onDisk, offset);
  }
  if (onDisk < data.size()) {
    const uint64_t at = offset + onDisk - FFlushed;
    std::memcpy(FBuffer.data() + at, data.data() + onDisk, data.size() - onDisk);
  }
}
