#pragma once
// The one owner of a POSIX descriptor: closes it when it goes, hands it on when moved.
#include <unistd.h>

#include <utility>

class TUniqueFd {
 public:
  TUniqueFd() = default;
  explicit TUniqueFd(int fd) : FFd(fd) {}
  TUniqueFd(TUniqueFd&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TUniqueFd& operator=(TUniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.FFd, -1));
    return *this;
  }
  TUniqueFd(const TUniqueFd&) = delete;
  TUniqueFd& operator=(const TUniqueFd&) = delete;
  ~TUniqueFd() { Reset(); }

  int Get() const { return FFd; }
  bool IsOpen() const { return FFd >= 0; }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(FFd, -1); }
  // Closes the descriptor held (if any) and takes `fd`.
  void Reset(int fd = -1) noexcept {
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
  }
  // Closes now; false when the system reports a failure (errno says which), as a late write error.
  bool Close() {
    const int fd = std::exchange(FFd, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int FFd = -1;
};
