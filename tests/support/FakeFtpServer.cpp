/*
 * Runs the server thread of a small FTP server: it takes one client after another, splits the
 * control stream into command lines and offers each to the test's handler, then to the built-in
 * rules if that declines. PASV or PORT must come before a transfer, because it leaves in the
 * session what OpenData needs to get the data connection. Files, listings and the transcript are
 * shared with the test's thread and are touched only under FLock. An exception ends the session it
 * came from, not the server.
 */
#include "support/FakeFtpServer.h"

#include "platform/Errors.h"

#include <algorithm>

namespace {
// Also bounds how long an idle server takes to notice the stop flag and let the destructor join.
constexpr int kTick = 100;       // ms between checks of the stop flag
constexpr int kDataWait = 5000;  // ms the fake waits for a data connection
}  // namespace

void TFakeFtpSession::Reply(const std::string& text) {
  std::string wire = text + "\r\n";
  Control.TrySendAll(wire.data(), wire.size(), kDataWait);
}

TTcpStream TFakeFtpSession::OpenData() {
  if (PasvListener) {
    TTcpStream s = PasvListener->Accept(kDataWait);
    // A passive listener serves one transfer; without a new PASV, the next one connects to the
    // PORT address.
    PasvListener.reset();
    return s;
  }
  return TTcpStream::Connect(ActiveHost, ActivePort, kDataWait);
}

std::string TFakeFtpSession::ReadAll(TTcpStream& data) {
  std::string out;
  char buf[65536];
  for (;;) {
    size_t n = data.Receive(buf, sizeof buf, kDataWait);
    if (n == 0) return out;
    out.append(buf, n);
  }
}

// Makes an absolute path without ".", ".." or empty parts, so different spellings reach the same
// map key. With Cwd "/a/b", "../c" becomes "/a/b/../c" and then "/a/c"; ".." at the root stays at
// "/".
std::string TFakeFtpSession::Resolve(const std::string& path) const {
  std::string full = path.empty() || path[0] != '/' ? Cwd + (Cwd.back() == '/' ? "" : "/") + path : path;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

TFakeFtpServer::TFakeFtpServer() {
  FListener = TTcpListener::Listen("127.0.0.1", 0);
  FPort = FListener.Port();
  // Started last, since Run uses the listener at once; clients can already connect before the
  // first Accept.
  FThread = std::thread([this] { Run(); });
}

TFakeFtpServer::~TFakeFtpServer() {
  FStop = true;
  FThread.join();
}

TFakeFtpServer::THandler TFakeFtpServer::DropInTheMiddleOf(const std::string& name,
                                                           const std::string& bytes) {
  return [name, bytes](TFakeFtpSession& s, const std::string& verb, const std::string& arg) {
    // The argument is compared as sent, not resolved, so name must be spelled as the client spells
    // it.
    if (verb != "RETR" || arg != name) return false;
    s.Reply("150 Opening data connection");
    TTcpStream data = s.OpenData();
    // The half is rounded down: of 5 bytes, 2 are sent. No closing reply follows, and Drop makes
    // Serve's loop end.
    data.SendAll(bytes.data(), bytes.size() / 2, kDataWait);
    data.Close();
    s.Drop();
    return true;
  };
}

void TFakeFtpServer::SetFile(const std::string& path, const std::string& content) {
  std::lock_guard<std::mutex> g(FLock);
  FFiles[path] = content;
}

std::optional<std::string> TFakeFtpServer::File(const std::string& path) {
  std::lock_guard<std::mutex> g(FLock);
  auto it = FFiles.find(path);
  if (it == FFiles.end()) return std::nullopt;
  return it->second;
}

void TFakeFtpServer::SetListing(const std::string& folder, const std::string& text) {
  std::lock_guard<std::mutex> g(FLock);
  FListings[folder] = text;
}

std::optional<std::string> TFakeFtpServer::Listing(const std::string& folder) {
  std::lock_guard<std::mutex> g(FLock);
  auto it = FListings.find(folder);
  if (it == FListings.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> TFakeFtpServer::Transcript() {
  std::lock_guard<std::mutex> g(FLock);
  return FTranscript;
}

void TFakeFtpServer::ClearTranscript() {
  std::lock_guard<std::mutex> g(FLock);
  FTranscript.clear();
}

void TFakeFtpServer::Record(const std::string& line) {
  std::lock_guard<std::mutex> g(FLock);
  FTranscript.push_back(line);
}

void TFakeFtpServer::Run() {
  while (!FStop) {
    TTcpStream control;
    try {
      control = FListener.Accept(kTick);
    } catch (const EZevroError&) {
      continue;  // no client yet
    }
    ++FSessions;
    TFakeFtpSession s(*this, std::move(control));
    try {
      Serve(s);
    } catch (const std::exception&) {
      // the client went away or a data step failed; the next session starts clean
    }
  }
}

void TFakeFtpServer::Serve(TFakeFtpSession& s) {
  if (!SilentGreeting) s.Reply(Greeting);
  // Holds bytes between reads, as one read may bring part of a command or several commands.
  std::string pending;
  while (!FStop && s.Control.IsOpen()) {
    size_t nl = pending.find('\n');
    if (nl == std::string::npos) {
      char buf[4096];
      size_t n = 0;
      try {
        n = s.Control.Receive(buf, sizeof buf, kTick);
      } catch (const EZevroError&) {
        // A time-out lands here too, so only a closed connection ends the session.
        if (!s.Control.IsOpen() || !s.Control.PeerStillOpen()) return;
        continue;  // quiet client
      }
      if (n == 0) return;
      pending.append(buf, n);
      continue;
    }
    std::string line = pending.substr(0, nl);
    pending.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string verb = line.substr(0, line.find(' '));
    std::string arg = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
    // Upper case lets "retr" match the rules and ensures that "pass" is masked as well; the
    // transcript keeps the client's spelling.
    std::transform(verb.begin(), verb.end(), verb.begin(), ::toupper);
    Record(verb == "PASS" ? "PASS ***" : line);
    if (SilentGreeting) continue;
    if (Handler && Handler(s, verb, arg)) continue;
    Default(s, verb, arg);
  }
}

void TFakeFtpServer::Default(TFakeFtpSession& s, const std::string& verb, const std::string& arg) {
  if (verb == "USER") {
    s.Reply(arg == User ? "331 Password required" : "530 Unknown user");
  } else if (verb == "PASS") {
    s.Reply(arg == Password ? "230 Logged in" : "530 Login incorrect.");
  } else if (verb == "TYPE") {
    s.Reply("200 Type set");
  } else if (verb == "PWD") {
    s.Reply("257 \"" + s.Cwd + "\" is the current folder");
  } else if (verb == "CWD") {
    s.Cwd = s.Resolve(arg);
    s.Reply("250 CWD ok");
  } else if (verb == "CDUP") {
    s.Cwd = s.Resolve("..");
    s.Reply("250 CDUP ok");
  } else if (verb == "PASV") {
    // Listens before replying, because the client may connect as soon as it reads the port. Port
    // 50000 is sent as 195,80, since 195 * 256 + 80 = 50000.
    s.PasvListener = TTcpListener::Listen("127.0.0.1", 0);
    int p = s.PasvListener->Port();
    s.Reply("227 Entering Passive Mode (" + PasvAddress + "," + std::to_string(p / 256) + "," +
            std::to_string(p % 256) + ").");
  } else if (verb == "PORT") {
    int v[6] = {};
    size_t pos = 0;
    for (int k = 0; k < 6; ++k) {
      // stoi stops at the comma, and text that is no number throws and ends the session.
      v[k] = std::stoi(arg.substr(pos));
      pos = arg.find(',', pos) + 1;
    }
    s.ActiveHost = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
                   std::to_string(v[3]);
    s.ActivePort = v[4] * 256 + v[5];
    // Drops an earlier PASV, so that OpenData connects out to the address just given.
    s.PasvListener.reset();
    s.Reply("200 PORT ok");
  } else if (verb == "LIST") {
    s.Reply("150 Opening data connection");
    TTcpStream data = s.OpenData();
    std::string text = Listing(s.Cwd).value_or("");
    data.SendAll(text.data(), text.size(), kDataWait);
    // The close marks the end of the listing for the client, so it comes before the final reply.
    data.Close();
    s.Reply(TransferComplete);
  } else if (verb == "RETR") {
    auto content = File(s.Resolve(arg));
    if (!content) {
      s.Reply("550 No such file");
      return;
    }
    s.Reply("150 Opening data connection");
    TTcpStream data = s.OpenData();
    // A client that breaks off gets a 426 and keeps its session, where SendAll would end it by
    // throwing.
    if (!data.TrySendAll(content->data(), content->size(), kDataWait)) {
      s.Reply("426 Connection closed; transfer aborted");
      return;
    }
    data.Close();
    s.Reply(TransferComplete);
  } else if (verb == "STOR") {
    s.Reply("150 Opening data connection");
    TTcpStream data = s.OpenData();
    std::string bytes = s.ReadAll(data);
    // Stored before the final reply, so a test that has seen the reply finds the file.
    SetFile(s.Resolve(arg), bytes);
    s.Reply(TransferComplete);
  } else if (verb == "MKD") {
    // This and the removal and rename commands below only acknowledge; the stored files stay as
    // they are.
    s.Reply("257 \"" + s.Resolve(arg) + "\" created");
  } else if (verb == "RMD" || verb == "DELE") {
    s.Reply("250 Done");
  } else if (verb == "RNFR") {
    s.RenameFrom = arg;
    s.Reply("350 Ready for RNTO");
  } else if (verb == "RNTO") {
    s.Reply("250 Renamed");
  } else {
    s.Reply("500 Command not understood");
  }
}
