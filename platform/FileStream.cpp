/*
 * Wraps one descriptor in blocking, whole-count reads and writes, with every failure thrown as an
 * EZevroError that names the path. Opening goes through OpenOrThrow, which admits only regular
 * files, and the transfer methods share TransferAll, which hides short and interrupted system
 * calls. Read, Write and Seek share the descriptor's file position, while PRead and PWrite leave
 * it alone.
 */
#include "platform/FileStream.h"

#include "platform/Errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

void ThrowFileError(const char* verb, const std::string& path, int err) {
  ThrowFileError(verb, path, SystemErrorText(err));
}

void ThrowFileError(const char* verb, const std::string& path, const std::string& reason) {
  throw EZevroError(std::string("Cannot ") + verb + " file \"" + path + "\". " + reason);
}

namespace {

// Opens without waiting: a pipe or a device chosen as a file would otherwise block the open (a pipe
// until some writer comes) or the reads. Only regular files are taken.
int OpenOrThrow(const std::string& path, int flags, const char* verb) {
  // Held by an owner until Release, so the throws below don't leak the descriptor.
  TUniqueFd fd;
  do {
    fd.Reset(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666));
  } while (!fd.IsOpen() && errno == EINTR);
  if (!fd.IsOpen()) ThrowFileError(verb, path, errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) ThrowFileError(verb, path, errno);
  if (!S_ISREG(st.st_mode)) {
    // A folder can be opened read-only without an error, so it is caught here and reported with
    // the system's own text.
    if (S_ISDIR(st.st_mode)) ThrowFileError(verb, path, EISDIR);
    ThrowFileError(verb, path, std::string("Not a regular file"));
  }
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return fd.Release();
}

}  // namespace

TFileStream TFileStream::OpenRead(const std::string& path) {
  return TFileStream(OpenOrThrow(path, O_RDONLY, "open"), path);
}

TFileStream TFileStream::OpenReadWrite(const std::string& path) {
  return TFileStream(OpenOrThrow(path, O_RDWR, "open"), path);
}

TFileStream TFileStream::Create(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, so the link is removed and its target stays untouched.
  // O_NOFOLLOW below makes the open fail if a link is there again by then.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0)
    ThrowFileError("create", path, errno);
  return TFileStream(OpenOrThrow(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, "create"), path);
}

std::string TFileStream::ReadAll(const std::string& path) {
  TFileStream f = OpenRead(path);
  std::string bytes(f.Size(), '\0');
  // If the file shrank after its size was taken, this throws; bytes added since then are not read.
  // An empty file gives an empty string.
  f.ReadExact(bytes.data(), bytes.size());
  return bytes;
}

TFileStream::~TFileStream() = default;

void TFileStream::Close() {
  FFd.Reset();
}

void TFileStream::Fail(const char* what, int err) const {
  ThrowFileError(what, FPath, err);
}

// Repeats a read or write call until n bytes are done; a read stops early at the end of the file.
template <class Call>
static size_t TransferAll(const TFileStream& f, Call call, size_t n, bool writing) {
  size_t done = 0;
  while (done < n) {
    // The call gets the count done so far and continues from there: for 10 bytes, reads of 6 and 4
    // return 10, while 6 and then 0 return 6.
    const ssize_t r = call(done);
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(writing ? "write" : "read", f.Path(), errno);
    }
    if (r == 0) {
      // A write that makes no progress is reported as a full disk; repeating it could loop
      // forever.
      if (writing) ThrowFileError("write", f.Path(), ENOSPC);
      break;
    }
    done += size_t(r);
  }
  return done;
}

size_t TFileStream::Read(void* buf, size_t n) {
  auto* p = static_cast<char*>(buf);
  return TransferAll(
      *this, [&](size_t done) { return ::read(FFd.Get(), p + done, n - done); }, n, false);
}

void TFileStream::ReadExact(void* buf, size_t n) {
  // A short read sets no errno, so EIO stands in as the reason.
  if (Read(buf, n) != n) Fail("read", EIO);
}

void TFileStream::Write(const void* buf, size_t n) {
  auto* p = static_cast<const char*>(buf);
  TransferAll(
      *this, [&](size_t done) { return ::write(FFd.Get(), p + done, n - done); }, n, true);
}

size_t TFileStream::PRead(void* buf, size_t n, uint64_t offset) {
  auto* p = static_cast<char*>(buf);
  return TransferAll(
      *this, [&](size_t done) { return ::pread(FFd.Get(), p + done, n - done, off_t(offset + done)); }, n,
      false);
}

void TFileStream::PWrite(const void* buf, size_t n, uint64_t offset) {
  auto* p = static_cast<const char*>(buf);
  TransferAll(
      *this, [&](size_t done) { return ::pwrite(FFd.Get(), p + done, n - done, off_t(offset + done)); }, n,
      true);
}

void TFileStream::Seek(uint64_t pos) {
  if (::lseek(FFd.Get(), off_t(pos), SEEK_SET) < 0) Fail("seek in", errno);
}

uint64_t TFileStream::Position() const {
  // Moving by 0 from the current place changes nothing and returns the position.
  const off_t p = ::lseek(FFd.Get(), 0, SEEK_CUR);
  if (p < 0) Fail("seek in", errno);
  return uint64_t(p);
}

uint64_t TFileStream::Size() const {
  struct stat st {};
  if (::fstat(FFd.Get(), &st) != 0) Fail("read", errno);
  return uint64_t(st.st_size);
}

void TFileStream::Truncate(uint64_t size) {
  // A size beyond the end extends the file with zero bytes. The position doesn't move.
  if (::ftruncate(FFd.Get(), off_t(size)) != 0) Fail("write", errno);
}

void TFileStream::Sync() {
  if (::fsync(FFd.Get()) != 0) Fail("write", errno);
}
