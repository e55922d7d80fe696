// Upload speed through the batch upload window (offscreen): a 1 GiB folder job and a 1 GiB image
// job, in bulk to the console stand-in and file by file to pyftpdlib over 127.0.0.1, each beside a
// plain socket copy of the same bytes to the same kind of receiver. Runs of the two legs alternate,
// and the median ratio is printed. Goal: the bulk upload within 1.2x of the plain copy; the window
// repaints at most every ~30 ms.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <QApplication>
#include <algorithm>
#include <cstdlib>

#include "app/progress/fFTPProgress.h"
#include "core/uConfig.h"
#include "platform/FtpClient.h"
#include "platform/TcpStream.h"
#include "support/ConsoleStandIn.h"
#include "support/FtpSettingsScope.h"
#include "support/PyFtpServer.h"
#include "transfer/UploadEngine.h"
#include "transfer/uFTP.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MiB = 1 << 20;

// Starts from no dirty pages, so one receiver's writes do not slow the next measurement.
double Seconds(const std::function<void()>& f) {
  ::sync();
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One 512 MiB file, 31 of 16 MiB and 16 of 1 MiB: 1 GiB in 48 files, two folders deep.
std::vector<std::pair<std::string, uint64_t>> Layout() {
  std::vector<std::pair<std::string, uint64_t>> files{{"default.xbe", 512 * MiB}};
  for (int i = 0; i < 31; ++i) files.push_back({"media/movie" + std::to_string(i) + ".bik", 16 * MiB});
  for (int i = 0; i < 16; ++i) files.push_back({"media/sound/s" + std::to_string(i) + ".wav", MiB});
  return files;
}

void Fill(std::vector<char>& buf, unsigned seed) {
  uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (std::size_t i = 0; i + 8 <= buf.size(); i += 8) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    std::memcpy(&buf[i], &x, 8);
  }
}

// The folder, and an image holding the same files at consecutive sectors, with the records of both.
void MakeSources(const fs::path& dir, TFTPFileList& folderJob, TFTPFileList& imageJob) {
  fs::path game = dir / "Game", image = dir / "game.iso";
  std::vector<char> buf(MiB);
  std::ofstream img(image, std::ios::binary | std::ios::trunc);
  img.write(std::string(40 * 2048, '\0').data(), 40 * 2048);
  uint64_t sector = 40;
  std::map<std::string, int32_t> folders{{"", 0}};
  int32_t nextId = 0;
  auto folderOf = [&](const std::string& rel, std::vector<TDirEntry>& entries) {
    std::string parent;
    int32_t id = 0;
    std::size_t from = 0;
    for (std::size_t slash; (slash = rel.find('/', from)) != std::string::npos; from = slash + 1) {
      std::string path = rel.substr(0, slash);
      if (!folders.count(path)) {
        TDirEntry e;
        e.SetName(rel.substr(from, slash - from));
        e.Attributes = xdvdfs::kAttrDirectory;
        e.ParentId = id;
        e.FolderId = folders[path] = ++nextId;
        e.FileSize = 2048;
        entries.push_back(e);
      }
      id = folders[path];
    }
    return std::make_pair(id, rel.substr(from));
  };
  std::vector<TDirEntry> entries;
  unsigned seed = 0;
  for (const auto& [rel, size] : Layout()) {
    auto [parent, name] = folderOf(rel, entries);
    TDirEntry e;
    e.SetName(name);
    e.ParentId = parent;
    e.FileSize = uint32_t(size);
    e.StartSector = uint32_t(sector);
    entries.push_back(e);
    fs::create_directories((game / rel).parent_path());
    std::ofstream out(game / rel, std::ios::binary | std::ios::trunc);
    for (uint64_t done = 0; done < size; done += MiB) {
      Fill(buf, seed++);
      out.write(buf.data(), MiB);
      img.write(buf.data(), MiB);
    }
    sector += size / 2048;
  }
  img.close();
  folderJob.SetKind(0);
  folderJob.SetPath(game.string());
  folderJob.SetBoxDir("/E/games/");
  imageJob.SetKind(1);
  imageJob.Path = image.string();
  imageJob.SetBoxDir("/E/games/Game/");
  for (const auto& e : entries) imageJob.AddEntry(e);
}

// Reads every byte of both sources, so each leg finds them in memory, whichever source it reads.
void Warm(const TFTPFileList& folderJob, const TFTPFileList& imageJob) {
  std::vector<char> buf(MiB);
  auto read = [&](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    while (in.read(buf.data(), std::streamsize(buf.size())) || in.gcount() > 0) {}
  };
  read(imageJob.Path);
  for (const auto& [rel, size] : Layout()) read(fs::path(folderJob.Path) / rel);
}

// A plain copy: every file's bytes over one TCP connection to a receiver that writes them to disk.
double PlainSocketCopy(const TFTPFileList& job, const fs::path& out) {
  TTcpListener listener = TTcpListener::Listen("127.0.0.1", 0);
  std::thread receiver([&] {
    TTcpStream s = listener.Accept(10000);
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    std::vector<char> buf(MiB);
    for (std::size_t n; (n = s.Receive(buf.data(), buf.size(), 10000)) > 0;)
      f.write(buf.data(), std::streamsize(n));
  });
  double t = Seconds([&] {
    TTcpStream s = TTcpStream::Connect("127.0.0.1", listener.Port(), 0);
    std::vector<char> buf(upload::kUploadPiece);
    auto send = [&](std::ifstream& in, uint64_t size) {
      for (uint64_t done = 0; done < size; done += buf.size()) {
        in.read(buf.data(), std::streamsize(buf.size()));
        s.SendAll(buf.data(), buf.size(), 0);
      }
    };
    if (job.Kind) {
      // the same bytes from the same file the upload reads: the image's files lie back to back
      std::ifstream in(job.Path, std::ios::binary);
      in.seekg(40 * 2048);
      send(in, uint64_t(job.TotalSize));
    } else {
      for (const auto& [rel, size] : Layout()) {
        std::ifstream in(fs::path(job.Path) / rel, std::ios::binary);
        send(in, size);
      }
    }
    s.Close();
    receiver.join();
  });
  return t;
}

// One job through the window: its queue, the FTP settings of the receiver, and the run. The window's
// repaints per second come back in `pumpsPerSecond`.
double WindowRun(const TFTPFileList& job, int port, const std::string& user, const std::string& password,
                 bool boost, double& pumpsPerSecond) {
  TFTPFileListHolder queue;
  queue.Add(std::make_unique<TFTPFileList>(job));
  TFtpSettingsScope settings(port, user, password);
  Config.FTP.AllowBoostMode = boost;
  TfFTPProgress window;
  int result = 0;
  const double t = Seconds([&] { result = window.Execute(queue); });
  if (result != 1) {
    std::fprintf(stderr, "the window ended with %d\n", result);
    std::exit(1);
  }
  pumpsPerSecond = window.Pumps() / t;
  return t;
}

// `rounds` times: `prepare`, the plain copy, `prepare`, the window run, and (when given) `prepare`,
// the engine with no display at all; the mean times and the median of the ratios to the plain copy.
void Compare(const char* what, int rounds, const std::function<void()>& prepare,
             const std::function<double()>& plain, const std::function<double(double&)>& window,
             const std::function<double()>& engine = nullptr) {
  std::vector<double> ratios, engineRatios;
  double plainSum = 0, windowSum = 0, pumps = 0;
  for (int i = 0; i < rounds; ++i) {
    prepare();
    const double p = plain();
    prepare();
    const double w = window(pumps);
    plainSum += p;
    windowSum += w;
    ratios.push_back(w / p);
    if (engine) {
      prepare();
      engineRatios.push_back(engine() / p);
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("%-34s %6.2f s   plain copy %6.2f s   median ratio %5.2fx   (%.0f repaints/s)", what,
              windowSum / rounds, plainSum / rounds, median(ratios), pumps);
  if (engine) std::printf("   engine alone %5.2fx", median(engineRatios));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  TProgressWindow::DefaultStartDelayMs = 0;
  fs::path dir = argc > 1 ? argv[1] : "bench-tmp/upload";
  // receivers write to memory when they can, so the disk's writeback does not decide the figures
  fs::path sink = fs::exists("/dev/shm")
                      ? fs::path("/dev/shm") / ("zt-upload-bench-" + std::to_string(::getpid()))
                      : dir / "sink";
  fs::remove_all(dir);
  fs::remove_all(sink);
  fs::create_directories(dir / "src");
  fs::create_directories(sink);
  TFTPFileList folderJob, imageJob;
  MakeSources(dir / "src", folderJob, imageJob);
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::printf("sources: %.0f MiB in %d files; %d alternated runs of each leg\n",
              double(folderJob.TotalSize) / MiB, folderJob.FileCount, rounds);

  // bulk, to the console stand-in; the plain copy goes to a receiver that writes one file
  {
    std::unique_ptr<TConsoleStandIn> console;
    for (const TFTPFileList* job : {&folderJob, &imageJob}) {
      Compare(
          job->Kind ? "bulk image job -> stand-in" : "bulk folder job -> stand-in", rounds,
          [&] {
            console.reset();
            fs::remove_all(sink / "console");
            fs::remove(sink / "plain.bin");
            console = std::make_unique<TConsoleStandIn>((sink / "console").string());
          },
          [&] { return PlainSocketCopy(*job, sink / "plain.bin"); },
          [&](double& pumps) {
            // until the stand-in has every byte, as the plain copy's receiver has
            const double t = WindowRun(*job, console->Port(), "xbox", "xbox", true, pumps);
            return t + Seconds([&] { console->WaitJobs(1); });
          },
          [&] {
            TFTPFileList copy = *job;
            TFtpClient client;
            client.Host = "127.0.0.1";
            client.Port = console->Port();
            client.Username = client.Password = "xbox";
            return Seconds([&] {
              upload::TUploadProgress progress(work::NullDisplay());
              progress.StartRun(double(copy.TotalSize) / 1024, copy.FileCount);
              upload::TUploadEngine engine(client, progress, 0);
              if (copy.Kind)
                engine.BoostUploadImage(copy);
              else
                engine.BoostUploadFolder(copy);
              console->WaitJobs(1);
            });
          });
    }
    console.reset();
    fs::remove_all(sink / "console");
    fs::remove(sink / "plain.bin");
  }

  // file by file, to pyftpdlib; the plain copy is one STOR of the same bytes
  {
    TPyFtpServer server((sink / "ftp").string());
    TFtpClient plainClient;
    plainClient.Host = "127.0.0.1";
    plainClient.Port = server.Port();
    plainClient.Username = server.User;
    plainClient.Password = server.Password;
    plainClient.Passive = true;
    for (const TFTPFileList* job : {&folderJob, &imageJob}) {
      Compare(
          job->Kind ? "standard image job -> pyftpdlib" : "standard folder job -> pyftpdlib", rounds,
          [&] {
            fs::remove_all(sink / "ftp" / "E");
            fs::remove(sink / "ftp" / "plain.bin");
            fs::create_directories(sink / "ftp" / "E" / "games");
            // the plain copy reads the image, the folder job its files
            Warm(folderJob, imageJob);
          },
          [&] {
            return Seconds([&] {
              plainClient.Connect(0);
              plainClient.Put(imageJob.Path, "/plain.bin");
              plainClient.Disconnect();
            });
          },
          [&](double& pumps) {
            return WindowRun(*job, server.Port(), server.User, server.Password, false, pumps);
          });
    }
  }
  fs::remove_all(sink);
  fs::remove_all(dir);
  return 0;
}
