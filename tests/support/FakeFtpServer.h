#pragma once
// A scripted FTP server on 127.0.0.1 for tests: it records every command line it receives (the PASS
// argument masked), answers from default rules over in-memory files and listings, and lets a test
// replace the answer to any command. One control connection at a time, served on its own thread.

#include "platform/TcpStream.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TFakeFtpServer;

// The server side of one control connection, handed to custom handlers.
class TFakeFtpSession {
 public:
  TFakeFtpServer& Server;
  TTcpStream Control;
  std::string Cwd = "/";
  std::optional<TTcpListener> PasvListener;
  std::string ActiveHost;
  int ActivePort = 0;
  std::string RenameFrom;

  TFakeFtpSession(TFakeFtpServer& server, TTcpStream control) : Server(server), Control(std::move(control)) {}
  // Sends text as it stands followed by CR LF ("226 Done", or several lines joined by "\r\n").
  void Reply(const std::string& text);
  // The data connection of the running command (passive accept or active connect).
  TTcpStream OpenData();
  // Reads a data connection to its end.
  std::string ReadAll(TTcpStream& data);
  std::string Resolve(const std::string& path) const;
  void Drop() { Control.Close(); }
};

class TFakeFtpServer {
 public:
  // Return true when the handler answered the command itself.
  using THandler = std::function<bool(TFakeFtpSession& s, const std::string& verb, const std::string& arg)>;

  TFakeFtpServer();
  ~TFakeFtpServer();
  int Port() const { return FPort; }

  // Set before the client connects (read on the server thread).
  std::string Greeting = "220 Fake FTP ready";
  bool SilentGreeting = false;  // accept, then never answer
  std::string User = "xbox";
  std::string Password = "xbox";
  std::string PasvAddress = "127,0,0,1";  // what the 227 reply names
  // The reply that ends LIST, RETR and STOR (servers differ: 225, 226 and 250 all mean done).
  std::string TransferComplete = "226 Transfer complete";
  THandler Handler;

  // A handler for a console that goes away in the middle of a file: RETR of Name sends the first
  // half of Bytes, then both connections close.
  static THandler DropInTheMiddleOf(const std::string& name, const std::string& bytes);

  void SetFile(const std::string& path, const std::string& content);
  std::optional<std::string> File(const std::string& path);
  void SetListing(const std::string& folder, const std::string& text);
  std::vector<std::string> Transcript();
  void ClearTranscript();
  int Sessions() const { return FSessions; }

  // Used by sessions.
  void Record(const std::string& line);
  std::optional<std::string> Listing(const std::string& folder);
  bool Stopping() const { return FStop; }

 private:
  void Run();
  void Serve(TFakeFtpSession& s);
  void Default(TFakeFtpSession& s, const std::string& verb, const std::string& arg);

  TTcpListener FListener;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FSessions{0};
  std::mutex FLock;
  std::vector<std::string> FTranscript;
  std::map<std::string, std::string> FFiles;
  std::map<std::string, std::string> FListings;
  std::thread FThread;
};
