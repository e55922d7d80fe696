#pragma once
// FTP client over POSIX sockets: synchronous calls on the caller's thread, binary transfers, a stateful
// current folder on the server, per-command accepted reply codes, and work callbacks per piece of data
// (which may pump events and may throw EAbort to end the transfer).

#include "platform/Errors.h"
#include "platform/TcpStream.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A reply code outside the accepted ones. what() is the server's text (lines without the code).
class EFtpReplyError : public EZevroError {
 public:
  EFtpReplyError(int code, const std::string& text) : EZevroError(text), Code(code) {}
  int Code;
};

struct TFtpReply {
  int Code = 0;
  std::vector<std::string> Text;   // the reply's lines without their code
  std::string JoinedText() const;  // lines joined by "\n"
};

enum class TFtpItemType { File, Directory, Link };

struct TFtpListItem {
  std::string Name;
  uint64_t Size = 0;
  TFtpItemType ItemType = TFtpItemType::File;
  // Modification time as local broken-down fields (all 0 when the listing had no date, or one that
  // cannot be: month 99, 30 February, 25:00).
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
  std::string OwnerPermissions, GroupPermissions, OtherPermissions;  // "rwx" triples, Unix listings
  std::string LinkTarget;
  std::string Line;  // the listing line as received
};

// Parses one listing line (Unix "ls -l" or DOS style). False for lines that are not items ("total 8",
// blank lines, anything not recognised). CurrentYear fills Unix dates that show a time instead of a year.
bool ParseFtpListLine(std::string_view line, TFtpListItem& item, int currentYear);
std::vector<TFtpListItem> ParseFtpListing(std::string_view text, int currentYear);

// A listed name that becomes one local path component (or one entry name) must be exactly one
// component: not empty, not "." or "..", no "/" and no NUL. Throws EZevroError naming it otherwise.
bool IsSafeListedName(std::string_view name);
void CheckSafeListedName(std::string_view name);

// The FTP time-out setting in seconds → milliseconds for a connect: 0 (none) below 1; an error when the
// milliseconds do not fit a signed 32-bit number.
int FtpConnectTimeoutMs(int timeoutSeconds);

// The message of an FTP or system error that ends a job, naming the console path the job was working
// on first and then the server's reason (with its reply code) or the system's: "\"/E/games/x\" 550
// Failed to open file.". An error whose message names that path first already is kept as it is.
std::string ConsolePathMessage(const std::string& consolePath, const std::exception& error);

// Runs one step on a console path; an error leaving it is raised again with ConsolePathMessage, a
// reply error as a reply error with its code. The silent abort passes unchanged.
template <class F>
decltype(auto) OnConsolePath(const std::string& consolePath, F&& step) {
  try {
    return std::forward<F>(step)();
  } catch (const EFtpReplyError& e) {
    throw EFtpReplyError(e.Code, ConsolePathMessage(consolePath, e));
  } catch (const EZevroError& e) {
    throw EZevroError(ConsolePathMessage(consolePath, e));
  }
}

enum class TFtpWorkMode { Read, Write };

class TFtpClient {
 public:
  TFtpClient() = default;
  ~TFtpClient();
  TFtpClient(const TFtpClient&) = delete;
  TFtpClient& operator=(const TFtpClient&) = delete;

  // Connection values, set before Connect.
  std::string Host;
  int Port = 21;
  std::string Username;
  std::string Password;
  bool Passive = false;
  int RecvBufferSize = 65536;   // data socket receive buffer
  int SendBufferSize = 131072;  // data socket send buffer and the size of one stored piece
  // Bound for every wait after the connect: replies, data connects and accepts, stalled data.
  int ReadTimeoutMs = 120000;

  // Work notifications for every data transfer, listings included. Count is the bytes of the running
  // transfer so far; CountMax the expected total (0 when unknown).
  std::function<void(TFtpWorkMode mode, uint64_t countMax)> OnWorkBegin;
  std::function<void(TFtpWorkMode mode, uint64_t count)> OnWork;
  std::function<void(TFtpWorkMode mode)> OnWorkEnd;
  // Connected (true) and disconnected (false), also when the server's close is noticed.
  std::function<void(bool connected)> OnConnectionChanged;

  // Connects and logs in (greeting 220, USER, PASS, TYPE I). ConnectTimeoutMs bounds all of it, the
  // greeting and the login replies included; ≤ 0: no connect time-out (each reply then waits up to
  // ReadTimeoutMs).
  void Connect(int connectTimeoutMs = 0);
  // Closes the control connection without QUIT.
  void Disconnect();
  // True while the control connection is open and the server has not closed it.
  bool Connected();

  // One command line; the reply code must be one of Accepted (empty: any). Throws EFtpReplyError with
  // the server's text otherwise.
  const TFtpReply& SendCmd(const std::string& line, std::initializer_list<int> accepted);
  // Writes one command line without reading a reply.
  void WriteLine(const std::string& line);
  // Reads one (possibly multi-line) reply and checks it as SendCmd does.
  const TFtpReply& ReadReply(std::initializer_list<int> accepted);
  const TFtpReply& LastReply() const { return FLastReply; }

  void ChangeDir(const std::string& path);  // CWD, 200/250
  void ChangeDirUp();                       // CDUP, 200/250
  std::string RetrieveCurrentDir();         // PWD, 257: text between the first two double quotes
  void MakeDir(const std::string& name);    // MKD, 200/250/257
  void RemoveDir(const std::string& name);  // RMD, 200/250
  void Delete(const std::string& name);     // DELE, 200/250
  void Rename(const std::string& from, const std::string& to);  // RNFR 350, RNTO 200/250

  // LIST of the server's current folder; the parsed items stay available as DirectoryListing.
  void List();
  const std::vector<TFtpListItem>& DirectoryListing() const { return FListing; }
  const std::string& ListingText() const { return FListingText; }

  // RETR into a local file. The data goes to a temporary file beside it that replaces the target only
  // when the whole file arrived; without CanOverwrite an existing target fails before anything is sent.
  // Returns the bytes received.
  uint64_t Get(const std::string& remoteName, const std::string& localPath, bool canOverwrite);
  // RETR handing the bytes to Sink (in pieces of up to 1 MiB). Returns the bytes received.
  uint64_t Get(const std::string& remoteName, const std::function<void(const char* data, size_t size)>& sink);

  // STOR of a whole local file from its start.
  void Put(const std::string& localPath, const std::string& remoteName);
  // STOR with no bytes.
  void PutEmpty(const std::string& remoteName);
  // The store exchange for exactly Count bytes taken from Read (which fills at most Size bytes and
  // returns how many; 0 before Count is reached fails with "No data to read."). Command is the whole
  // command line ("STOR /E/games/x"). Passive: PASV, Command written, data connection, 110/125/150,
  // bytes, close, final reply. Active: listen, PORT, Command 125/150, accept, bytes, close, final reply.
  void PutStreamWindow(const std::string& command, const std::function<size_t(void* data, size_t size)>& read,
                       uint64_t count);

  // Addresses of the control connection (empty when not connected).
  std::string LocalAddress() const { return FControl.LocalAddress(); }
  std::string PeerAddress() const { return FControl.PeerAddress(); }

 private:
  void RequireConnected();
  // How long the next wait on the control connection may take: what is left of the connect time-out
  // while logging in, ReadTimeoutMs after.
  int ControlWaitMs();
  bool LoginTimeUp() const;
  [[noreturn]] void LoginTimedOut();
  void CheckLine(const std::string& line) const;
  bool ReadLine(std::string& line);
  void Lost();
  TTcpStream OpenPassive();
  std::pair<std::string, int> PassiveAddress();
  TTcpStream ConnectPassive(const std::pair<std::string, int>& where);
  TTcpListener OpenActive();
  TTcpStream AcceptActive(TTcpListener& listener);
  // A download exchange (LIST, RETR): bytes go to Sink; returns the byte count.
  uint64_t Download(const std::string& command, const std::function<void(const char*, size_t)>& sink);
  void Resync();
  // Inside a catch: closes the data connection, takes the reply the server still owes, ends the work
  // notifications and rethrows.
  [[noreturn]] void FailExchange(TTcpStream& data, bool owed, TFtpWorkMode mode);

  TTcpStream FControl;
  std::optional<std::chrono::steady_clock::time_point> FLoginDeadline;  // set only inside Connect
  int FLoginTimeoutMs = 0;
  bool FAnnounced = false;  // the connected notification went out
  std::string FInBuffer;    // control bytes read but not yet taken as lines
  TFtpReply FLastReply;
  std::vector<TFtpListItem> FListing;
  std::string FListingText;
};
