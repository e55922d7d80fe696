/*
 * Speaks FTP over a control connection: it sends command lines, reads numbered replies, parses
 * directory listings and moves file data over a second connection opened for each transfer.
 * Commands go through WriteLine and ReadReply, which share the input buffer and the last reply, so
 * each command has to take its own replies before the next one is sent. Downloads and stores open
 * their data connection passively or actively, and FailExchange cleans up after errors inside the
 * exchange. Lost is the common way to drop the connection. The listing parsers need no connection.
 */
#include "platform/FtpClient.h"
#include "platform/FileStream.h"
#include "platform/ReplacingFile.h"
#include "platform/SafeName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <exception>

namespace {

constexpr size_t kMaxLine = 16384;              // longer reply lines are split, not refused
constexpr size_t kMaxReplyBytes = 1 << 20;      // a reply that never ends is an error
constexpr size_t kMaxListingBytes = 64u << 20;  // so is a listing that never ends
constexpr size_t kSinkPiece = 1 << 20;          // downloads reach their sink in pieces of this size
// Upper limit for one wait when Resync collects an owed reply, so reporting a failure does not
// take the full read time-out.
constexpr int kResyncMs = 5000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

// Makes server text fit for a one-line message: control bytes become '?', so "a\nb" turns into
// "a?b". Bytes from 0x80 up stay, which keeps UTF-8 names readable.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out;
}

std::string Verb(const std::string& line) {
  return line.substr(0, line.find(' '));
}

// Time-outs for the time-out rule: 0 or below means no bound; the reply wait keeps its own.
int Bound(int ms) {
  return ms > 0 ? ms : 0;
}

// Tokens of a line with their positions.
struct TToken {
  // A view into the tokenised line, valid only while that line's characters live.
  std::string_view Text;
  // Index just past the token. The line parsers use it to find where the name begins, because a
  // name may contain spaces and cannot be taken from the tokens.
  size_t End;
};

// Splits at runs of spaces and tabs. "a  bc" gives "a" with End 1 and "bc" with End 5.
std::vector<TToken> Tokens(std::string_view line) {
  std::vector<TToken> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back({line.substr(start, i - start), i});
  }
  return out;
}

// Returns 1 to 12, or 0 for anything that is not a month name. Setting bit 0x20 lowers ASCII
// letters, so "Jan", "JAN" and "jan" match alike.
int MonthNumber(std::string_view t) {
  static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
  if (t.size() != 3) return 0;
  for (int m = 0; m < 12; ++m) {
    bool same = true;
    for (int k = 0; k < 3; ++k) {
      if ((t[k] | 0x20) != kMonths[m][k]) same = false;
    }
    if (same) return m + 1;
  }
  return 0;
}

// Leaves size untouched when it returns false. The largest 64-bit number has 20 digits, so longer
// text is refused at once, even with leading zeros.
bool ParseSize(std::string_view t, uint64_t& size) {
  if (!AllDigits(t) || t.size() > 20) return false;
  uint64_t v = 0;
  for (char c : t) {
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently. 18446744073709551615
    // still passes; with a last digit of 6 the limit drops to 1844674407370955160, below v, and
    // the number is refused.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  size = v;
  return true;
}

// Month must be 1 to 12, because it indexes the table directly.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A listed date that is no date (month 99, 30 February, 25:00) is dropped: the item shows none
// rather than a wrong one.
void DropImpossibleDate(TFtpListItem& item, bool hourValid) {
  // The month range is tested before DaysInMonth is called; the short-circuit keeps a month such
  // as 0 or 99 from indexing outside its table.
  const bool valid = hourValid && item.Year > 0 && item.Month >= 1 && item.Month <= 12 && item.Day >= 1 &&
                     item.Day <= DaysInMonth(item.Year, item.Month) && item.Hour >= 0 && item.Hour <= 23 &&
                     item.Minute >= 0 && item.Minute <= 59;
  if (!valid) item.Year = item.Month = item.Day = item.Hour = item.Minute = 0;
}

// Recognises a line by its permission column, then by a size, month, day and time or year in
// sequence. The item is written only after these have matched.
bool ParseUnixLine(std::string_view line, TFtpListItem& item, int currentYear, int currentMonth) {
  auto tok = Tokens(line);
  if (tok.size() < 6) return false;
  std::string_view perms = tok[0].Text;
  if (perms.size() < 10 || std::string_view("-dlbcps").find(perms[0]) == std::string_view::npos) {
    return false;
  }
  for (size_t k = 1; k < 10; ++k) {
    if (std::string_view("rwxsStTl-").find(perms[k]) == std::string_view::npos) return false;
  }
  // The number of columns before the size varies between servers, so the month is searched for and
  // its neighbours must fit. In "-rw-r--r-- 1 may group 10 Jan 5 12:30 x" the owner "may" is
  // passed over, because "group" is no day, and the search goes on to "Jan".
  for (size_t m = 2; m + 2 < tok.size(); ++m) {
    int month = MonthNumber(tok[m].Text);
    std::string_view day = tok[m + 1].Text, when = tok[m + 2].Text;
    uint64_t size = 0;
    if (month == 0 || !ParseSize(tok[m - 1].Text, size) || !AllDigits(day) || day.size() > 2) {
      continue;
    }
    bool isTime = when.size() == 5 && when[2] == ':' && IsDigit(when[0]) && IsDigit(when[1]) &&
                  IsDigit(when[3]) && IsDigit(when[4]);
    bool isYear = when.size() == 4 && AllDigits(when);
    if (!isTime && !isYear) continue;
    // Exactly one separator is skipped after the time or year. Further spaces belong to the name,
    // and spaces inside it survive.
    size_t nameStart = tok[m + 2].End + 1;
    if (nameStart >= line.size()) return false;
    item = TFtpListItem{};
    item.Line = std::string(line);
    item.Name = std::string(line.substr(nameStart));
    item.Size = size;
    item.Month = month;
    item.Day = std::stoi(std::string(day));
    if (isTime) {
      item.Hour = std::stoi(std::string(when.substr(0, 2)));
      item.Minute = std::stoi(std::string(when.substr(3, 2)));
      // "ls" shows a time for the last six months: a month after this one was last year
      item.Year = month > currentMonth ? currentYear - 1 : currentYear;
    } else {
      item.Year = std::stoi(std::string(when));
    }
    item.ItemType = perms[0] == 'd'   ? TFtpItemType::Directory
                    : perms[0] == 'l' ? TFtpItemType::Link
                                      : TFtpItemType::File;
    // "cfg -> /E/cfg" becomes the name "cfg" with the target "/E/cfg". A link without an arrow
    // keeps its whole text as the name.
    if (item.ItemType == TFtpItemType::Link) {
      size_t arrow = item.Name.find(" -> ");
      if (arrow != std::string::npos) {
        item.LinkTarget = item.Name.substr(arrow + 4);
        item.Name.resize(arrow);
      }
    }
    DropImpossibleDate(item, true);
    item.OwnerPermissions = std::string(perms.substr(1, 3));
    item.GroupPermissions = std::string(perms.substr(4, 3));
    item.OtherPermissions = std::string(perms.substr(7, 3));
    return !item.Name.empty();
  }
  return false;
}

// "12-21-26  12:50AM       <DIR>          name" or "12-21-2026  12:50PM  1234 name"
bool ParseDosLine(std::string_view line, TFtpListItem& item) {
  auto tok = Tokens(line);
  if (tok.size() < 4) return false;
  std::string_view date = tok[0].Text, time = tok[1].Text, what = tok[2].Text;
  // The length is tested first, so the fixed positions read here exist. It also leaves the year
  // with two or four characters.
  if ((date.size() != 8 && date.size() != 10) || date[2] != '-' || date[5] != '-') return false;
  std::string_view mm = date.substr(0, 2), dd = date.substr(3, 2), yy = date.substr(6);
  if (!AllDigits(mm) || !AllDigits(dd) || !AllDigits(yy)) return false;
  if (time.size() < 5 || time[2] != ':' || !AllDigits(time.substr(0, 2)) || !AllDigits(time.substr(3, 2))) {
    return false;
  }
  std::string_view ampm = time.substr(5);
  if (!ampm.empty() && ampm != "AM" && ampm != "PM" && ampm != "am" && ampm != "pm") return false;
  bool isDir = what == "<DIR>" || what == "<dir>";
  uint64_t size = 0;
  if (!isDir && !ParseSize(what, size)) return false;
  // Here the whole run of blanks after the size or <DIR> is column padding, unlike in the Unix
  // form, so the name starts at the first other character.
  size_t nameStart = tok[2].End;
  while (nameStart < line.size() && (line[nameStart] == ' ' || line[nameStart] == '\t')) ++nameStart;
  if (nameStart >= line.size()) return false;
  item = TFtpListItem{};
  item.Line = std::string(line);
  item.Name = std::string(line.substr(nameStart));
  item.Size = size;
  item.ItemType = isDir ? TFtpItemType::Directory : TFtpItemType::File;
  item.Month = std::stoi(std::string(mm));
  item.Day = std::stoi(std::string(dd));
  int year = std::stoi(std::string(yy));
  // Two-digit years pivot at 70: 69 becomes 2069 and 70 becomes 1970.
  item.Year = yy.size() == 4 ? year : (year < 70 ? 2000 + year : 1900 + year);
  int hour = std::stoi(std::string(time.substr(0, 2)));
  // A 12-hour clock runs from 1 to 12.
  const bool hourValid = ampm.empty() || (hour >= 1 && hour <= 12);
  if (!ampm.empty()) {
    bool pm = ampm[0] == 'P' || ampm[0] == 'p';
    // The remainder turns 12 into 0 before the afternoon offset is added: 12AM gives 0, 12PM gives
    // 12 and 1PM gives 13.
    hour = hour % 12 + (pm ? 12 : 0);
  }
  item.Hour = hour;
  item.Minute = std::stoi(std::string(time.substr(3, 2)));
  DropImpossibleDate(item, hourValid);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Free helpers

std::string TFtpReply::JoinedText() const {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (i) out += "\n";
    out += Text[i];
  }
  return out;
}

// Passing December as the current month means no listed month is later than it, so a line showing
// a time gets currentYear as it is.
bool ParseFtpListLine(std::string_view line, TFtpListItem& item, int currentYear) {
  return ParseUnixLine(line, item, currentYear, 12) || ParseDosLine(line, item);
}

// Takes the text line by line, with or without a final line break, and drops a trailing CR. Lines
// that neither parser recognises, such as "total 8", are left out without an error.
static std::vector<TFtpListItem> ParseListing(std::string_view text, int year, int month) {
  std::vector<TFtpListItem> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    TFtpListItem item;
    if (ParseUnixLine(line, item, year, month) || ParseDosLine(line, item)) {
      out.push_back(std::move(item));
    }
  }
  return out;
}

std::vector<TFtpListItem> ParseFtpListing(std::string_view text, int currentYear) {
  return ParseListing(text, currentYear, 12);
}

bool IsSafeListedName(std::string_view name) {
  return IsSafeNameComponent(name);
}

void CheckSafeListedName(std::string_view name) {
  if (!IsSafeListedName(name)) {
    throw EZevroError("\"" + Printable(name) + "\" is not a usable name in the console's listing");
  }
}

std::string ConsolePathMessage(const std::string& consolePath, const std::exception& error) {
  const std::string named = Quoted(Printable(consolePath));
  const std::string text = error.what();
  // The path is already in front when an inner step has wrapped the error, so nested OnConsolePath
  // calls do not repeat it.
  if (text.compare(0, named.size(), named) == 0) return text;
  const auto* reply = dynamic_cast<const EFtpReplyError*>(&error);
  // ReadReply's own text for a reply without words starts with these 22 characters and already
  // holds the code, so the code is not put in front a second time.
  const bool codeShown = text.compare(0, 22, "The FTP server replied") == 0;
  return named + " " + (reply && !codeShown ? std::to_string(reply->Code) + " " : "") + text;
}

int FtpConnectTimeoutMs(int timeoutSeconds) {
  if (timeoutSeconds < 1) return 0;
  // The largest accepted value is 2147483 seconds, which gives 2147483000 ms; one second more
  // would overflow an int.
  if (timeoutSeconds > INT_MAX / 1000) {
    throw EZevroError("The FTP time-out of " + std::to_string(timeoutSeconds) + " seconds is too large");
  }
  return timeoutSeconds * 1000;
}

// ---------------------------------------------------------------------------------------------------
// Control connection

TFtpClient::~TFtpClient() {
  FControl.Close();
}

// A line break inside an argument would end the command early and make the server read the rest as
// another command. The error shows only the verb, which keeps a password sent with PASS out of the
// message.
void TFtpClient::CheckLine(const std::string& line) const {
  // The explicit length 3 puts the NUL into the search set; without it the string would end before
  // the NUL.
  if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    throw EZevroError("The FTP command \"" + Printable(Verb(line)) +
                      "\" holds a line break or NUL character and was not sent");
  }
}

void TFtpClient::RequireConnected() {
  if (!FControl.IsOpen()) throw EZevroError("Not connected");
}

// During login the waits share one deadline, so each gets only what earlier steps left over.
// Rounding up matters: 0.4 ms cut down to 0 would mean a wait without bound.
int TFtpClient::ControlWaitMs() {
  if (!FLoginDeadline) return Bound(ReadTimeoutMs);
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*FLoginDeadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) LoginTimedOut();
  return static_cast<int>(left.count());
}

bool TFtpClient::LoginTimeUp() const {
  // a wait of what was left ends at the deadline, give or take the clock's rounding
  return FLoginDeadline && std::chrono::steady_clock::now() + std::chrono::milliseconds(2) >= *FLoginDeadline;
}

void TFtpClient::LoginTimedOut() {
  Lost();
  const int ms = FLoginTimeoutMs;
  const std::string within = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  throw EZevroError("The FTP server at " + Host + ":" + std::to_string(Port) +
                    " did not complete the login within " + within);
}

// Safe to call repeatedly: the notification goes out only if an announced connection was still
// open. A failed login therefore reports no disconnect. All state is cleared before the callback
// runs, so the callback already sees a closed client.
void TFtpClient::Lost() {
  bool was = FControl.IsOpen() && FAnnounced;
  FControl.Close();
  FInBuffer.clear();
  FAnnounced = false;
  if (was && OnConnectionChanged) OnConnectionChanged(false);
}

void TFtpClient::Disconnect() {
  Lost();
}

bool TFtpClient::Connected() {
  if (!FControl.IsOpen()) return false;
  if (!FControl.PeerStillOpen()) {
    Lost();
    return false;
  }
  return true;
}

// Takes one line from the buffer and receives more only when no complete line is there. Bytes
// after the line stay buffered for the next call. Failures leave by exception, and each of them
// drops the connection first.
bool TFtpClient::ReadLine(std::string& line) {
  for (;;) {
    size_t nl = FInBuffer.find('\n');
    if (nl != std::string::npos && nl <= kMaxLine) {
      line = FInBuffer.substr(0, nl);
      FInBuffer.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (FInBuffer.size() >= kMaxLine) {
      line = FInBuffer.substr(0, kMaxLine);
      FInBuffer.erase(0, kMaxLine);
      return true;
    }
    char buf[4096];
    size_t n = 0;
    try {
      n = FControl.Receive(buf, sizeof buf, ControlWaitMs());
    } catch (const EZevroError&) {
      if (LoginTimeUp()) LoginTimedOut();
      Lost();  // a late answer would be taken for the next command's
      throw;
    }
    if (n == 0) {
      Lost();
      throw EZevroError("The FTP server closed the connection");
    }
    FInBuffer.append(buf, n);
  }
}

// The returned reference is to FLastReply, so the next reply overwrites what it shows. A refused
// code leaves the connection open and usable, while an unreadable reply closes it, since the
// position in the reply stream is then unknown.
const TFtpReply& TFtpClient::ReadReply(std::initializer_list<int> accepted) {
  RequireConnected();
  std::string line;
  ReadLine(line);
  if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2]) ||
      (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
    Lost();
    throw EZevroError("The FTP server sent an unreadable reply: " + Printable(line));
  }
  TFtpReply reply;
  reply.Code = std::stoi(line.substr(0, 3));
  std::string code = line.substr(0, 3);
  bool multi = line.size() > 3 && line[3] == '-';
  reply.Text.push_back(line.size() > 4 ? line.substr(4) : "");
  size_t total = line.size();
  // A multi-line reply ends at a line with the same code followed by a space or nothing. "250-a",
  // " b", "250 end" give the texts "a", " b" and "end"; a further "250-" line loses its code but
  // does not end the reply.
  while (multi) {
    ReadLine(line);
    total += line.size();
    if (total > kMaxReplyBytes) {
      Lost();
      throw EZevroError("The FTP server sent a reply that does not end");
    }
    bool coded = line.size() >= 3 && line.compare(0, 3, code) == 0 &&
                 (line.size() == 3 || line[3] == ' ' || line[3] == '-');
    if (coded && (line.size() == 3 || line[3] == ' ')) multi = false;
    reply.Text.push_back(coded ? (line.size() > 4 ? line.substr(4) : "") : line);
  }
  // Stored before the code is checked, so LastReply also shows a refused reply.
  FLastReply = std::move(reply);
  if (accepted.size() != 0 &&
      std::find(accepted.begin(), accepted.end(), FLastReply.Code) == accepted.end()) {
    std::string text = FLastReply.JoinedText();
    if (text.empty()) text = "The FTP server replied " + std::to_string(FLastReply.Code);
    throw EFtpReplyError(FLastReply.Code, text);
  }
  return FLastReply;
}

void TFtpClient::WriteLine(const std::string& line) {
  CheckLine(line);
  RequireConnected();
  std::string wire = line + "\r\n";
  try {
    FControl.SendAll(wire.data(), wire.size(), ControlWaitMs());
  } catch (const EZevroError&) {
    if (LoginTimeUp()) LoginTimedOut();
    // Part of the command may already be out, so the connection cannot be used for another one.
    Lost();
    throw;
  }
}

const TFtpReply& TFtpClient::SendCmd(const std::string& line, std::initializer_list<int> accepted) {
  WriteLine(line);
  return ReadReply(accepted);
}

void TFtpClient::Connect(int connectTimeoutMs) {
  if (FControl.IsOpen()) Lost();
  // The time-out bounds the whole connect: a server that accepts and never greets, or stalls in the
  // login, is given up when it runs out, not after the longer wait for later replies.
  const auto start = std::chrono::steady_clock::now();
  FControl = TTcpStream::Connect(Host, Port, connectTimeoutMs);
  FInBuffer.clear();
  if (connectTimeoutMs > 0) {
    FLoginDeadline = start + std::chrono::milliseconds(connectTimeoutMs);
    FLoginTimeoutMs = connectTimeoutMs;
  }
  try {
    // 120 announces a delay, and the real greeting must still follow as 220.
    ReadReply({120, 220});
    if (FLastReply.Code == 120) ReadReply({220});
    // 230 means the server wants no password, so PASS is sent only after 331.
    SendCmd("USER " + Username, {230, 331});
    if (FLastReply.Code == 331) SendCmd("PASS " + Password, {230, 202});
    SendCmd("TYPE I", {200});  // binary: a standard server would rewrite line ends under TYPE A
  } catch (...) {
    // The deadline must go on success and failure alike; left set, it would make ControlWaitMs
    // time out later commands as if they were a login.
    FLoginDeadline.reset();
    Lost();
    throw;
  }
  FLoginDeadline.reset();
  FAnnounced = true;
  if (OnConnectionChanged) OnConnectionChanged(true);
}

void TFtpClient::ChangeDir(const std::string& path) {
  SendCmd("CWD " + path, {200, 250});
}

void TFtpClient::ChangeDirUp() {
  SendCmd("CDUP", {200, 250});
}

// Returns an empty string when the reply lacks either quote. "\"/E/games\" is current" gives
// /E/games.
std::string TFtpClient::RetrieveCurrentDir() {
  SendCmd("PWD", {257});
  std::string text = FLastReply.JoinedText();
  size_t a = text.find('"');
  if (a == std::string::npos) return "";
  size_t b = text.find('"', a + 1);
  if (b == std::string::npos) return "";
  return text.substr(a + 1, b - a - 1);
}

void TFtpClient::MakeDir(const std::string& name) {
  SendCmd("MKD " + name, {200, 250, 257});
}

void TFtpClient::RemoveDir(const std::string& name) {
  SendCmd("RMD " + name, {200, 250});
}

void TFtpClient::Delete(const std::string& name) {
  SendCmd("DELE " + name, {200, 250});
}

void TFtpClient::Rename(const std::string& from, const std::string& to) {
  CheckLine(to);  // refused before RNFR leaves a half-made rename
  SendCmd("RNFR " + from, {350});
  SendCmd("RNTO " + to, {200, 250});
}

// ---------------------------------------------------------------------------------------------------
// Data connections

TTcpStream TFtpClient::OpenPassive() {
  return ConnectPassive(PassiveAddress());
}

// Looks for six comma-separated numbers of 0 to 255 anywhere in the text, because servers word
// this reply differently. "(192,168,1,5,19,137)" gives port 19 * 256 + 137 = 5001.
std::pair<std::string, int> TFtpClient::PassiveAddress() {
  SendCmd("PASV", {227});
  std::string text = FLastReply.JoinedText();
  int v[6] = {};
  bool found = false;
  for (size_t i = 0; i < text.size() && !found; ++i) {
    // A try starts only at the first digit of a number, so a failed try at "192" is not repeated
    // at "92".
    if (!IsDigit(text[i]) || (i > 0 && IsDigit(text[i - 1]))) continue;
    size_t p = i;
    int k = 0;
    for (; k < 6; ++k) {
      size_t s = p;
      int n = 0;
      while (p < text.size() && IsDigit(text[p]) && p - s < 3) n = n * 10 + (text[p++] - '0');
      if (p == s || n > 255 || (p < text.size() && IsDigit(text[p]))) break;
      v[k] = n;
      if (k < 5) {
        if (p >= text.size() || text[p] != ',') break;
        ++p;
      }
    }
    found = k == 6;
  }
  if (!found) {
    throw EZevroError("The FTP server's passive reply gives no address: " + Printable(text));
  }
  std::string address = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
                        std::to_string(v[3]);
  // Only the server's own address is trusted; behind NAT or when spoofed, its peer address serves.
  std::string peer = FControl.PeerAddress();
  if (address != peer) address = peer;
  return {address, v[4] * 256 + v[5]};
}

// Kept apart from PassiveAddress because a store has to write its command between the two steps.
TTcpStream TFtpClient::ConnectPassive(const std::pair<std::string, int>& where) {
  TTcpStream data = TTcpStream::Connect(where.first, where.second, Bound(ReadTimeoutMs));
  data.SetBufferSizes(RecvBufferSize, SendBufferSize);
  return data;
}

TTcpListener TFtpClient::OpenActive() {
  std::string local = FControl.LocalAddress();
  // PORT carries four address bytes, so an IPv6 address, recognised by its colon, cannot be sent.
  if (local.find(':') != std::string::npos) {
    throw EZevroError("Active FTP needs an IPv4 connection; use passive mode");
  }
  // Port 0 lets the system choose a free port. Listening starts before PORT goes out, because the
  // server may connect as soon as it has the transfer command. Port 5001 is sent as "19,137".
  TTcpListener listener = TTcpListener::Listen(local, 0);
  int port = listener.Port();
  std::string arg = local;
  std::replace(arg.begin(), arg.end(), '.', ',');
  SendCmd("PORT " + arg + "," + std::to_string(port / 256) + "," + std::to_string(port % 256), {200});
  return listener;
}

TTcpStream TFtpClient::AcceptActive(TTcpListener& listener) {
  TTcpStream data = listener.Accept(Bound(ReadTimeoutMs), FControl.PeerAddress());
  data.SetBufferSizes(RecvBufferSize, SendBufferSize);
  listener.Close();
  return data;
}

// After a failure inside an exchange the server still owes its final reply; take it so the next
// command reads its own reply, or drop the connection when it does not come.
void TFtpClient::Resync() {
  if (!FControl.IsOpen()) return;
  int saved = ReadTimeoutMs;
  ReadTimeoutMs = ReadTimeoutMs > 0 ? std::min(ReadTimeoutMs, kResyncMs) : kResyncMs;
  // Reading the owed reply overwrites FLastReply, so the earlier one is put back afterwards for
  // the caller to inspect.
  TFtpReply keep = FLastReply;
  try {
    // Codes below 200 are preliminary: after a 150 the loop reads on until the final reply, such
    // as 226 or 426.
    do {
      ReadReply({});
    } while (FLastReply.Code < 200);
  } catch (...) {
    Lost();
  }
  ReadTimeoutMs = saved;
  FLastReply = keep;
}

// Must run inside a catch block, because it picks up the exception in flight. The data connection
// closes before Resync, since the server may hold back its final reply until that connection ends.
void TFtpClient::FailExchange(TTcpStream& data, bool owed, TFtpWorkMode mode) {
  auto error = std::current_exception();
  data.Close();
  if (owed) Resync();
  try {
    if (OnWorkEnd) OnWorkEnd(mode);
  } catch (...) {
    // the first failure is the one to report
  }
  std::rethrow_exception(error);
}

// In passive mode the data connection is opened before the command is sent, the reverse of a
// store. The sink gets full 1 MiB pieces and then the rest; for an empty transfer it is not called
// at all.
uint64_t TFtpClient::Download(const std::string& command,
                              const std::function<void(const char*, size_t)>& sink) {
  CheckLine(command);
  RequireConnected();
  TTcpStream data;
  TTcpListener listener;
  if (Passive) {
    data = OpenPassive();
    SendCmd(command, {110, 125, 150});
  } else {
    listener = OpenActive();
    SendCmd(command, {125, 150});
  }
  bool owed = true;  // the server owes a final reply from here
  uint64_t count = 0;
  try {
    if (!Passive) data = AcceptActive(listener);
    if (OnWorkBegin) OnWorkBegin(TFtpWorkMode::Read, 0);
    std::vector<char> buf(kSinkPiece);
    size_t filled = 0;
    size_t piece = static_cast<size_t>(std::max(RecvBufferSize, 4096));
    for (;;) {
      if (filled == buf.size()) {
        sink(buf.data(), filled);
        filled = 0;
      }
      size_t n =
          data.Receive(buf.data() + filled, std::min(piece, buf.size() - filled), Bound(ReadTimeoutMs));
      // The server marks the end of the data by closing the connection. Only the final reply tells
      // whether the transfer was complete.
      if (n == 0) break;
      filled += n;
      count += n;
      // Counts received bytes, some of which may still be waiting in the buffer for the sink.
      if (OnWork) OnWork(TFtpWorkMode::Read, count);
    }
    if (filled) sink(buf.data(), filled);
    data.Close();
    // The next call takes the final reply itself. Were this still true, a refusal such as 426
    // would make Resync wait for a second reply that is not coming.
    owed = false;
    ReadReply({225, 226, 250});
  } catch (...) {
    FailExchange(data, owed, TFtpWorkMode::Read);
  }
  if (OnWorkEnd) OnWorkEnd(TFtpWorkMode::Read);
  return count;
}

void TFtpClient::List() {
  std::string text;
  Download("LIST", [&](const char* p, size_t n) {
    if (text.size() + n > kMaxListingBytes) throw EZevroError("The console's listing does not end");
    text.append(p, n);
  });
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // Assigned only after the transfer succeeded, so a failed LIST keeps the previous listing. The
  // local clock's year and month date the lines that show a time; tm counts years from 1900 and
  // months from 0.
  FListingText = std::move(text);
  FListing = ParseListing(FListingText, local.tm_year + 1900, local.tm_mon + 1);
}

uint64_t TFtpClient::Get(const std::string& remoteName,
                         const std::function<void(const char*, size_t)>& sink) {
  return Download("RETR " + remoteName, sink);
}

uint64_t TFtpClient::Get(const std::string& remoteName, const std::string& localPath, bool canOverwrite) {
  // Download repeats these two checks, but here they run before a temporary file is created.
  CheckLine("RETR " + remoteName);
  RequireConnected();
  struct stat st {};
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // missing.
  if (!canOverwrite && ::lstat(localPath.c_str(), &st) == 0) {
    throw EZevroError("\"" + localPath + "\" already exists");
  }
  // The file takes its name only once it is whole; a failed transfer leaves what stood there.
  TReplacingFile file = TReplacingFile::Create(localPath);
  const uint64_t count =
      Download("RETR " + remoteName, [&](const char* p, size_t n) { file.Stream().Write(p, n); });
  // Reached only after the server's final reply was accepted; any earlier exception skips it.
  file.Commit();
  return count;
}

// The flag owed must match the protocol at each step, since FailExchange uses it to decide whether
// to read another reply. It is true while an answer is outstanding and false while ReadReply is
// taking that answer itself.
void TFtpClient::PutStreamWindow(const std::string& command, const std::function<size_t(void*, size_t)>& read,
                                 uint64_t count) {
  CheckLine(command);
  RequireConnected();
  TTcpStream data;
  TTcpListener listener;
  bool owed = false;  // the server owes a reply to Command
  try {
    if (Passive) {
      auto where = PassiveAddress();
      // The command goes out before the data connection is opened.
      WriteLine(command);
      owed = true;
      data = ConnectPassive(where);
      // A refusal such as 550 is itself the answer to the command, so nothing more is owed if the
      // next read throws. After an accepted preliminary reply, the final one is owed.
      owed = false;
      ReadReply({110, 125, 150});
      owed = true;
    } else {
      listener = OpenActive();
      SendCmd(command, {125, 150});
      owed = true;
      data = AcceptActive(listener);
    }
    if (OnWorkBegin) OnWorkBegin(TFtpWorkMode::Write, count);
    size_t piece = static_cast<size_t>(std::max(SendBufferSize, 4096));
    // Small stores get a buffer of just their size, and a count of 0 still gives one byte.
    std::vector<char> buf(static_cast<size_t>(std::min<uint64_t>(piece, std::max<uint64_t>(count, 1))));
    uint64_t sent = 0;
    while (sent < count) {
      size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), count - sent));
      size_t got = read(buf.data(), want);
      if (got == 0) throw EZevroError("No data to read.");
      // A reader that reports more than it was asked for must not make SendAll read past the
      // buffer or push sent beyond count.
      got = std::min(got, want);
      data.SendAll(buf.data(), got, Bound(ReadTimeoutMs));
      sent += got;
      if (OnWork) OnWork(TFtpWorkMode::Write, sent);
    }
    // Closing is what tells the server that the file is complete. Waiting for the final reply
    // before this would leave both sides waiting.
    data.Close();
    owed = false;
    ReadReply({225, 226, 250});
  } catch (...) {
    FailExchange(data, owed, TFtpWorkMode::Write);
  }
  if (OnWorkEnd) OnWorkEnd(TFtpWorkMode::Write);
}

void TFtpClient::Put(const std::string& localPath, const std::string& remoteName) {
  // The size is read once for the exchange: bytes appended later are not sent, and a file that
  // shrinks meanwhile fails with "No data to read."
  TFileStream file = TFileStream::OpenRead(localPath);  // a regular file only, never a pipe to wait on
  PutStreamWindow(
      "STOR " + remoteName, [&](void* p, size_t n) -> size_t { return file.Read(p, n); }, file.Size());
}

// With a count of 0 the reader is not called. The data connection is still opened and closed,
// which the server takes as an empty file.
void TFtpClient::PutEmpty(const std::string& remoteName) {
  PutStreamWindow(
      "STOR " + remoteName, [](void*, size_t) -> size_t { return 0; }, 0);
}
