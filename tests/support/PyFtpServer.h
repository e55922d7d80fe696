#pragma once
// Debian's pyftpdlib on 127.0.0.1 as a real FTP peer for tests: started on a free port over a temporary
// folder with a user and a password, stopped by its process id.

#include <sys/types.h>
#include <string>

class TPyFtpServer {
 public:
  // Starts the server over Root (created when missing); throws std::runtime_error when it cannot start.
  explicit TPyFtpServer(std::string root);
  ~TPyFtpServer();
  TPyFtpServer(const TPyFtpServer&) = delete;
  TPyFtpServer& operator=(const TPyFtpServer&) = delete;

  int Port() const { return FPort; }
  const std::string& Root() const { return FRoot; }
  const std::string User = "zevro";
  const std::string Password = "t3st-Pass";

 private:
  std::string FRoot;
  int FPort = 0;
  pid_t FPid = -1;
};

// A fresh, empty folder for one test: <this program's scratch folder "ftp">/<name>, removed at exit
// when every test passed.
std::string FreshTestFolder(const std::string& name);
