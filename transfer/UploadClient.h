#pragma once
// The FTP client operations the uploads rely on, as one seam over the platform's client. Every call
// throws EZevroError with the server's text or the socket's reason when it fails.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace upload {

struct IUploadClient {
  virtual ~IUploadClient() = default;
  virtual bool Connected() = 0;
  // Connect and log in; `timeoutSeconds` below 1 means no time-out, else seconds.
  virtual void Connect(int timeoutSeconds) = 0;
  // Close the control connection without QUIT.
  virtual void Disconnect() = 0;
  // Send `line` and read its reply; a code outside `accepted` throws. Returns the code.
  virtual int Command(const std::string& line, std::initializer_list<int> accepted) = 0;
  // Send `line` without reading a reply.
  virtual void WriteLine(const std::string& line) = 0;
  // The text lines of the last reply, without their code.
  virtual std::vector<std::string> LastReplyLines() = 0;
  virtual void ChangeDir(const std::string& path) = 0;  // CWD, 200 or 250
  virtual std::string CurrentDir() = 0;                 // PWD: the text between the first two quotes
  virtual std::vector<std::string> ListNames() = 0;     // LIST of the current folder: the items' names
  virtual void StoreFile(const std::string& localPath, const std::string& remotePath) = 0;
  virtual void StoreEmpty(const std::string& remotePath) = 0;
  // "STOR ..." of exactly `count` bytes read from `fd` at its current position.
  virtual void StoreWindow(const std::string& command, int fd, uint64_t count) = 0;
  // The control connection's own local address (numeric) and the server's host, while connected.
  virtual std::string LocalAddress() = 0;
  virtual std::string Host() = 0;
  // Called during every data transfer with the bytes of that transfer so far; may throw EAbort.
  std::function<void(uint64_t)> OnWork;
};

}  // namespace upload
