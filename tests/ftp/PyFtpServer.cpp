/*
 * Runs a pyftpdlib server in a child process on the loopback address, so that tests can talk FTP
 * to a real server. The constructor returns only once the greeting has arrived, or throws after
 * five attempts; the destructor ends the child and waits for it.
 */
#include "ftp/PyFtpServer.h"

#include "platform/TcpStream.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Port 0 lets the system choose. The listener is gone on return, so another process may take the
// port before the server binds it; the constructor then tries again with a new one.
int FreePort() {
  TTcpListener l = TTcpListener::Listen("127.0.0.1", 0);
  return l.Port();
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
  const char* base = std::getenv("ZT_TEST_TMP");
  // The process id keeps test processes running side by side out of each other's folders.
  fs::path dir = fs::path(base && *base ? base : "/tmp") / ("ftp-" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

TPyFtpServer::TPyFtpServer(std::string root) : FRoot(std::move(root)) {
  fs::create_directories(FRoot);
  for (int attempt = 0; attempt < 5; ++attempt) {
    FPort = FreePort();
    std::string port = std::to_string(FPort);
    FPid = ::fork();
    if (FPid < 0) throw std::runtime_error("fork failed");
    if (FPid == 0) {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl("/usr/bin/python3", "python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
              port.c_str(), "-w", "-d", FRoot.c_str(), "-u", User.c_str(), "-P", Password.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      // An open port is not enough: a byte of the greeting must arrive.
      if (Answers(FPort)) return;
      int status = 0;
      if (::waitpid(FPid, &status, WNOHANG) == FPid) break;  // exited: port taken or no module
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  throw std::runtime_error("pyftpdlib did not start (is python3-pyftpdlib installed?)");
}

TPyFtpServer::~TPyFtpServer() {
  // A pid of 0 or -1 would make kill signal a whole group of processes.
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
}
