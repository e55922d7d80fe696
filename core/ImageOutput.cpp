/*
 * Appends bytes to a growing file through one fixed buffer, or by a kernel copy that bypasses it.
 * FFlushed counts the bytes in the file and FFill those waiting behind them, so the buffer's first
 * byte belongs at file offset FFlushed. Writes give explicit offsets. Nothing flushes on
 * destruction, so the owner must call Flush at the end.
 */
#include "core/ImageOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

TImageOutput::TImageOutput(TFileStream& stream, bool kernelCopy)
    : FStream(stream), FBuffer(kBufferSize), FKernelCopy(kernelCopy) {}

void TImageOutput::Flush() {
  if (FFill == 0) return;
  FStream.PWrite(FBuffer.data(), FFill, FFlushed);
  FFlushed += FFill;
  FFill = 0;
}

void TImageOutput::Append(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    // Flushing a full buffer first leaves room for at least one byte, so each round makes
    // progress.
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

size_t TImageOutput::AppendFrom(TFileStream& source, uint64_t offset, size_t n, bool inKernel) {
  size_t done = 0;
  if (inKernel && FKernelCopy) {
    bool ended = false;
    // The kernel may stop early because it cannot copy between these files; the buffer then takes
    // over at offset + done. If the source ended instead, there is nothing left to read.
    done = KernelFrom(source, offset, n, ended);
    if (ended) return done;
  }
  return done + BufferedFrom(source, offset + done, n - done);
}

size_t TImageOutput::BufferedFrom(TFileStream& source, uint64_t offset, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (FFill == FBuffer.size()) Flush();
    const size_t want = std::min(n - done, FBuffer.size() - FFill);
    const size_t got = source.PRead(FBuffer.data() + FFill, want, offset + done);
    FFill += got;
    done += got;
    if (got < want) break;  // the source ends here
  }
  return done;
}

size_t TImageOutput::KernelFrom(TFileStream& source, uint64_t offset, size_t n, bool& sourceEnded) {
  Flush();  // the kernel writes at the file's end, which must be the image's end
  // copy_file_range advances both offsets itself and leaves the files' own positions alone.
  loff_t in = static_cast<loff_t>(offset), out = static_cast<loff_t>(FFlushed);
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::copy_file_range(source.Fd(), &in, FStream.Fd(), &out, n - done, 0);
    if (r > 0) {
      done += static_cast<size_t>(r);
      continue;
    }
    if (r == 0) {
      sourceEnded = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
      FKernelCopy = false;  // not between these files (another file system, say): through the buffer
      break;
    }
    // Read or write failed: name the image when its side cannot be written, the source otherwise.
    const int err = errno;
    // Bytes copied before the failure are counted, so Size() still matches the file when the
    // exception leaves.
    FFlushed += done;
    FKernelCopied += done;
    if (err == ENOSPC || err == EFBIG || err == EDQUOT) ThrowFileError("write", FStream.Path(), err);
    ThrowFileError("read", source.Path(), err);
  }
  FFlushed += done;
  FKernelCopied += done;
  return done;
}

void TImageOutput::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  if (offset + data.size() > Size()) throw std::out_of_range("write beyond the image's end");
  size_t onDisk = 0;
  if (offset < FFlushed) {
    onDisk = static_cast<size_t>(std::min<uint64_t>(data.size(), FFlushed - offset));
    for (size_t at = 0; at < onDisk; at += kBufferSize)
      FStream.PWrite(data.data() + at, std::min(kBufferSize, onDisk - at), offset + at);
  }
  if (onDisk < data.size()) {
    // Example: with FFlushed 131072, writing 2048 bytes at 130048 sends 1024 to the file and the
    // other 1024 to buffer position 0.
    const uint64_t at = offset + onDisk - FFlushed;
    std::memcpy(FBuffer.data() + at, data.data() + onDisk, data.size() - onDisk);
  }
}

void TImageOutput::CutTo(uint64_t size) {
  if (size > Size()) throw std::out_of_range("cut beyond the image's end");
  // A cut inside the buffer only lowers FFill; a deeper one drops the buffer and shortens the
  // file.
  if (size >= FFlushed) {
    FFill = static_cast<size_t>(size - FFlushed);
    return;
  }
  FFill = 0;
  FStream.Truncate(size);
  FFlushed = size;
}
