#pragma once
// A file opened for one operation (POSIX descriptor, closed by the destructor). Only regular files are
// opened: a pipe, socket or device is refused ("... Not a regular file") without waiting on it.
// Failures throw EZevroError with the file's name and the system's reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/UniqueFd.h"

// Throws "Cannot <verb> file "<path>". <the system's text for err>", the form of every file error.
[[noreturn]] void ThrowFileError(const char* verb, const std::string& path, int err);
[[noreturn]] void ThrowFileError(const char* verb, const std::string& path, const std::string& reason);

class TFileStream {
 public:
  // "Cannot open file "%s". %s"
  static TFileStream OpenRead(const std::string& path);
  static TFileStream OpenReadWrite(const std::string& path);
  // Creates or truncates; a link at path is replaced by a new file rather than followed.
  // "Cannot create file "%s". %s"
  static TFileStream Create(const std::string& path);
  // Takes ownership of an open descriptor (one made by mkstemp, say); messages name `path`.
  static TFileStream Adopt(int fd, std::string path) { return TFileStream(fd, std::move(path)); }

  TFileStream(TFileStream&& other) noexcept = default;
  TFileStream& operator=(TFileStream&& other) noexcept = default;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  ~TFileStream();

  // Reads up to n bytes at the position; fewer only at the end of the file.
  size_t Read(void* buf, size_t n);
  // Reads exactly n bytes or throws.
  void ReadExact(void* buf, size_t n);
  // Writes all n bytes or throws.
  void Write(const void* buf, size_t n);
  // At an offset, without moving the position; PRead gives fewer bytes only at the end of the file.
  size_t PRead(void* buf, size_t n, uint64_t offset);
  void PWrite(const void* buf, size_t n, uint64_t offset);
  void Seek(uint64_t pos);
  uint64_t Position() const;
  uint64_t Size() const;
  void Truncate(uint64_t size);
  // Flushes to the device (before a rename that replaces another file).
  void Sync();
  void Close();

  int Fd() const { return FFd.Get(); }
  const std::string& Path() const { return FPath; }

  // The whole content of a small file (a picture, a key); open and read failures throw as above.
  static std::string ReadAll(const std::string& path);

 private:
  TFileStream(int fd, std::string path) : FFd(fd), FPath(std::move(path)) {}
  [[noreturn]] void Fail(const char* what, int err) const;

  TUniqueFd FFd;
  std::string FPath;
};
