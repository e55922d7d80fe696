#pragma once
// A blocking HTTP client over libcurl for the few pages and files the program fetches from outside
// (the theme server). Only http and https, also across redirects; a redirect chain of bounded length;
// an answer of 400 or above is an error, so an error page is never taken for content; every transfer
// has a size cap. Failures throw EZevroError naming the address.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct THttpOptions {
  int64_t ConnectTimeoutMs = 15000;
  // A transfer that receives nothing for this long is given up (a slow one that moves goes on).
  int64_t StallTimeoutMs = 30000;
  int MaxRedirects = 5;
};

// The running transfer: body bytes received so far and the size the server announced (-1: none).
// Called while data arrives and about once a second while it does not; it may throw (EAbort) to end
// the transfer, which is then rethrown by the call that started it.
using THttpProgress = std::function<void(int64_t received, int64_t announced)>;
// Takes the body piece by piece as it arrives; it may throw, as the progress may.
using THttpSink = std::function<void(std::string_view piece)>;

class THttpClient {
 public:
  explicit THttpClient(THttpOptions options = {});
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // The body of url, at most maxBytes long.
  std::string Get(const std::string& url, int64_t maxBytes, const THttpProgress& progress = {});
  // Hands the body of url, at most maxBytes, to sink; returns its length.
  int64_t GetTo(const std::string& url, const THttpSink& sink, int64_t maxBytes,
                const THttpProgress& progress = {});
  // The content length a HEAD request announces, -1 when the server names none; one above maxBytes
  // is refused as the GET would be.
  int64_t Head(const std::string& url, int64_t maxBytes = INT64_MAX);

  // Requests send these; cookies set by one answer go with the next requests of this client.
  static constexpr const char* kAccept = "text/html, */*";
  static constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// True when url starts with "http://" or "https://" (the scheme in any case), names a host and holds
// no blank or control character.
bool IsHttpUrl(std::string_view url);
// The bytes of s percent-encoded except A-Z, a-z, 0-9 and "-._~", for one path segment of a URL.
std::string EscapeUrlSegment(std::string_view s);
