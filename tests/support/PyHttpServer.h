#pragma once
// Debian's python3 http.server on 127.0.0.1 as a real HTTP peer for tests. The server binds a port of
// its own choosing and tells it on its output. It answers from routes the test sets (read again for
// every request) and logs every request it gets. Stopped by its process id.
#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

struct THttpRoute {
  int Status = 200;
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;
  bool Chunked = false;  // no Content-Length: the body goes chunked (a HEAD then announces no length)
  int Pieces = 1;        // the body is sent in this many parts ...
  int PauseMs = 0;       // ... with this pause after each part
  int StallMs = 0;       // silence after the headers, before the body
  // Not empty: after the first part the server waits (10 s at most) until Release(Hold), so the client
  // is sure to see the body under way however late it reads.
  std::string Hold;
};

struct THttpRequest {
  std::string Method, Path, UserAgent, Accept, Cookie;
};

class TPyHttpServer {
 public:
  // Serves from folder root (created when missing); throws std::runtime_error when it cannot start.
  explicit TPyHttpServer(std::string root);
  ~TPyHttpServer();
  TPyHttpServer(const TPyHttpServer&) = delete;
  TPyHttpServer& operator=(const TPyHttpServer&) = delete;

  int Port() const { return FPort; }
  // "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;
  // Answers requests for path (as sent, with its escapes; no query) with route. Other paths get 404.
  void Route(const std::string& path, const THttpRoute& route);
  // A page that names target in a "url=" attribute, as the theme server's redirecting pages do.
  static THttpRoute RedirectPage(const std::string& target);
  std::vector<THttpRequest> Requests() const;
  // Lets the routes whose Hold is `hold` send the rest of their bodies.
  void Release(const std::string& hold) const;

 private:
  void WriteRoutes() const;

  std::string FRoot;
  int FPort = 0;
  pid_t FPid = -1;
  std::vector<std::pair<std::string, THttpRoute>> FRoutes;
};
