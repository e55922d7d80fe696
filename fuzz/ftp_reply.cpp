// The FTP client's reply reading (single and multi-line replies, the log-in, the current folder, the
// passive address, the exchange of a listing, a download and an upload) against a peer on loopback
// that answers every command from the input. Input: one mode byte (bit 0: passive), then the control
// bytes the peer sends, then after the first NUL the bytes it sends on every data connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/FtpClient.h"

namespace {

bool gIsolated = false;
int gListener = -1;
int gPort = 0;
constexpr int kWaitMs = 2000;

// Inside a network of our own the peer takes a fixed port, so a passive reply in the input can name it.
constexpr int kFixedPort = 2121;

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(size_t(n));
  }
}

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kWaitMs) == 1;
}

// One data connection: the data bytes out, then whatever the client sends until it closes.
void ServeData(int fd, std::string_view data) {
  SendAll(fd, data);
  ::shutdown(fd, SHUT_WR);
  char buf[4096];
  while (Readable(fd) && ::recv(fd, buf, sizeof buf, 0) > 0) {}
  ::close(fd);
}

void ConnectBack(const std::string& line, std::string_view data) {
  unsigned v[6];
  if (std::sscanf(line.c_str() + 5, "%u,%u,%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
    return;
  if (v[0] != 127 || v[4] > 255 || v[5] > 255) return;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(v[4] * 256 + v[5]));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
    ServeData(fd, data);
  else
    ::close(fd);
}

void Peer(std::string_view control, std::string_view data) {
  if (!Readable(gListener)) return;
  const int fd = ::accept4(gListener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  SendAll(fd, control);
  ::shutdown(fd, SHUT_WR);
  std::string lines;
  for (;;) {
    pollfd p[2] = {{fd, POLLIN, 0}, {gListener, POLLIN, 0}};
    if (::poll(p, 2, kWaitMs) <= 0) break;
    if (p[1].revents & POLLIN) {
      const int d = ::accept4(gListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (d >= 0) ServeData(d, data);
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      lines.append(buf, size_t(n));
      for (size_t nl; (nl = lines.find('\n')) != std::string::npos; lines.erase(0, nl + 1))
        if (lines.compare(0, 5, "PORT ") == 0) ConnectBack(lines.substr(0, nl), data);
    }
  }
  ::close(fd);
}

// Connections an earlier input left waiting are closed, so each input meets a fresh peer.
void DropWaiting() {
  pollfd p{gListener, POLLIN, 0};
  while (::poll(&p, 1, 0) == 1) {
    const int fd = ::accept4(gListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) break;
    ::close(fd);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gIsolated = fuzz::IsolateNetwork();
  gListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(gListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(gIsolated ? kFixedPort : 0);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(gListener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(gListener, 8) != 0 ||
      ::getsockname(gListener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    fuzz::Fail(__FILE__, __LINE__, "the peer can listen on loopback", std::strerror(errno));
  gPort = ntohs(a.sin_port);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t nul = all.find('\0');
  const std::string_view control = all.substr(0, nul);
  const std::string_view dataBytes = nul == all.npos ? std::string_view() : all.substr(nul + 1);
  // Outside a network of our own a passive address could lead to another program's port.
  const bool passive = gIsolated && (data[0] & 1);

  DropWaiting();
  std::thread peer(Peer, control, dataBytes);
  {
    TFtpClient client;
    client.Host = "127.0.0.1";
    client.Port = gPort;
    client.Username = "fuzz";
    client.Password = "fuzz";
    client.Passive = passive;
    client.ReadTimeoutMs = kWaitMs;
    const auto replied = [&] {
      const TFtpReply& r = client.LastReply();
      FUZZ_CHECK(r.Code >= 0 && r.Code <= 999 && !r.Text.empty() && r.Text.size() <= control.size() + 1);
    };
    fuzz::Step([&] {
      client.Connect(kWaitMs);
      replied();
    });
    fuzz::Step([&] {
      const std::string dir = client.RetrieveCurrentDir();
      FUZZ_CHECK(dir.find('"') == std::string::npos);
    });
    fuzz::Step([&] { client.ChangeDir("games"); });
    fuzz::Step([&] { client.MakeDir("new"); });
    fuzz::Step([&] { client.Rename("a", "b"); });
    fuzz::Step([&] {
      client.List();
      FUZZ_CHECK(client.ListingText() == dataBytes);
      FUZZ_CHECK(client.DirectoryListing().size() <= dataBytes.size());
    });
    fuzz::Step([&] {
      std::string got;
      const uint64_t n = client.Get("file", [&](const char* p, size_t k) { got.append(p, k); });
      FUZZ_CHECK(n == got.size() && got == dataBytes);
    });
    fuzz::Step([&] {
      std::string bytes(100, 'u');
      size_t at = 0;
      client.PutStreamWindow(
          "STOR up",
          [&](void* p, size_t k) {
            k = std::min(k, bytes.size() - at);
            std::memcpy(p, bytes.data() + at, k);
            at += k;
            return k;
          },
          bytes.size());
    });
    client.Connected();
  }
  peer.join();
  return 0;
}
