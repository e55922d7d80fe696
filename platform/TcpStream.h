#pragma once
// Blocking TCP sockets over POSIX with bounded waits. Used by the FTP client for its control and data
// connections and by the boost upload for its raw byte stream.

#include <cstddef>
#include <cstdint>
#include <string>
#include "platform/UniqueFd.h"

// A connected TCP socket (move-only). Every wait is bounded by a time-out in milliseconds; a value of 0
// or below means "wait as long as it takes".
class TTcpStream {
 public:
  TTcpStream() = default;
  ~TTcpStream();
  TTcpStream(TTcpStream&& other) noexcept;
  TTcpStream& operator=(TTcpStream&& other) noexcept;
  TTcpStream(const TTcpStream&) = delete;
  TTcpStream& operator=(const TTcpStream&) = delete;

  // Connects to Host:Port (name or numeric address). When LocalAddress or LocalPort is given the socket
  // is bound there first; ReuseAddress sets SO_REUSEADDR so a fixed local port can be bound again at once.
  static TTcpStream Connect(const std::string& host, int port, int timeoutMs,
                            const std::string& localAddress = "", int localPort = 0,
                            bool reuseAddress = false);

  bool IsOpen() const { return FFd.IsOpen(); }
  void Close();
  // Sends every byte or throws (a broken connection is an error, never a signal).
  void SendAll(const void* data, size_t size, int timeoutMs);
  // Sends what it can without throwing; returns false on any failure.
  bool TrySendAll(const void* data, size_t size, int timeoutMs) noexcept;
  // Receives at most size bytes; 0 means the peer closed. Throws on time-out or error.
  size_t Receive(void* data, size_t size, int timeoutMs);
  // Half-close of our sending side: the peer reads end of data.
  void ShutdownSend();
  // True while the peer has not closed (checked without blocking and without taking data).
  bool PeerStillOpen();

  void SetBufferSizes(int recvBytes, int sendBytes);
  std::string LocalAddress() const;
  int LocalPort() const;
  std::string PeerAddress() const;
  int PeerPort() const;
  int Fd() const { return FFd.Get(); }

  // Takes ownership of an already-connected socket.
  static TTcpStream Adopt(int fd, std::string description);

 private:
  TUniqueFd FFd;
  std::string FDescription;  // "host:port" for messages
};

// A listening socket for an active-mode data connection.
class TTcpListener {
 public:
  TTcpListener() = default;
  ~TTcpListener();
  TTcpListener(TTcpListener&& other) noexcept;
  TTcpListener& operator=(TTcpListener&& other) noexcept;
  TTcpListener(const TTcpListener&) = delete;
  TTcpListener& operator=(const TTcpListener&) = delete;

  // Listens on Address (numeric) and Port (0: the system chooses).
  static TTcpListener Listen(const std::string& address, int port);
  // Waits for one connection; when RequiredPeer is not empty a connection from any other address is
  // refused and the wait goes on.
  TTcpStream Accept(int timeoutMs, const std::string& requiredPeer = "");
  int Port() const;
  std::string Address() const;
  void Close();

 private:
  TUniqueFd FFd;
};

// Numeric text of a socket address ("192.168.0.2", "::1").
std::string SocketAddressText(const void* sockaddrPtr);

// The name lookup behind Connect, in getaddrinfo's form (the result is freed with freeaddrinfo).
// Tests put in a host whose addresses the machine's resolver does not give; nullptr restores the
// system's.
struct addrinfo;
using THostLookup = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** res);
void SetHostLookup(THostLookup lookup);
