/*
 * Blocking TCP connections and listeners in which poll bounds the waits for connecting, sending,
 * receiving and accepting. Connect resolves a host, tries its addresses in turn and returns a
 * stream; TTcpListener::Accept yields the same kind of stream, and both build it through Adopt.
 * MsLeft and WaitFor supply the timing, and a time-out of zero or less means no limit throughout.
 * Failures are raised as EZevroError with the other end named where it is known, except in
 * TrySendAll, which reports them as false.
 */
#include "platform/TcpStream.h"

#include "platform/Errors.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left of a wait that started at Start; -1 = unbounded.
int MsLeft(Clock::time_point start, int timeoutMs) {
  // poll takes -1 as an endless wait. A limited wait that has run out gives 0 instead, and callers
  // must keep the two apart.
  if (timeoutMs <= 0) return -1;
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  return spent >= timeoutMs ? 0 : static_cast<int>(timeoutMs - spent);
}

// Waits for Events on Fd; false on time-out. Retries on EINTR with the remaining time.
bool WaitFor(int fd, short events, int timeoutMs) {
  // Taken once, outside the loop, so that repeated signals do not lengthen the wait.
  auto start = Clock::now();
  for (;;) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, MsLeft(start, timeoutMs));
    // An error or hang-up also counts as ready; the caller's next socket call then brings out the
    // reason.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) throw EZevroError("Socket wait failed. " + SystemErrorText(errno));
  }
}

// 30000 gives "30 s", 1500 gives "1500 ms".
std::string SecondsText(int ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

void SetNonBlocking(int fd, bool on) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

struct AddrInfoList {
  addrinfo* List = nullptr;
  ~AddrInfoList() {
    if (List) ::freeaddrinfo(List);
  }
};

// Null selects the system's getaddrinfo. The pointer is not synchronized, so it must not be
// changed while another thread connects. A replacement's list is released with freeaddrinfo and
// has to be allocated to suit.
THostLookup gLookup = nullptr;

}  // namespace

void SetHostLookup(THostLookup lookup) {
  gLookup = lookup;
}

std::string SocketAddressText(const void* sockaddrPtr) {
  const auto* sa = static_cast<const sockaddr*>(sockaddrPtr);
  char buf[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
  } else if (sa->sa_family == AF_INET6) {
    const auto* s6 = reinterpret_cast<const sockaddr_in6*>(sa);
    // An IPv4 peer on an IPv6 socket shows up as a mapped address. Its last four bytes, from index
    // 12, are printed in IPv4 form, so the same host gives the same text on either kind of socket.
    if (IN6_IS_ADDR_V4MAPPED(&s6->sin6_addr)) {
      ::inet_ntop(AF_INET, &s6->sin6_addr.s6_addr[12], buf, sizeof buf);
    } else {
      ::inet_ntop(AF_INET6, &s6->sin6_addr, buf, sizeof buf);
    }
  }
  // Still empty for a family other than IPv4 and IPv6.
  return buf;
}

static int SocketPort(const sockaddr_storage& ss) {
  if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(ss).sin_port);
  if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(ss).sin6_port);
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// TTcpStream

TTcpStream::~TTcpStream() {
  Close();
}

TTcpStream::TTcpStream(TTcpStream&& other) noexcept = default;
TTcpStream& TTcpStream::operator=(TTcpStream&& other) noexcept = default;

void TTcpStream::Close() {
  FFd.Reset();
}

// Takes ownership of fd. TCP_NODELAY sends small writes at once instead of holding them back to be
// merged.
TTcpStream TTcpStream::Adopt(int fd, std::string description) {
  TTcpStream s;
  s.FFd.Reset(fd);
  s.FDescription = std::move(description);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return s;
}

// Tries the resolved addresses in order within one shared time limit. A refused or unreachable
// address leads on to the next; a time-out or a failed local bind ends the whole attempt.
TTcpStream TTcpStream::Connect(const std::string& host, int port, int timeoutMs,
                               const std::string& localAddress, int localPort, bool reuseAddress) {
  std::string where = host + ":" + std::to_string(port);
  if (host.empty()) throw EZevroError("No host address given for the connection");
  if (port <= 0 || port > 65535) throw EZevroError("Invalid port number " + std::to_string(port));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  AddrInfoList res;
  std::string service = std::to_string(port);
  int gai = (gLookup ? gLookup : ::getaddrinfo)(host.c_str(), service.c_str(), &hints, &res.List);
  if (gai != 0) {
    throw EZevroError("Cannot resolve the host \"" + host + "\". " + ::gai_strerror(gai));
  }
  // A bound local address decides the family: a host's addresses of the other family cannot be
  // reached from it (a name may give IPv6 first and the control connection's address is IPv4).
  int family = AF_UNSPEC;
  if (!localAddress.empty()) {
    // The larger of the two address types, so either inet_pton call can write into it.
    in6_addr probe;
    family = ::inet_pton(AF_INET, localAddress.c_str(), &probe) == 1    ? AF_INET
             : ::inet_pton(AF_INET6, localAddress.c_str(), &probe) == 1 ? AF_INET6
                                                                        : AF_UNSPEC;
    if (family == AF_UNSPEC) throw EZevroError("Invalid local address \"" + localAddress + "\"");
  }
  // The clock starts after the name lookup, whose duration therefore does not count against
  // timeoutMs.
  auto start = Clock::now();
  std::string lastError;
  for (addrinfo* ai = res.List; ai; ai = ai->ai_next) {
    // A skipped address leaves lastError empty, which is how the end of the function recognizes
    // that no address of the right family existed.
    if (family != AF_UNSPEC && ai->ai_family != family) continue;
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      lastError = SystemErrorText(errno);
      continue;
    }
    // From here on the stream owns the socket, so each continue or throw below closes it.
    TTcpStream s = Adopt(fd, where);
    // Has to be set before bind to have an effect on it.
    if (reuseAddress) {
      int one = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    // Either part may be given alone: an empty address binds to the wildcard address, and port 0
    // lets the system choose a port.
    if (!localAddress.empty() || localPort != 0) {
      addrinfo lh{};
      lh.ai_family = ai->ai_family;
      lh.ai_socktype = SOCK_STREAM;
      lh.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
      AddrInfoList local;
      std::string lport = std::to_string(localPort);
      const std::string bindWhere = (localAddress.empty() ? std::string("*") : localAddress) + ":" + lport;
      if (int r = ::getaddrinfo(localAddress.empty() ? nullptr : localAddress.c_str(), lport.c_str(), &lh,
                                &local.List)) {
        throw EZevroError("Cannot bind the local address " + bindWhere + ". " + ::gai_strerror(r));
      }
      if (::bind(fd, local.List->ai_addr, local.List->ai_addrlen) != 0) {
        throw EZevroError("Cannot bind the local address " + bindWhere + ". " + SystemErrorText(errno));
      }
    }
    // On a blocking socket connect would wait as long as the system likes; non-blocking, it
    // returns EINPROGRESS and the wait can be bounded.
    SetNonBlocking(fd, true);
    int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (r != 0 && errno != EINPROGRESS) {
      lastError = SystemErrorText(errno);
      continue;
    }
    if (r != 0) {
      int left = MsLeft(start, timeoutMs);
      // The test for 0 must come first, because WaitFor would take 0 as no limit and wait forever.
      if (left == 0 || !WaitFor(fd, POLLOUT, left)) {
        throw EZevroError("Connecting to " + where + " timed out after " + SecondsText(timeoutMs));
      }
      // The socket becomes writable on failure as well as on success; only SO_ERROR tells which it
      // was.
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) {
        lastError = SystemErrorText(err);
        continue;
      }
    }
    // Back to blocking mode; sending and receiving ask for non-blocking behaviour call by call.
    SetNonBlocking(fd, false);
    return s;
  }
  if (lastError.empty() && family != AF_UNSPEC)
    throw EZevroError("Cannot connect to " + where + " from " + localAddress +
                      ": the host has no address of that kind");
  throw EZevroError("Cannot connect to " + where + ". " + (lastError.empty() ? "No address" : lastError));
}

// The time-out applies to each wait for buffer space and not to the whole transfer, so a slow but
// steady peer can take longer than timeoutMs in total.
void TTcpStream::SendAll(const void* data, size_t size, int timeoutMs) {
  if (!FFd.IsOpen()) throw EZevroError("Not connected");
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (!WaitFor(FFd.Get(), POLLOUT, timeoutMs)) {
      throw EZevroError("Sending to " + FDescription + " timed out after " + SecondsText(timeoutMs));
    }
    // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE that would end the
    // process. MSG_DONTWAIT lets send take only the part that fits, and the loop goes on with the
    // rest.
    ssize_t n = ::send(FFd.Get(), p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      throw EZevroError("The connection to " + FDescription + " was broken. " + SystemErrorText(errno));
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

// On false, part of the data may already have been sent.
bool TTcpStream::TrySendAll(const void* data, size_t size, int timeoutMs) noexcept {
  try {
    SendAll(data, size, timeoutMs);
    return true;
  } catch (...) {
    return false;
  }
}

// Returns as soon as some bytes are there, possibly fewer than size. For a nonzero size, 0 means
// that the peer has finished sending.
size_t TTcpStream::Receive(void* data, size_t size, int timeoutMs) {
  if (!FFd.IsOpen()) throw EZevroError("Not connected");
  for (;;) {
    if (!WaitFor(FFd.Get(), POLLIN, timeoutMs)) {
      throw EZevroError("No answer from " + FDescription + " within " + SecondsText(timeoutMs));
    }
    ssize_t n = ::recv(FFd.Get(), data, size, MSG_DONTWAIT);
    if (n >= 0) return static_cast<size_t>(n);
    // Readiness can prove false by the time of the read; the wait then starts again with the full
    // time-out.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    throw EZevroError("The connection to " + FDescription + " was broken. " + SystemErrorText(errno));
  }
}

// Closes only the sending direction: the peer reads end of file, while its remaining data can
// still be received.
void TTcpStream::ShutdownSend() {
  if (FFd.IsOpen()) ::shutdown(FFd.Get(), SHUT_WR);
}

bool TTcpStream::PeerStillOpen() {
  if (!FFd.IsOpen()) return false;
  pollfd p{FFd.Get(), POLLIN, 0};
  // A zero time-out makes this a momentary look. Nothing pending, or a failed poll, counts as
  // open.
  int r = ::poll(&p, 1, 0);
  if (r <= 0) return true;
  if (p.revents & (POLLERR | POLLNVAL)) return false;
  char c;
  // MSG_PEEK leaves the byte in place for the next Receive. A result of 0 is the peer's orderly
  // close.
  ssize_t n = ::recv(FFd.Get(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return true;  // unread data: still open
  if (n == 0) return false;
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// Sizes of zero or less leave the system's setting alone.
void TTcpStream::SetBufferSizes(int recvBytes, int sendBytes) {
  if (!FFd.IsOpen()) return;
  if (recvBytes > 0) ::setsockopt(FFd.Get(), SOL_SOCKET, SO_RCVBUF, &recvBytes, sizeof recvBytes);
  if (sendBytes > 0) ::setsockopt(FFd.Get(), SOL_SOCKET, SO_SNDBUF, &sendBytes, sizeof sendBytes);
}

// The local (Peer false) or remote end of a socket; false when there is none.
static bool EndOf(int fd, bool peer, sockaddr_storage& ss) {
  socklen_t len = sizeof ss;
  if (fd < 0) return false;
  sockaddr* sa = reinterpret_cast<sockaddr*>(&ss);
  // Fails for a socket without the requested end, such as a listener asked for its peer; the
  // callers then answer with an empty text or 0.
  return (peer ? ::getpeername(fd, sa, &len) : ::getsockname(fd, sa, &len)) == 0;
}

std::string TTcpStream::LocalAddress() const {
  sockaddr_storage ss{};
  return EndOf(FFd.Get(), false, ss) ? SocketAddressText(&ss) : "";
}

int TTcpStream::LocalPort() const {
  sockaddr_storage ss{};
  return EndOf(FFd.Get(), false, ss) ? SocketPort(ss) : 0;
}

std::string TTcpStream::PeerAddress() const {
  sockaddr_storage ss{};
  return EndOf(FFd.Get(), true, ss) ? SocketAddressText(&ss) : "";
}

int TTcpStream::PeerPort() const {
  sockaddr_storage ss{};
  return EndOf(FFd.Get(), true, ss) ? SocketPort(ss) : 0;
}

// ---------------------------------------------------------------------------------------------------
// TTcpListener

TTcpListener::~TTcpListener() {
  Close();
}

TTcpListener::TTcpListener(TTcpListener&& other) noexcept = default;
TTcpListener& TTcpListener::operator=(TTcpListener&& other) noexcept = default;

void TTcpListener::Close() {
  FFd.Reset();
}

// Accepts a numeric address only, and an empty one listens on the wildcard address. With port 0
// the system picks a free port, which Port() then reports.
TTcpListener TTcpListener::Listen(const std::string& address, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  AddrInfoList res;
  std::string service = std::to_string(port);
  if (::getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &res.List) != 0) {
    throw EZevroError("Cannot listen on the address \"" + address + "\"");
  }
  TTcpListener l;
  l.FFd.Reset(::socket(res.List->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!l.FFd.IsOpen()) throw EZevroError("Cannot open a listening socket. " + SystemErrorText(errno));
  int one = 1;
  ::setsockopt(l.FFd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // At most about four finished connections queue up until Accept fetches them.
  if (::bind(l.FFd.Get(), res.List->ai_addr, res.List->ai_addrlen) != 0 || ::listen(l.FFd.Get(), 4) != 0) {
    throw EZevroError("Cannot listen on " + address + ":" + service + ". " + SystemErrorText(errno));
  }
  return l;
}

TTcpStream TTcpListener::Accept(int timeoutMs, const std::string& requiredPeer) {
  // One limit covers the whole loop, so connections from strangers cannot extend the wait.
  auto start = Clock::now();
  for (;;) {
    int left = MsLeft(start, timeoutMs);
    if (left == 0 || !WaitFor(FFd.Get(), POLLIN, left)) {
      throw EZevroError("The server opened no data connection within " + SecondsText(timeoutMs));
    }
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // Owned at once, so a connection that is turned away below is closed when the loop goes round.
    TUniqueFd fd(::accept4(FFd.Get(), reinterpret_cast<sockaddr*>(&ss), &len, SOCK_CLOEXEC));
    if (!fd.IsOpen()) {
      // ECONNABORTED means that the caller gave up while still in the queue; the next one may be
      // good.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      throw EZevroError("Accepting the data connection failed. " + SystemErrorText(errno));
    }
    // Compared as text, so requiredPeer must be spelled as SocketAddressText writes it, with a
    // mapped IPv4 address in its IPv4 form.
    std::string peer = SocketAddressText(&ss);
    if (!requiredPeer.empty() && peer != requiredPeer) continue;  // a stranger: not our server
    return TTcpStream::Adopt(fd.Release(), peer + ":" + std::to_string(SocketPort(ss)));
  }
}

int TTcpListener::Port() const {
  sockaddr_storage ss{};
  return EndOf(FFd.Get(), false, ss) ? SocketPort(ss) : 0;
}

std::string TTcpListener::Address() const {
  sockaddr_storage ss{};
  return EndOf(FFd.Get(), false, ss) ? SocketAddressText(&ss) : "";
}
