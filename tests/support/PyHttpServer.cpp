/*
 * Runs a python3 HTTP server as a child process and steers it through files in one folder. The
 * constructor and Route call WriteRoutes, which stores the bodies and routes.json; the server
 * reads them for each request, so a change needs no restart. In the other direction the server
 * appends one JSON line per request to requests.log, which Requests parses. The port alone comes
 * over a pipe, while the constructor waits for it. The log is not cleared at the start, so a
 * folder used before still yields its old requests.
 */
#include "support/PyHttpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// argv[1]: the folder with routes.json and the bodies; requests are appended to requests.log there.
const char kServe[] = R"PY(
import http.server, json, os, sys, time
root = sys.argv[1]

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, head):
        entry = [self.command, self.path, self.headers.get("User-Agent", ""),
                 self.headers.get("Accept", ""), self.headers.get("Cookie", "")]
        with open(os.path.join(root, "requests.log"), "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")
        with open(os.path.join(root, "routes.json"), encoding="utf-8") as f:
            routes = json.load(f)
        route = routes.get(self.path.split("?")[0])
        if route is None:
            route = {"status": 404, "body": "", "headers": [], "chunked": False,
                     "pieces": 1, "pause": 0, "stall": 0, "hold": ""}
            body = b"<html>not found</html>"
        else:
            with open(os.path.join(root, route["body"]), "rb") as f:
                body = f.read()
        self.send_response(route["status"])
        for name, value in route["headers"]:
            self.send_header(name, value)
        if route["chunked"]:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.flush()
        if head:
            return
        time.sleep(route["stall"] / 1000.0)
        pieces = max(1, route["pieces"])
        step = max(1, -(-len(body) // pieces))
        for i in range(0, len(body), step):
            part = body[i:i + step]
            if route["chunked"]:
                part = b"%x\r\n" % len(part) + part + b"\r\n"
            self.wfile.write(part)
            self.wfile.flush()
            if i == 0 and route["hold"] and len(body) > step:
                # the rest only once the test has seen the first part (or after 10 s)
                released = os.path.join(root, route["hold"])
                deadline = time.monotonic() + 10
                while not os.path.exists(released) and time.monotonic() < deadline:
                    time.sleep(0.002)
            time.sleep(route["pause"] / 1000.0)
        if route["chunked"]:
            self.wfile.write(b"0\r\n\r\n")

    def do_GET(self):
        self.answer(False)

    def do_HEAD(self):
        self.answer(True)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// The strings of one log line, a JSON array of plain strings as the server writes it.
std::vector<std::string> JsonStrings(const std::string& line) {
  std::vector<std::string> items;
  size_t i = 0;
  while ((i = line.find('"', i)) != std::string::npos) {
    std::string item;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      // The backslash is dropped and the next character taken as it stands, so an escaped quote
      // does not end the string.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      item += line[i];
    }
    ++i;
    items.push_back(item);
  }
  return items;
}

}  // namespace

TPyHttpServer::TPyHttpServer(std::string root) : FRoot(std::move(root)) {
  fs::create_directories(FRoot);
  // Done before the fork, so routes.json exists, if only as an empty object, when the first
  // request comes.
  WriteRoutes();
  int out[2];
  // Both ends close on exec; the server keeps only the copy that dup2 puts on its standard output.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the HTTP server");
  const pid_t parent = ::getpid();
  FPid = ::fork();
  if (FPid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw std::runtime_error("fork failed");
  }
  if (FPid == 0) {
    // the server goes with the test program, even when that one crashes
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Had the parent died before prctl took effect, no signal would come; a changed parent id
    // shows that case.
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    ::execl("/usr/bin/python3", "python3", "-c", kServe, FRoot.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The port the server bound, on its first line.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
    char buf[64];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End of file means the server has gone, since the parent closed its own write end above.
    if (n <= 0) break;
    line.append(buf, size_t(n));
  }
  ::close(out[0]);
  try {
    // Parsing stops at the newline, so "40123\n" gives 40123; an empty line throws and leaves the
    // port at 0.
    FPort = std::stoi(line);
  } catch (const std::exception&) {
    FPort = 0;
  }
  // No destructor runs for a constructor that throws, so the child is killed and reaped here.
  if (FPort <= 0) {
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
    throw std::runtime_error("the python3 HTTP server did not start");
  }
}

TPyHttpServer::~TPyHttpServer() {
  // Waiting after the signal leaves no zombie and ensures the server has ended before the
  // destructor returns.
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
}

std::string TPyHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

void TPyHttpServer::Route(const std::string& path, const THttpRoute& route) {
  for (auto& [p, r] : FRoutes)
    if (p == path) {
      // Replaced in place, so the route keeps its index and with it the name of its body file.
      r = route;
      WriteRoutes();
      return;
    }
  FRoutes.emplace_back(path, route);
  WriteRoutes();
}

THttpRoute TPyHttpServer::RedirectPage(const std::string& target) {
  THttpRoute route;
  // The redirect is in the HTML alone: the status stays 200 and no Location header is set.
  route.Body = "<html><head><meta http-equiv=\"refresh\" content=\"0; url=" + target +
               "\"></head><body>Moved</body></html>";
  return route;
}

void TPyHttpServer::WriteRoutes() const {
  std::ostringstream json;
  json << "{";
  for (size_t i = 0; i < FRoutes.size(); ++i) {
    const auto& [path, r] = FRoutes[i];
    // Bodies lie in files of their own, named by route index, and are written before the new
    // routes.json names them.
    const std::string bodyFile = "body" + std::to_string(i);
    std::ofstream(FRoot + "/" + bodyFile, std::ios::binary | std::ios::trunc) << r.Body;
    json << (i ? "," : "") << JsonString(path) << ":{\"status\":" << r.Status
         << ",\"body\":" << JsonString(bodyFile) << ",\"headers\":[";
    for (size_t h = 0; h < r.Headers.size(); ++h)
      json << (h ? "," : "") << "[" << JsonString(r.Headers[h].first) << ","
           << JsonString(r.Headers[h].second) << "]";
    json << "],\"chunked\":" << (r.Chunked ? "true" : "false") << ",\"pieces\":" << r.Pieces
         << ",\"pause\":" << r.PauseMs << ",\"stall\":" << r.StallMs << ",\"hold\":" << JsonString(r.Hold)
         << "}";
  }
  json << "}";
  // Renamed into place, so a request never reads half a file.
  const std::string tmp = FRoot + "/routes.json.new";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // rename.
  std::ofstream(tmp, std::ios::trunc) << json.str();
  fs::rename(tmp, FRoot + "/routes.json");
}

void TPyHttpServer::Release(const std::string& hold) const {
  // The server waits for the file to exist, whatever it holds. It stays there, so later requests
  // with the same hold do not wait.
  std::ofstream(FRoot + "/" + hold, std::ios::trunc) << "go";
}

std::vector<THttpRequest> TPyHttpServer::Requests() const {
  std::vector<THttpRequest> requests;
  // The server logs a request before answering it, so a client that has its reply finds the
  // request here. With no log yet the result is empty.
  std::ifstream log(FRoot + "/requests.log");
  for (std::string line; std::getline(log, line);) {
    const std::vector<std::string> items = JsonStrings(line);
    // The items come in the order in which the server's answer method lists them; a line with
    // another count is left out.
    if (items.size() == 5) requests.push_back({items[0], items[1], items[2], items[3], items[4]});
  }
  return requests;
}
