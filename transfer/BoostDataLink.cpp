/*
 * Opens an IPv4 TCP connection from a chosen local address and port and pushes whole buffers
 * through it. Open first drops a connection left from before, so one object can serve several in
 * turn, and SendAll needs an Open that succeeded. The descriptor is the only state, with -1
 * meaning closed.
 */
#include "transfer/BoostDataLink.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace upload {
namespace {

sockaddr_in Resolve(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); rc != 0 || !found)
    throw EZevroError("Cannot resolve \"" + host + "\". " + ::gai_strerror(rc));
  sockaddr_in addr = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
  ::freeaddrinfo(found);
  // getaddrinfo was given no service, so its result carries no port; it is filled in here in
  // network byte order.
  addr.sin_port = htons(uint16_t(port));
  return addr;
}

}  // namespace

void TBoostDataLink::Open(const std::string& host, int port, const std::string& localAddress, int localPort) {
  Close();
  sockaddr_in peer = Resolve(host, port);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(uint16_t(localPort));
  // Checked before the socket is made, so a bad address throws with nothing to release.
  if (::inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr) != 1)
    throw EZevroError("Invalid local address \"" + localAddress + "\"");
  FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FFd < 0) throw EZevroError(std::string("Socket Error: ") + std::strerror(errno));
  int one = 1;
  ::setsockopt(FFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(FFd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    // Close may change errno, so the bind error is kept first.
    int err = errno;
    Close();
    throw EZevroError("Socket Error: cannot bind " + localAddress + ":" + std::to_string(localPort) + ". " +
                      std::strerror(err));
  }
  int rc;
  do rc = ::connect(FFd, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    Close();
    throw EZevroError("Socket Error: cannot connect to " + host + ":" + std::to_string(port) + ". " +
                      std::strerror(err));
  }
}

void TBoostDataLink::SendAll(const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a peer that has gone into an error to throw, where SIGPIPE would by
    // default end the process. A short send is normal: if 600 of 1000 bytes go, the next round
    // sends the other 400.
    ssize_t n = ::send(FFd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EZevroError(std::string("Socket Error: the data connection broke. ") + std::strerror(errno));
    data += n;
    size -= std::size_t(n);
  }
}

void TBoostDataLink::Close() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
}

}  // namespace upload
