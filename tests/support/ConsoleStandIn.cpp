/*
 * Acts as a console's FTP server on the loopback address, with an extra bulk upload that sends
 * many files over one data connection. A single thread accepts control connections one after
 * another and answers their commands in order. For a bulk upload it collects the announced
 * records, names a data port, cuts the incoming stream into files below the root and then
 * publishes the result as a job. Tests read the command log and the jobs from their own thread, so
 * both are guarded by FMutex, and FChanged wakes a test waiting for a job.
 */
#include "support/ConsoleStandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A socket bound to 127.0.0.1:port (0: any) that listens, or with `listen` false one that only holds
// the port, so that connections to it are refused; -1 when the port is taken.
int ListenOn(int port, int* boundPort, bool listen = true) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  // On Linux two sockets that both set this option can share a port while neither listens. A
  // socket that only holds its port leaves it unset, so nobody else can bind there.
  if (listen) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (listen && ::listen(fd, 4) != 0)) {
    ::close(fd);
    return -1;
  }
  // Asks for the real port, which the system chose when 0 was passed in.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *boundPort = ntohs(a.sin_port);
  return fd;
}

// Listens on a data port P below the system's ephemeral range, with P + 10 free as well: the uploader
// binds P + 10 as its source port, which must not meet a port the system handed to a connection of its
// own. Gives the listener (P kept from the check on) or -1; with `listen` false the socket only holds P.
int ListenOnDataPort(int* port, bool listen = true) {
  static std::atomic<int> next{20000 + int(::getpid() % 500) * 20};
  for (int tries = 0; tries < 2000; ++tries) {
    int p = next.fetch_add(20);
    // Wrapping here keeps P + 10 at 32010 or less, below 32768, where Linux's ephemeral range
    // starts by default.
    if (p > 32000) next = p = 20000;
    int got = 0;
    int a = ListenOn(p, &got, listen);
    if (a < 0) continue;
    // Only a probe: it is closed again at once, because the uploader itself has to bind P + 10.
    int b = ListenOn(p + 10, &got);
    if (b < 0) {
      ::close(a);
      continue;
    }
    ::close(b);
    *port = p;
    return a;
  }
  return -1;
}

// True also when the peer has closed or the socket has failed; the recv or accept that follows
// then tells which. False after ms milliseconds of silence.
bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

std::string AddressOf(const sockaddr_in& a) {
  char buf[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf);
  return buf;
}

// MSG_NOSIGNAL matters: without it, writing to a connection the client has closed would raise
// SIGPIPE and by default end the test process.
void Send(int fd, const std::string& s) {
  ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
}

// Reads one CR LF line (LF alone ends one too); false at the end of the connection.
bool ReadLine(int fd, std::string& pending, std::string& line) {
  for (;;) {
    // Looks in pending before receiving, as one recv can bring several lines. What follows the
    // line feed stays there for the next call, so a connection must keep using the same string.
    if (auto lf = pending.find('\n'); lf != std::string::npos) {
      line = pending.substr(0, lf);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending.erase(0, lf + 1);
      return true;
    }
    // Ten seconds without data count as the end of the connection too.
    if (!Readable(fd, 10000)) return false;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending.append(buf, std::size_t(n));
  }
}

// An absolute argument replaces the current folder. Dots are resolved in the text alone, without
// looking at the disk: "/games/sub" with ".." becomes "/games/", and the loop then strips the
// slash to give "/games".
std::string JoinPath(const std::string& cwd, const std::string& arg) {
  std::string p = arg.empty() ? cwd : (arg[0] == '/' ? arg : cwd + "/" + arg);
  fs::path norm = fs::path(p).lexically_normal();
  std::string s = norm.generic_string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "/" : s;
}

// A connection to host:port; -1 on failure.
int ConnectTo(const std::string& host, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The folder below the root as a console lists it: Unix lines, folders and files in name order.
std::string ListingOf(const fs::path& folder) {
  std::vector<std::string> lines;
  std::error_code ec;
  // With the error code a folder that does not exist gives an empty listing instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_directory(ec))
      lines.push_back("drwxr-xr-x   1 xbox     xbox            0 Jan 01  2024 " + name);
    else
      lines.push_back("-rw-r--r--   1 xbox     xbox     " + std::to_string(e.file_size(ec)) +
                      " Jan 01  2024 " + name);
  }
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    // Compares from the last space on, so that the type letter and the size at the front of the
    // line do not decide the order.
    return a.substr(a.rfind(' ')) < b.substr(b.rfind(' '));
  });
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace

TConsoleStandIn::TConsoleStandIn(std::string root) : TConsoleStandIn(std::move(root), TOptions()) {}

TConsoleStandIn::TConsoleStandIn(std::string root, TOptions options)
    : FRoot(std::move(root)), FOptions(std::move(options)) {
  if (!FOptions.PortText) FOptions.PortText = [](int p) { return "Port is " + std::to_string(p); };
  // Bound before the thread starts, so the port is known and clients can already connect when the
  // constructor returns.
  FListener = ListenOn(0, &FPort);
  if (FOptions.OneDataPort) FDataListener = ListenOnDataPort(&FDataPort);
  // A refused port stays held for the stand-in's life: freed, another server could be handed it.
  if (FOptions.RefuseData) FRefusing = ListenOnDataPort(&FRefusingPort, /*listen=*/false);
  // Comes last because Serve uses the sockets and options set up above.
  FThread = std::thread([this] { Serve(); });
}

TConsoleStandIn::~TConsoleStandIn() {
  // The thread must have ended before the sockets are closed, or it could poll a descriptor that
  // is already gone. The join may take up to ten seconds while a connected client stays silent.
  FStop = true;
  if (FThread.joinable()) FThread.join();
  if (FListener >= 0) ::close(FListener);
  if (FDataListener >= 0) ::close(FDataListener);
  if (FRefusing >= 0) ::close(FRefusing);
}

std::vector<std::string> TConsoleStandIn::Lines() {
  std::lock_guard lock(FMutex);
  return FLines;
}

std::vector<TConsoleStandIn::TJob> TConsoleStandIn::Jobs() {
  std::lock_guard lock(FMutex);
  return FJobs;
}

bool TConsoleStandIn::WaitJobs(std::size_t count) {
  std::unique_lock lock(FMutex);
  // Counts all jobs since the start, not new ones, so a second upload is awaited with 2. False if
  // they have not come within ten seconds.
  return FChanged.wait_for(lock, std::chrono::seconds(10), [&] { return FJobs.size() >= count; });
}

void TConsoleStandIn::Record(const std::string& line) {
  std::lock_guard lock(FMutex);
  FLines.push_back(line.rfind("PASS ", 0) == 0 ? "PASS ***" : line);
}

void TConsoleStandIn::Serve() {
  while (!FStop) {
    // The short wait lets the loop notice FStop soon after the destructor sets it.
    if (!Readable(FListener, 50)) continue;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(FListener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Runs until this client is done; another one waits in the listen queue meanwhile.
    ServeControl(fd, AddressOf(peer));
    ::close(fd);
  }
}

void TConsoleStandIn::ServeControl(int fd, const std::string& peerAddress) {
  Send(fd, "220 Console stand-in ready\r\n");
  std::string pending, line, cwd = "/";
  int pasv = -1;  // the listener of the last PASV
  std::string activeHost;
  int activePort = 0;
  // Refers to the variable, not to its value, so whichever listener pasv holds on leaving is
  // closed, whatever the way out.
  struct TClose {
    int& Fd;
    ~TClose() {
      if (Fd >= 0) ::close(Fd);
    }
  } closePasv{pasv};
  while (!FStop && ReadLine(fd, pending, line)) {
    Record(line);
    std::string verb = line.substr(0, line.find(' '));
    std::string arg = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
    if (verb == "USER") {
      Send(fd, "331 Password required\r\n");
    } else if (verb == "PASS") {
      Send(fd, "230 Logged in\r\n");
    } else if (verb == "TYPE" || verb == "NOOP") {
      Send(fd, "200 OK\r\n");
    } else if (verb == "CWD") {
      // The folder is not checked for existence, so a client may enter one that no upload has made
      // yet.
      cwd = JoinPath(cwd, arg);
      Send(fd, "250 CWD command successful\r\n");
    } else if (verb == "CDUP") {
      cwd = JoinPath(cwd, "..");
      Send(fd, "250 CDUP command successful\r\n");
    } else if (verb == "PASV") {
      // A repeated PASV replaces the listener that was never used.
      if (pasv >= 0) ::close(pasv);
      int port = 0;
      pasv = ListenOn(0, &port);
      // The port travels as two bytes: 50000 is sent as 195,80, since 195 * 256 + 80 = 50000. PORT
      // below puts it together the same way.
      Send(fd, "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                   std::to_string(port % 256) + ")\r\n");
    } else if (verb == "PORT") {
      int h[4], p[2];
      if (std::sscanf(arg.c_str(), "%d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) == 6) {
        activeHost = std::to_string(h[0]) + "." + std::to_string(h[1]) + "." + std::to_string(h[2]) + "." +
                     std::to_string(h[3]);
        activePort = p[0] * 256 + p[1];
        Send(fd, "200 PORT command successful\r\n");
      } else {
        Send(fd, "501 Bad PORT\r\n");
      }
    } else if (verb == "LIST") {
      // the folders and files the uploads left below the root
      Send(fd, "150 Here comes the listing\r\n");
      int data = -1;
      // An open passive listener takes precedence over an earlier PORT and serves one listing
      // only. The PORT address is kept for later ones.
      if (pasv >= 0) {
        if (Readable(pasv, 10000)) data = ::accept4(pasv, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(pasv);
        pasv = -1;
      } else if (activePort) {
        data = ConnectTo(activeHost, activePort);
      }
      if (data < 0) {
        Send(fd, "425 Cannot open the data connection\r\n");
        continue;
      }
      // The leading slash has to go, because joining an absolute path to FRoot would discard
      // FRoot.
      Send(data, ListingOf(fs::path(FRoot) / fs::path(cwd).relative_path()));
      ::close(data);
      Send(fd, "226 Transfer complete\r\n");
    } else if (verb == "PWD") {
      Send(fd, "257 \"" + cwd + "\" is current directory\r\n");
    } else if (verb == "QUIT") {
      Send(fd, "221 Bye\r\n");
      return;
    } else if (line == "SITE BOOST SUPPORTED") {
      Send(fd, std::to_string(FOptions.ProbeCode) +
                   (FOptions.ProbeCode == 226 ? " Boost supported\r\n" : " No boost\r\n"));
    } else if (line.rfind("SITE BOOST START UPLOAD ", 0) == 0) {
      const std::size_t n = std::stoul(line.substr(24));
      Send(fd, "226 Send the list\r\n");
      std::vector<std::string> records;
      // The records come over the control connection without a reply to each. Sharing pending with
      // the command loop keeps those that arrived together with the command.
      while (records.size() < n && ReadLine(fd, pending, line)) {
        Record(line);
        records.push_back(line);
      }
      // The client left in the middle of its list, so the session ends and no job is recorded.
      if (records.size() < n) return;
      // To refuse data, the port that is held but does not listen is announced. The listener of -1
      // makes ReceiveBulk record the job as having no data connection.
      int port = FOptions.RefuseData ? FRefusingPort : FDataPort;
      int listener = FOptions.RefuseData    ? -1
                     : FOptions.OneDataPort ? FDataListener
                                            : ListenOnDataPort(&port);
      Send(fd, "226 " + FOptions.PortText(port) + "\r\n");
      ReceiveBulk(fd, peerAddress, records, listener, port);
      // A listener made for this upload is closed, while the shared one stays open for the next.
      if (listener >= 0 && listener != FDataListener) ::close(listener);
    } else {
      Send(fd, "502 Command not implemented\r\n");
    }
  }
}

void TConsoleStandIn::ReceiveBulk(int control, const std::string& peerAddress,
                                  const std::vector<std::string>& records, int listener, int port) {
  TJob job;
  job.Records = records;
  job.DataPort = port;
  // files in record order; a file lies in the folder of the last folder record
  struct TFile {
    fs::path Path;
    uint64_t Size;
  };
  std::vector<TFile> files;
  // Files named before the first folder record go into the root itself.
  fs::path folder = FRoot;
  for (const std::string& r : records) {
    if (r.rfind("D,", 0) == 0) {
      folder = fs::path(FRoot) / fs::path(r.substr(2)).relative_path();
      fs::create_directories(folder);
    } else if (r.rfind("F,", 0) == 0) {
      // The size follows the last comma, so names may contain commas: "F,a,b.bin,5000" is the file
      // "a,b.bin" of 5000 bytes.
      std::size_t comma = r.rfind(',');
      uint64_t size = std::stoull(r.substr(comma + 1));
      files.push_back({folder / r.substr(2, comma - 2), size});
      job.Announced += size;
    } else {
      job.Error = "bad record " + r;
    }
  }
  int data = -1;
  bool ready = false;
  // Waits up to ten seconds in steps of 50 ms so that FStop can end it early. A listener of -1
  // skips the wait.
  for (int waited = 0; listener >= 0 && !ready && !FStop && waited < 10000; waited += 50)
    ready = Readable(listener, 50);
  if (ready) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    data = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    job.PeerPort = ntohs(peer.sin_port);
    job.SamePeerAddress = AddressOf(peer) == peerAddress;
  }
  if (data < 0) {
    if (job.Error.empty()) job.Error = "no data connection";
  } else {
    std::vector<char> buf(1 << 20);
    // The stream has no separators; the announced sizes alone mark where files end. With 5000 and
    // 3000 bytes announced, byte 5001 is the first of the second file.
    for (const TFile& f : files) {
      std::ofstream out(f.Path, std::ios::binary | std::ios::trunc);
      uint64_t left = f.Size;
      while (left > 0) {
        // Zero means no limit. The test comes before each recv, so the total may pass the limit by
        // up to one buffer.
        if (FOptions.CloseDataAfter && job.Received >= FOptions.CloseDataAfter) break;
        if (!Readable(data, 10000)) break;
        // Never asks for more than the file still lacks, which leaves the next file's bytes in the
        // socket.
        ssize_t n = ::recv(data, buf.data(), std::size_t(std::min<uint64_t>(left, buf.size())), 0);
        if (n <= 0) break;
        out.write(buf.data(), n);
        left -= uint64_t(n);
        job.Received += uint64_t(n);
      }
      // The stream broke off inside this file, so the files after it are not created.
      if (left > 0) break;
    }
    if (job.Received < job.Announced && job.Error.empty()) job.Error = "stream ended early";
    // Normally the peer's close ends this loop at once. A peer that stays connected but silent is
    // given up after five seconds, and bytes that still arrive are counted as extra.
    if (job.Received == job.Announced) {
      // nothing may follow the announced bytes
      while (Readable(data, 5000)) {
        ssize_t n = ::recv(data, buf.data(), buf.size(), 0);
        if (n <= 0) break;
        job.Extra += uint64_t(n);
      }
    }
    ::close(data);
  }
  (void)control;
  // Locked only now, so tests can read the logs during the transfer and see a job only when it is
  // complete.
  std::lock_guard lock(FMutex);
  FJobs.push_back(std::move(job));
  FChanged.notify_all();
}
