#pragma once
// The plain TCP connection that carries a bulk upload's bytes: from a fixed local address and port
// to the port the server named. Every socket of it sets SO_REUSEADDR so the next job can bind the same
// local port at once.
#include <cstddef>
#include <string>

namespace upload {

class TBoostDataLink {
 public:
  TBoostDataLink() = default;
  TBoostDataLink(const TBoostDataLink&) = delete;
  TBoostDataLink& operator=(const TBoostDataLink&) = delete;
  ~TBoostDataLink() { Close(); }

  // Throws EZevroError naming the address when binding or connecting fails.
  void Open(const std::string& host, int port, const std::string& localAddress, int localPort);
  // Sends every byte or throws EZevroError (a broken connection fails the job).
  void SendAll(const char* data, std::size_t size);
  void Close();
  bool IsOpen() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

}  // namespace upload
