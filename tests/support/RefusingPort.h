#pragma once
// A loopback port that refuses every connection for the object's life: a socket bound to it that never
// listens. A listener closed again at once does not do: with the tests running side by side another
// server may be handed the freed port, and a connect to a free port of the ephemeral range can even
// meet itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

class TRefusingPort {
 public:
  TRefusingPort() {
    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (FFd < 0 || ::bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      if (FFd >= 0) ::close(FFd);
      throw std::runtime_error("no loopback port to refuse connections on");
    }
    FPort = ntohs(a.sin_port);
  }
  ~TRefusingPort() { ::close(FFd); }
  TRefusingPort(const TRefusingPort&) = delete;
  TRefusingPort& operator=(const TRefusingPort&) = delete;

  int Port() const { return FPort; }

 private:
  int FFd = -1;
  int FPort = 0;
};
