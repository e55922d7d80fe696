#include "support/PyFtpServer.h"

#include "platform/TcpStream.h"
#include "support/TestFolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The interpreter the build found with pyftpdlib; never the first python3 on the PATH.
const char kPython[] = ZT_PYFTPDLIB_PYTHON;

// The server runs on a listening socket made here and handed down as fd 3, so no other program can
// take its port between a free-port check and the server's own bind. A refused login still comes
// after a pause, but a short one: the 3 s that pyftpdlib waits by default only made the tests slow.
const char kServe[] =
    "import socket, sys\n"
    "from pyftpdlib.authorizers import DummyAuthorizer\n"
    "from pyftpdlib.handlers import FTPHandler\n"
    "from pyftpdlib.servers import FTPServer\n"
    "a = DummyAuthorizer()\n"
    "a.add_user(sys.argv[1], sys.argv[2], sys.argv[3], perm='elradfmwMT')\n"
    "FTPHandler.authorizer = a\n"
    "FTPHandler.auth_failed_timeout = 0.2\n"
    "FTPServer(socket.socket(fileno=3), FTPHandler).serve_forever()\n";

// A listening socket on 127.0.0.1 at a port the system picks; -1 on failure.
int ListenAnyPort(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 100) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

// True once the server sends its greeting.
bool Answers(int port) {
  try {
    TTcpStream s = TTcpStream::Connect("127.0.0.1", port, 500);
    char c;
    return s.Receive(&c, 1, 2000) == 1;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string FreshTestFolder(const std::string& name) {
  const fs::path dir = ProgramScratchFolder("ftp") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

TPyFtpServer::TPyFtpServer(std::string root) : FRoot(std::move(root)) {
  fs::create_directories(FRoot);
  int listener = ListenAnyPort(&FPort);
  if (listener < 0) throw std::runtime_error("no listening socket for pyftpdlib");
  const pid_t parent = ::getpid();
  FPid = ::fork();
  if (FPid < 0) {
    ::close(listener);
    throw std::runtime_error("fork failed");
  }
  if (FPid == 0) {
    // the server goes with the test program, even when that one crashes
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (listener == 3)
      ::fcntl(3, F_SETFD, 0);  // kept across exec
    else
      ::dup2(listener, 3);  // the copy is kept across exec
    ::execl(kPython, kPython, "-c", kServe, User.c_str(), Password.c_str(), FRoot.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(listener);  // the server's alone: connections are refused once it has gone
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Answers(FPort)) return;
    int status = 0;
    if (::waitpid(FPid, &status, WNOHANG) == FPid) {  // exited: no module
      FPid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (FPid > 0) {
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  throw std::runtime_error(std::string("pyftpdlib did not start under ") + kPython +
                           " (is python3-pyftpdlib installed?)");
}

TPyFtpServer::~TPyFtpServer() {
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
}
