// Upload speed: a 1 GiB folder job and a 1 GiB image job, in bulk to the console stand-in and file by
// file to pyftpdlib over 127.0.0.1, each beside a plain socket copy of the same bytes to the same kind
// of receiver. Goal: the bulk upload within 1.2x of the plain copy; the display costs nothing noticeable.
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

#include "platform/FtpClient.h"
#include "platform/TcpStream.h"
#include "support/ConsoleStandIn.h"
#include "support/PyFtpServer.h"
#include "transfer/UploadEngine.h"
#include "transfer/uFTP.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MiB = 1 << 20;

struct TCountingDisplay : work::IWorkDisplay {
  void SetLabel(std::string_view, const std::string&) override { ++Labels; }
  void Pump(bool) override { ++Pumps; }
  long Labels = 0, Pumps = 0;
};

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
    for (const auto& [rel, size] : Layout()) {
      std::ifstream in(fs::path(job.Path) / rel, std::ios::binary);
      for (uint64_t done = 0; done < size; done += buf.size()) {
        in.read(buf.data(), std::streamsize(buf.size()));
        s.SendAll(buf.data(), buf.size(), 0);
      }
    }
    s.Close();
    receiver.join();
  });
  return t;
}

void Report(const char* what, double t, double plain, const TCountingDisplay& d) {
  std::printf("%-34s %7.2f s   plain copy %7.2f s   ratio %5.2fx   (%ld pumps, %ld labels)\n", what, t, plain,
              t / plain, d.Pumps, d.Labels);
}

// Best of three runs of `f`, each after `prepare`.
double Best(const std::function<void()>& prepare, const std::function<void()>& f) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    prepare();
    best = std::min(best, Seconds(f));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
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
  std::printf("sources: %.0f MiB in %d files; best of 3 runs each\n", double(folderJob.TotalSize) / MiB,
              folderJob.FileCount);

  // bulk, to the console stand-in
  {
    double plain = Best([&] { fs::remove(sink / "plain.bin"); },
                        [&] { PlainSocketCopy(folderJob, sink / "plain.bin"); });
    fs::remove(sink / "plain.bin");
    for (auto* job : {&folderJob, &imageJob}) {
      TCountingDisplay display;
      std::unique_ptr<TConsoleStandIn> console;
      TFtpClient client;
      double t = Best(
          [&] {
            console.reset();
            fs::remove_all(sink / "console");
            console = std::make_unique<TConsoleStandIn>((sink / "console").string());
            client.Host = "127.0.0.1";
            client.Port = console->Port();
            client.Username = client.Password = "xbox";
            display = TCountingDisplay();
          },
          [&] {
            upload::TUploadProgress progress(display);
            progress.StartRun(double(job->TotalSize) / 1024, job->FileCount);
            upload::TUploadEngine engine(client, progress, 0);
            if (job->Kind)
              engine.BoostUploadImage(*job);
            else
              engine.BoostUploadFolder(*job);
            console->WaitJobs(1);
          });
      Report(job->Kind ? "bulk image job -> stand-in" : "bulk folder job -> stand-in", t, plain, display);
      console.reset();
      fs::remove_all(sink / "console");
    }
  }

  // file by file, to pyftpdlib; the plain copy is one STOR of the same bytes
  {
    TPyFtpServer server((sink / "ftp").string());
    auto connect = [&](TFtpClient& c) {
      c.Host = "127.0.0.1";
      c.Port = server.Port();
      c.Username = server.User;
      c.Password = server.Password;
      c.Passive = true;
      c.Connect(0);
    };
    TFtpClient plainClient;
    connect(plainClient);
    double plain = Best([&] { fs::remove(sink / "ftp" / "plain.bin"); },
                        [&] { plainClient.Put(imageJob.Path, "/plain.bin"); });
    plainClient.Disconnect();
    fs::remove(sink / "ftp" / "plain.bin");
    for (auto* job : {&folderJob, &imageJob}) {
      TCountingDisplay display;
      TFtpClient client;
      double t = Best(
          [&] {
            fs::remove_all(sink / "ftp" / "E");
            fs::create_directories(sink / "ftp" / "E" / "games");
            if (client.Connected()) client.Disconnect();
            connect(client);
            display = TCountingDisplay();
          },
          [&] {
            upload::TUploadProgress progress(display);
            progress.StartRun(double(job->TotalSize) / 1024, job->FileCount);
            upload::TUploadEngine engine(client, progress, 0);
            if (job->Kind) {
              engine.UploadImageJob(*job);
            } else {
              engine.CheckFolderTarget(*job);
              engine.UploadFolderJob(*job);
            }
          });
      Report(job->Kind ? "standard image job -> pyftpdlib" : "standard folder job -> pyftpdlib", t, plain,
             display);
    }
  }
  fs::remove_all(sink);
  fs::remove_all(dir);
  return 0;
}
