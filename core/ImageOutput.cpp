#include "core/ImageOutput.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TImageOutput::TImageOutput(TFileStream stream) : stream_(std::move(stream)), buffer_(kBufferSize) {}

void TImageOutput::Flush() {
  if (fill_ == 0) return;
  stream_.PWrite(buffer_.data(), fill_, flushed_);
  flushed_ += fill_;
  fill_ = 0;
}

void TImageOutput::Append(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    if (fill_ == buffer_.size()) Flush();
    const size_t take = std::min(n, buffer_.size() - fill_);
    std::memcpy(buffer_.data() + fill_, p, take);
    fill_ += take;
    p += take;
    n -= take;
  }
}

void TImageOutput::AppendZeros(uint64_t n) {
  while (n > 0) {
    if (fill_ == buffer_.size()) Flush();
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n, buffer_.size() - fill_));
    std::memset(buffer_.data() + fill_, 0, take);
    fill_ += take;
    n -= take;
  }
}

uint8_t* TImageOutput::Reserve(size_t n) {
  if (n > buffer_.size()) throw std::length_error("reserve beyond the image buffer");
  if (buffer_.size() - fill_ < n) Flush();
  return buffer_.data() + fill_;
}

void TImageOutput::Commit(size_t n) {
  fill_ += n;
}

void TImageOutput::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  if (offset + data.size() > Size()) throw std::out_of_range("write beyond the image's end");
  size_t onDisk = 0;
  if (offset < flushed_) {
    onDisk = static_cast<size_t>(std::min<uint64_t>(data.size(), flushed_ - offset));
    stream_.PWrite(data.data(), onDisk, offset);
  }
  if (onDisk < data.size()) {
    const uint64_t at = offset + onDisk - flushed_;
    std::memcpy(buffer_.data() + at, data.data() + onDisk, data.size() - onDisk);
  }
}
