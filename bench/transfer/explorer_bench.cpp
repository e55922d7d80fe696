// The explorer's transfers against pyftpdlib on 127.0.0.1, each beside the same transfer by curl over
// the same server: a 1 GiB file and a folder of 2,000 small files, down and up. The two legs run
// alternately from the same cache state; printed are the mean times, the median ratio and the
// ratios' spread. Goal: within 1.5x of curl. Both use active mode (PORT), the settings' default
// (curl 7.88 also loses a second on many passive data connections to pyftpdlib, which would
// flatter the explorer).
//
// Every small file takes a data connection, and each closed one holds a loopback port in TIME_WAIT
// for a minute. Past some ten thousand of them every bind to a free port (our listener's, curl's,
// pyftpdlib's connecting end) searches the kernel's port table for milliseconds, and a leg takes
// ten times as long. So each small-file leg starts once the machine holds few enough (counted over
// the whole machine, since other programs' connections count too), and prints how many it saw.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/FtpClient.h"
#include "support/PyFtpServer.h"
#include "transfer/ExplorerTransfer.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MiB = 1 << 20;

// The bench's data (2 GiB and more) goes when it ends, also when it fails.
fs::path gScratch;
[[noreturn]] void Fail() {
  std::error_code ec;
  fs::remove_all(gScratch, ec);
  std::exit(1);
}

// Forced pumps repaint the window whenever they come; the others only every 30 ms or so.
struct TCountingDisplay : work::IWorkDisplay {
  void SetLabel(std::string_view, const std::string&) override { ++Labels; }
  void Pump(bool force) override {
    ++Pumps;
    if (force) ++Forced;
  }
  long Labels = 0, Pumps = 0, Forced = 0;
};

// TCP sockets in TIME_WAIT on this machine.
long TimeWaitSockets() {
  long count = 0;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      char state[3] = {};
      if (std::sscanf(line.c_str(), "%*s %*s %*s %2s", state) == 1 && std::strcmp(state, "06") == 0) ++count;
    }
  }
  return count;
}

// Waits (a minute and a half at most) until TIME_WAIT holds no more than Limit sockets; returns the
// count it starts with.
long SettlePorts(long limit) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  long n = TimeWaitSockets();
  while (n > limit && std::chrono::steady_clock::now() < until) {
    ::usleep(250 * 1000);
    n = TimeWaitSockets();
  }
  return n;
}

struct TNoQuestion : explorer::IOverwriteQuestion {
  explorer::TOverwriteAnswer AskOverwrite(const std::string&) override {
    return explorer::TOverwriteAnswer::No;
  }
};

// From no dirty pages, so one leg's writes do not slow the next.
double Seconds(const std::function<void()>& f) {
  ::sync();
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void WritePattern(const fs::path& p, uint64_t size, unsigned seed) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  std::vector<char> buf(std::min<uint64_t>(size, MiB));
  uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (uint64_t left = size; left > 0;) {
    for (std::size_t i = 0; i + 8 <= buf.size(); i += 8) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      std::memcpy(&buf[i], &x, 8);
    }
    const std::size_t n = std::size_t(std::min<uint64_t>(left, buf.size()));
    out.write(buf.data(), std::streamsize(n));
    left -= n;
  }
}

// 2,000 files of 1 to 16 KiB in 20 folders.
void WriteSmallFiles(const fs::path& folder) {
  for (int i = 0; i < 2000; ++i)
    WritePattern(folder / ("d" + std::to_string(i % 20)) / ("f" + std::to_string(i) + ".bin"),
                 1024 + (uint64_t(i) * 7919) % (15 * 1024), unsigned(i));
}

// Runs curl with a config file (one url and its output or upload per file), so that one process
// and one connection carry the whole transfer, as a plain FTP client does.
void Curl(const std::string& config) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // "--ftp-port -": active, on the control connection's address, as the explorer does
    ::execl("/usr/bin/curl", "curl", "--silent", "--show-error", "--fail", "--ftp-port", "-",
            "--disable-eprt", "--ftp-create-dirs", "--create-dirs", "-K", config.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "curl failed (%d)\n", status);
    Fail();
  }
}

// The files below Root, relative and in name order.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

class TBench {
 public:
  TBench(TPyFtpServer& server, fs::path scratch) : FServer(server), FScratch(std::move(scratch)) {
    FUrl = "ftp://" + server.User + ":" + server.Password + "@127.0.0.1:" + std::to_string(server.Port());
  }

  // A connected client in the console folder Folder, as the explorer has it.
  void Open(TFtpClient& c, const std::string& folder) {
    c.Host = "127.0.0.1";
    c.Port = FServer.Port();
    c.Username = FServer.User;
    c.Password = FServer.Password;
    c.Passive = false;
    c.RecvBufferSize = 131072;
    c.SendBufferSize = 65536;
    c.Connect(10000);
    c.ChangeDir(folder);
    c.List();
  }

  double Ours(explorer::TDirection direction, const std::string& consoleFolder, const std::string& name,
              const std::string& target, bool folder) {
    TFtpClient c;
    TCountingDisplay display;
    TNoQuestion question;
    explorer::TExplorerTransfer t(c, display, question);
    t.Setup(direction, name, target, folder);
    // the login counts, as it does for curl
    double s = Seconds([&] {
      const work::TWorkOutcome o = work::RunWork([&] {
        Open(c, consoleFolder);
        t.CountTotals();
        t.Transfer();
      });
      if (!o.IsFinished()) {
        std::fprintf(stderr, "the transfer ended: %s\n", o.Message.c_str());
        Fail();
      }
    });
    FPumps += display.Pumps / s;
    FForced += display.Forced / s;
    return s;
  }

  double ByCurl(const std::string& config) {
    return Seconds([&] { Curl(config); });
  }

  // `rounds` times the two legs, the order alternating, each after its `prepare`; with `settle`,
  // each leg also waits until TIME_WAIT holds no more than kSettledPorts sockets.
  void Compare(const char* what, int rounds, bool settle, const std::function<void()>& prepare,
               const std::function<double()>& ours, const std::function<double()>& curl) {
    if (!FOnly.empty() && std::string(what).find(FOnly) == std::string::npos) return;
    std::vector<double> ratios;
    double oursSum = 0, curlSum = 0;
    FPumps = 0;
    FForced = 0;
    for (int i = 0; i < rounds; ++i) {
      double o = 0, c = 0;
      long portsO = 0, portsC = 0;
      auto runOurs = [&] {
        prepare();
        portsO = settle ? SettlePorts(kSettledPorts) : TimeWaitSockets();
        o = ours();
      };
      auto runCurl = [&] {
        prepare();
        portsC = settle ? SettlePorts(kSettledPorts) : TimeWaitSockets();
        c = curl();
      };
      if (i % 2 == 0) {
        runOurs();
        runCurl();
      } else {
        runCurl();
        runOurs();
      }
      oursSum += o;
      curlSum += c;
      ratios.push_back(o / c);
      std::printf("  round %d: ours %.2f s, curl %.2f s, ratio %.2fx   (TIME_WAIT at the start: %ld, %ld)\n",
                  i + 1, o, c, o / c, portsO, portsC);
      std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.size() % 2 ? ratios[ratios.size() / 2]
                                            : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
    std::printf(
        "%-30s ours %6.2f s  curl %6.2f s  median ratio %5.2fx (%.2f-%.2fx)  %.0f pumps/s, %.0f forced\n",
        what, oursSum / rounds, curlSum / rounds, median, ratios.front(), ratios.back(), FPumps / rounds,
        FForced / rounds);
    std::fflush(stdout);
  }

  // Well below the count where binding a free port gets slow (some ten thousand), with room for a
  // leg's own two thousand.
  static constexpr long kSettledPorts = 4000;

  TPyFtpServer& FServer;
  fs::path FScratch;
  std::string FUrl;
  double FPumps = 0, FForced = 0;
  std::string FOnly;  // runs only the transfers whose name holds it
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path scratch = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "zt-explorer-bench";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string only = argc > 3 ? argv[3] : "";
  gScratch = scratch;
  fs::remove_all(scratch);
  const fs::path root = scratch / "console", local = scratch / "local";
  fs::create_directories(root / "down");
  fs::create_directories(root / "up");
  fs::create_directories(local);
  std::printf("writing 1 GiB and 2,000 small files twice...\n");
  std::fflush(stdout);
  WritePattern(root / "down/big.bin", 1024 * MiB, 1);
  WritePattern(local / "big.bin", 1024 * MiB, 2);
  WriteSmallFiles(root / "down/Small");
  WriteSmallFiles(local / "Small");
  const std::vector<std::string> small = FilesBelow(local / "Small");
  {
    TPyFtpServer server(root.string());
    TBench b(server, scratch);
    b.FOnly = only;
    const fs::path got = scratch / "got";
    std::printf("pyftpdlib on 127.0.0.1:%d; %d alternated runs of each leg\n", server.Port(), rounds);

    // curl's configs: one url and its output (or upload) per file
    auto config = [&](const std::string& name, const std::function<void(std::ofstream&)> fill) {
      const std::string path = (scratch / name).string();
      std::ofstream out(path);
      fill(out);
      return path;
    };
    const std::string downBig = config("down-big.curl", [&](std::ofstream& o) {
      o << "url = \"" << b.FUrl << "/down/big.bin\"\noutput = \"" << (got / "big.bin").string() << "\"\n";
    });
    const std::string upBig = config("up-big.curl", [&](std::ofstream& o) {
      o << "upload-file = \"" << (local / "big.bin").string() << "\"\nurl = \"" << b.FUrl
        << "/up/big.bin\"\n";
    });
    const std::string downSmall = config("down-small.curl", [&](std::ofstream& o) {
      for (const std::string& f : small)
        o << "url = \"" << b.FUrl << "/down/Small/" << f << "\"\noutput = \"" << (got / "Small" / f).string()
          << "\"\n";
    });
    const std::string upSmall = config("up-small.curl", [&](std::ofstream& o) {
      for (const std::string& f : small)
        o << "upload-file = \"" << (local / "Small" / f).string() << "\"\nurl = \"" << b.FUrl << "/up/Small/"
          << f << "\"\n";
    });
    auto clearGot = [&] {
      fs::remove_all(got);
      fs::create_directories(got);
    };
    auto clearUp = [&] {
      fs::remove_all(root / "up");
      fs::create_directories(root / "up");
    };

    b.Compare(
        "download of a 1 GiB file", rounds, false, clearGot,
        [&] { return b.Ours(explorer::TDirection::Download, "/down", "big.bin", got.string(), false); },
        [&] { return b.ByCurl(downBig); });
    b.Compare(
        "upload of a 1 GiB file", rounds, false, clearUp,
        [&] {
          return b.Ours(explorer::TDirection::Upload, "/up", (local / "big.bin").string(), "/up", false);
        },
        [&] { return b.ByCurl(upBig); });
    b.Compare(
        "download of 2,000 small files", rounds, true, clearGot,
        [&] { return b.Ours(explorer::TDirection::Download, "/down", "Small", got.string(), true); },
        [&] { return b.ByCurl(downSmall); });
    b.Compare(
        "upload of 2,000 small files", rounds, true, clearUp,
        [&] { return b.Ours(explorer::TDirection::Upload, "/up", (local / "Small").string(), "/up", true); },
        [&] { return b.ByCurl(upSmall); });
  }
  fs::remove_all(scratch);
  return 0;
}
