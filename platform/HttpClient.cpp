/*
 * Runs blocking HTTP requests over one libcurl handle that each client owns and reuses. Get, GetTo
 * and Head all go through Perform, which resets the handle, sets every option anew, runs the
 * transfer and turns the outcome into a length or an exception. Meanwhile libcurl calls OnData and
 * OnProgress, which share a TTransfer on Perform's stack and park exceptions there until libcurl
 * has returned. Handle, header list and error buffer serve all requests of a client, so these must
 * run one at a time.
 */
#include "platform/HttpClient.h"

#include "platform/Errors.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <mutex>

namespace {

// If the start fails, the exception leaves the flag unset, so the next client tries again.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw EZevroError("The HTTP library cannot start");
  });
}

// Perform's switch has no breaks after its calls to this and counts on it never returning.
[[noreturn]] void Fail(const std::string& url, const std::string& reason) {
  throw EZevroError("Cannot download " + Quoted(url) + ". " + reason);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// One request's running values, handed to the callbacks.
struct TTransfer {
  CURL* Curl = nullptr;
  const THttpSink* Sink = nullptr;
  const THttpProgress* Progress = nullptr;
  int64_t MaxBytes = 0;
  int64_t Received = 0;
  bool TooLarge = false;
  std::exception_ptr Error;  // thrown by a callback; no exception may cross libcurl
};

// Any return other than the piece's size makes libcurl end the transfer. The cap is checked before
// the sink runs: with MaxBytes 10 and 8 received, a piece of 3 is refused whole. This also stops a
// body whose length was never announced.
size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<TTransfer*>(user);
  const size_t n = size * count;
  if (t.Received + int64_t(n) > t.MaxBytes) {
    t.TooLarge = true;
    return 0;
  }
  try {
    if (*t.Sink) (*t.Sink)(std::string_view(data, n));
  } catch (...) {
    t.Error = std::current_exception();
    return 0;
  }
  t.Received += int64_t(n);
  return n;
}

// A nonzero return ends the transfer. The counters libcurl passes are ignored in favour of
// Received, which counts only pieces the sink has taken.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<TTransfer*>(user);
  if (!*t.Progress) return 0;
  curl_off_t announced = -1;
  if (curl_easy_getinfo(t.Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK) announced = -1;
  try {
    (*t.Progress)(t.Received, int64_t(announced));
  } catch (...) {
    t.Error = std::current_exception();
    return 1;
  }
  return 0;
}

}  // namespace

struct THttpClient::TState {
  THttpOptions Options;
  CURL* Curl = nullptr;
  curl_slist* Headers = nullptr;
  char ErrorText[CURL_ERROR_SIZE] = {};

  // Also runs when the client's constructor throws, so either pointer may still be null. The
  // handle goes first because it may refer to the header list.
  ~TState() {
    if (Curl) curl_easy_cleanup(Curl);
    curl_slist_free_all(Headers);
  }

  // One request; the body goes to sink unless head. Returns the announced length.
  int64_t Perform(const std::string& url, bool head, const THttpSink& sink, int64_t maxBytes,
                  const THttpProgress& progress, int64_t* received);
};

THttpClient::THttpClient(THttpOptions options) : FState(std::make_unique<TState>()) {
  // Must precede curl_easy_init, which would otherwise do the global start itself, without the
  // once guard.
  GlobalInit();
  FState->Options = options;
  FState->Curl = curl_easy_init();
  FState->Headers = curl_slist_append(nullptr, (std::string("Accept: ") + kAccept).c_str());
  if (!FState->Curl || !FState->Headers) throw EZevroError("The HTTP library cannot start");
  // The cookie engine, started once; it keeps its cookies across the resets of the requests. Naming
  // a jar starts it at once (the next reset forgets the name, so nothing is written); naming a cookie
  // file instead would queue a list this libcurl (7.88) never frees.
  curl_easy_setopt(FState->Curl, CURLOPT_COOKIEJAR, "/dev/null");
}

THttpClient::~THttpClient() = default;

int64_t THttpClient::TState::Perform(const std::string& url, bool head, const THttpSink& sink,
                                     int64_t maxBytes, const THttpProgress& progress, int64_t* received) {
  if (!IsHttpUrl(url)) Fail(url, "It is not an http or https address.");
  // A reset keeps the connections and the cookies of earlier answers.
  curl_easy_reset(Curl);
  TTransfer t;
  t.Curl = Curl;
  t.Sink = &sink;
  t.Progress = &progress;
  // A negative cap becomes 0. libcurl takes 0 as no limit, but OnData still refuses the first
  // byte.
  t.MaxBytes = std::max<int64_t>(maxBytes, 0);
  // libcurl counts this in whole seconds, so it is rounded up: 1500 ms gives 2499 / 1000 = 2. At
  // least 1, as 0 would turn the stall check off.
  const long stallSeconds = long(std::max<int64_t>((Options.StallTimeoutMs + 999) / 1000, 1));
  // Keeps an earlier request's message out of this one's error.
  ErrorText[0] = '\0';
  curl_easy_setopt(Curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(Curl, CURLOPT_MAXREDIRS, long(Options.MaxRedirects));
  // 0 would select libcurl's own default timeout, hence the minimum of 1.
  curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max<int64_t>(Options.ConnectTimeoutMs, 1)));
  curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  // Keeps libcurl from using signals for timeouts, which would disturb a program with threads.
  curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(Curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(Curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers);
  curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorText);
  curl_easy_setopt(Curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.MaxBytes));
  curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, &t);
  // Progress calls are off by default; without this OnProgress would not run.
  curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
  if (head) curl_easy_setopt(Curl, CURLOPT_NOBODY, 1L);

  const CURLcode rc = curl_easy_perform(Curl);
  // Comes before any look at rc, which would only tell that a callback stopped the transfer, not
  // why.
  if (t.Error) std::rethrow_exception(t.Error);
  long status = 0;
  curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &status);
  const std::string tooLarge = "It is larger than " + std::to_string(t.MaxBytes) + " bytes.";
  // OnData's refusal reaches rc as a plain write error, so the flag is tested ahead of the switch.
  if (t.TooLarge || rc == CURLE_FILESIZE_EXCEEDED) Fail(url, tooLarge);
  switch (rc) {
    case CURLE_OK:
      break;
    case CURLE_HTTP_RETURNED_ERROR:
      Fail(url, "The server answered " + std::to_string(status) + ".");
    case CURLE_UNSUPPORTED_PROTOCOL:
      Fail(url, "It leads to an address that is not http or https.");
    case CURLE_TOO_MANY_REDIRECTS:
      Fail(url, "It redirects more than " + std::to_string(Options.MaxRedirects) + " times.");
    case CURLE_OPERATION_TIMEDOUT:
      Fail(url, "The server did not answer in time.");
    default:
      Fail(url, ErrorText[0] ? std::string(ErrorText) : std::string(curl_easy_strerror(rc)));
  }
  // FAILONERROR can let some answers through, notably 401 and 407.
  if (status >= 400) Fail(url, "The server answered " + std::to_string(status) + ".");
  curl_off_t announced = -1;
  if (curl_easy_getinfo(Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK) announced = -1;
  // A HEAD brings no body for OnData to count, so the announced length is held against the cap
  // here.
  if (head && announced > t.MaxBytes) Fail(url, tooLarge);
  if (received) *received = t.Received;
  return int64_t(announced);
}

std::string THttpClient::Get(const std::string& url, int64_t maxBytes, const THttpProgress& progress) {
  std::string body;
  GetTo(
      url, [&](std::string_view piece) { body.append(piece); }, maxBytes, progress);
  return body;
}

// The sink may already have taken pieces when this throws; a caller that stores them must discard
// them itself.
int64_t THttpClient::GetTo(const std::string& url, const THttpSink& sink, int64_t maxBytes,
                           const THttpProgress& progress) {
  int64_t received = 0;
  FState->Perform(url, false, sink, maxBytes, progress, &received);
  return received;
}

int64_t THttpClient::Head(const std::string& url, int64_t maxBytes) {
  return FState->Perform(url, true, {}, maxBytes, {}, nullptr);
}

bool IsHttpUrl(std::string_view url) {
  size_t rest;
  if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else
    return false;
  if (rest >= url.size() || url[rest] == '/') return false;
  // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
  // blanks.
  return std::none_of(url.begin(), url.end(), [](char c) { return (unsigned char)c <= 0x20 || c == 0x7f; });
}

std::string EscapeUrlSegment(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  // Unsigned, so that c >> 4 stays within 0 to 15. A blank (0x20) becomes "%20"; a "%" becomes
  // "%25", so text already encoded is encoded twice.
  for (unsigned char c : s) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
