#pragma once
// A stand-in for the console's FTP server with its bulk ("boost") upload, on 127.0.0.1, for the
// tests. It logs in anyone, keeps a current folder, answers the probe, takes the record list (lines
// without replies, the last one answered with three words whose third is a data port), accepts one
// data connection, reads exactly the announced bytes and stores the files under `root` by the
// records' paths. It lists what lies below `root` (LIST over PASV or PORT, CDUP), so a folder browser
// can walk it. One client at a time, as the console serves the uploader.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TConsoleStandIn {
 public:
  struct TOptions {
    int ProbeCode = 226;  // reply to "SITE BOOST SUPPORTED": 226, or 202/500/502 when there is no boost
    std::function<std::string(int port)> PortText;  // text after "226 "; default "Port is <P>"
    bool OneDataPort = false;     // every job is told one data port P, listened on from the start;
                                  // else each job gets a free one, all below the ephemeral ports
    bool RefuseData = false;      // name a port that refuses connections
    uint64_t CloseDataAfter = 0;  // > 0: drop the data connection after that many bytes
  };

  // What one bulk job delivered.
  struct TJob {
    std::vector<std::string> Records;  // the list lines as received
    uint64_t Announced = 0;            // sum of the file records' sizes
    uint64_t Received = 0;
    uint64_t Extra = 0;            // bytes after the announced ones
    int DataPort = 0;              // P
    int PeerPort = 0;              // the data connection's source port
    bool SamePeerAddress = false;  // data and control came from one address
    std::string Error;             // what went wrong on the server's side
  };

  explicit TConsoleStandIn(std::string root);
  TConsoleStandIn(std::string root, TOptions options);
  ~TConsoleStandIn();
  TConsoleStandIn(const TConsoleStandIn&) = delete;
  TConsoleStandIn& operator=(const TConsoleStandIn&) = delete;

  int Port() const { return FPort; }
  // Control lines received so far (the password masked).
  std::vector<std::string> Lines();
  // Waits until `count` bulk jobs have ended (data connection closed or failed); false after 10 s.
  bool WaitJobs(std::size_t count);
  std::vector<TJob> Jobs();

 private:
  void Serve();
  void ServeControl(int fd, const std::string& peerAddress);
  void ReceiveBulk(int fd, const std::string& peerAddress, const std::vector<std::string>& records,
                   int listener, int port);
  void Record(const std::string& line);

  std::string FRoot;
  TOptions FOptions;
  int FListener = -1;
  int FDataListener = -1;  // the one data port's listener (OneDataPort)
  int FDataPort = 0;
  int FRefusing = -1;  // holds the refused port (RefuseData)
  int FRefusingPort = 0;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::string> FLines;
  std::vector<TJob> FJobs;
  std::thread FThread;
};
